// Handles: what an object holds of a resource it uses. A handle names the
// resource, loads it through the service on first use and then keeps a weak
// reference to the service's record, counting itself as one of its users.
#pragma once

#include "res/resid.h"
#include "res/resrecord.h"

#include "base/binaryio.h"
#include "base/sharedobject.h"
#include "base/type.h"

#include <string>

namespace vek {

class BStream;
class TStream;

class ResHandleBase : public BinaryIO {
public:
    explicit ResHandleBase(const Type& type);
    ResHandleBase(const Type& type, const ResID& id);
    ResHandleBase(const ResHandleBase& other);
    // The type stays; the rest, and the other's record, are taken.
    ResHandleBase& operator=(const ResHandleBase& other);
    ~ResHandleBase() override;

    // Loads through the service unless a live record is held or the name is
    // empty; the base path is searched first while it loads.
    void load();
    // Lets go of the record; the name stays, so the next use loads again.
    void release();
    void unload() const;
    // Releases and forgets the name.
    void clear();
    // Each releases unless the value is the one held.
    void set_name(const std::string& name);
    void set_number(int number);
    void set_id(const ResID& id);
    // Holds a record made in code under the id.
    void assign(const WeakPtr<ResRecord>& record, const ResID& id);
    void set_base_path(const FilePath& path);
    // Writes the held record back through its loader.
    void store();

    const Type& type() const { return m_type; }
    const ResID& id() const { return m_id; }
    const std::string& base_path() const { return m_base_path; }
    // The live record held, without loading; null when none.
    ResRecord* record() const { return m_record.valid() ? m_record.get() : nullptr; }

    // The same live record, or else equal ids; the types are not compared.
    friend bool operator==(const ResHandleBase& a, const ResHandleBase& b);
    friend bool operator!=(const ResHandleBase& a, const ResHandleBase& b) { return !(a == b); }

    // By name only: the ResID; reading releases first.
    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void write_text(TStream& stream) const;
    void read_text(TStream& stream);

protected:
    // The held resource; null when no live record is held.
    Resource* resource() const;

private:
    // Holds the record, one use more, when it is live.
    void hold(const WeakPtr<ResRecord>& record);

    Type m_type;
    ResID m_id;
    mutable WeakPtr<ResRecord> m_record;
    std::string m_base_path;
};

template <class T>
class ResHandle : public ResHandleBase {
public:
    explicit ResHandle(int number = 0) : ResHandleBase(type_of<T>(), ResID(std::string(), number)) {}
    explicit ResHandle(const ResID& id) : ResHandleBase(type_of<T>(), id) {}

    // Loads on first use. Null when the name is empty, nothing is held or
    // the resource is not a T.
    T* get()
    {
        load();
        return dynamic_cast<T*>(resource());
    }
};

} // namespace vek
