// Resource names: a ResID names a file (and a sub-resource number in it), a
// ResDesc adds the resource type that picks the loaders.
#pragma once

#include "base/filepath.h"
#include "base/type.h"

#include <list>
#include <string>

namespace vek {

class BStream;
class TStream;

class ResID {
public:
    ResID() = default;
    ResID(const std::string& name, int number) : m_name(name), m_number(number) {}

    // The number is not looked at.
    bool empty() const { return m_name.empty(); }
    void clear();

    void write(BStream& stream) const;
    // Any version byte is accepted, but it must be there.
    void read(BStream& stream);
    // The name as a quoted path, a blank, the number in decimal.
    void write_text(TStream& stream) const;
    // The number may carry a base suffix: b, h or o.
    void read_text(TStream& stream);

    friend bool operator==(const ResID& a, const ResID& b)
    {
        return a.m_number == b.m_number && a.m_name == b.m_name;
    }
    friend bool operator!=(const ResID& a, const ResID& b) { return !(a == b); }
    // Byte order of the names, then the numbers.
    friend bool operator<(const ResID& a, const ResID& b)
    {
        const int order = a.m_name.str().compare(b.m_name.str());
        return order != 0 ? order < 0 : a.m_number < b.m_number;
    }

    FilePath m_name;
    int m_number = 0;
};

class ResDesc {
public:
    ResDesc() = default;
    ResDesc(const Type& type, const ResID& id) : m_type(type), m_id(id) {}

    // No type or no name.
    bool empty() const { return m_type.empty() || m_id.empty(); }

    void write(BStream& stream) const;
    void read(BStream& stream);
    // The type as a quoted string, a blank, the ResID.
    void write_text(TStream& stream) const;
    void read_text(TStream& stream);

    friend bool operator==(const ResDesc& a, const ResDesc& b)
    {
        return a.m_type == b.m_type && a.m_id == b.m_id;
    }
    friend bool operator!=(const ResDesc& a, const ResDesc& b) { return !(a == b); }

    Type m_type;
    ResID m_id;
};

TStream& operator<<(TStream& stream, const ResID& id);
TStream& operator<<(TStream& stream, const ResDesc& desc);

// Message arguments print in the text forms; a chain of descriptions as
// "{", the descriptions separated by blanks, "}".
void write_error_arg(std::string& out, const ResID& id);
void write_error_arg(std::string& out, const ResDesc& desc);
void write_error_arg(std::string& out, const std::list<ResDesc>& chain);

} // namespace vek
