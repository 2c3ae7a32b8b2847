// Loaders turn a resource's file into the object for one resource type.
#pragma once

#include "base/sharedobject.h"

namespace vek {

class ResDesc;
class Resource;
struct ResImage;
struct ResRecord;

class ResLoader : public SharedObject {
public:
    // Whether a record stays loaded once no handle uses it.
    virtual bool keep_when_unused();
    // False when the record's file has another time now; a record made in
    // code, one whose source is gone and one whose file is gone count as up
    // to date.
    virtual bool is_up_to_date(const ResRecord* record, const ResDesc& desc);
    // Null when nothing is found; may replace desc's name by the name found.
    virtual SharedPtr<ResRecord> load(ResDesc& desc) = 0;
    // True when the record was written back.
    virtual bool store(ResRecord* record, const ResDesc& desc) = 0;

protected:
    // The record's file opened again from its source, for its time; null
    // without a record, once the source is gone, or when the file is.
    static SharedPtr<ResImage> reopen(const ResRecord* record, const ResDesc& desc);
};

// Opens the file through the service and lets the subclass make the object.
class SimpleResLoader : public ResLoader {
public:
    SharedPtr<ResRecord> load(ResDesc& desc) override;
    bool store(ResRecord* record, const ResDesc& desc) override;

    // Null when the image does not hold a resource of the kind.
    virtual SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) = 0;
};

} // namespace vek
