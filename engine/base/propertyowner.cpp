/*
 * Builds the typed helpers on the single virtual property call: each helper passes an operation
 * and a pointer to local storage, and turns what comes back into a value. Element names are parsed
 * from the display name's parenthesised list.
 */
#include "base/propertyowner.h"

#include "base/log.h"
#include "base/numconvert.h"
#include "base/typedarray.h"

namespace vek {

namespace {

const char k_source[] = "engine/base/propertyowner";

} // namespace

int PropertyOwner::property(unsigned operation, int, void*)
{
    if (operation <= op_count)
        report_assertion(k_source, 95, "Property not found.");
    return 0;
}

void PropertyOwner::set_values(int id, const TypedArray& values)
{
    const Type type = element_type(id);
    // An unknown id is reported by the lookups already.
    if (type.empty())
        return;
    // The property reads as many elements of its own type as it has,
    // whatever the array holds.
    const int count = element_count(id);
    // A negative count is refused before the unsigned cast; a larger array passes, and only its
    // first count elements are read.
    if (values.element_type() != type || count < 0 || values.size() < static_cast<unsigned>(count)) {
        report_assertion(k_source, __LINE__, "Property values mismatch.");
        return;
    }
    // op_set shares op_get's non-const void* channel; the set is expected only to read from it.
    property(op_set, id, const_cast<void*>(values.data()));
}

void PropertyOwner::get_values(int id, TypedArray& values)
{
    const int count = element_count(id);
    const Type type = element_type(id);
    // An unknown id is reported by the lookups already.
    if (type.empty()) {
        values.clear();
        return;
    }
    // A negative count gives an empty array, and then the property is not asked at all.
    values.reset(type, count > 0 ? static_cast<unsigned>(count) : 0);
    if (values.size() > 0)
        property(op_get, id, values.data());
}

Type PropertyOwner::element_type(int id)
{
    Type type;
    property(op_type, id, &type);
    return type;
}

int PropertyOwner::element_count(int id)
{
    int count = 0;
    // Stays 0 when no class answers the id.
    property(op_count, id, &count);
    return count;
}

void PropertyOwner::collect_ids(std::vector<int>& ids)
{
    property(op_list, k_all, &ids);
}

bool PropertyOwner::attribute(int id)
{
    bool value = false;
    property(op_attribute, id, &value);
    return value;
}

std::string PropertyOwner::base_name(int id)
{
    std::string name;
    property(op_name, id, &name);
    // With no '(' the find gives npos and the whole name is kept.
    return name.substr(0, name.find('('));
}

std::string PropertyOwner::element_name(int id, int index)
{
    if (index == -1)
        return base_name(id);
    std::string name;
    property(op_name, id, &name);
    const std::size_t open = name.find('(');
    const std::string base = name.substr(0, open);
    if (open != std::string::npos && index >= 0) {
        std::size_t start = open + 1;
        // Steps past one comma per index: for index 1 of "Position(X,Y)", start goes from 9 to 11
        // and the element is "Y". For index 2 the ')' ends the walk, start becomes npos, and the
        // result is "Position[2]".
        for (int item = 0; item < index && start != std::string::npos; ++item) {
            const std::size_t end = name.find_first_of(",)", start);
            start = end != std::string::npos && name[end] == ',' ? end + 1 : std::string::npos;
        }
        if (start != std::string::npos)
            return base + "." + name.substr(start, name.find_first_of(",)", start) - start);
    }
    // No element names, or fewer than the index.
    return base + "[" + int_to_string(index) + "]";
}

} // namespace vek
