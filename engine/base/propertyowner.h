// Reflective access to an object's animatable properties through one
// virtual operation, so that editors and animation keys can list, name,
// read and write properties without knowing the object's class.
#pragma once

#include "base/type.h"

#include <string>
#include <vector>

namespace vek {

class TypedArray;

// A property is an array of elements of one reflected type, addressed by
// an id that the implementing class chooses. A class answers the ids it
// knows and passes every other one to its base.
class PropertyOwner {
public:
    // What `data` points to is given with each operation.
    enum Operation : unsigned {
        op_get = 0,       // storage for the property's elements, filled
        op_set = 1,       // the elements to apply
        op_type = 2,      // a Type, set to the element type
        op_name = 3,      // a std::string, set to the display name, "Position(X,Y)"
        op_count = 4,     // an int, set to the element count
        op_list = 5,      // a std::vector<int>, the id appended
        op_attribute = 6, // a bool, set to the property's attribute
    };
    // With op_list: every property appends its id, in the class's order.
    static constexpr int k_all = -1;

    // The root answers ops 0 to 4 with the report "Property not found."
    // and ignores the others. The result carries no meaning.
    virtual int property(unsigned operation, int id, void* data);

    // Values whose type or count do not fit the property are reported and
    // not applied.
    void set_values(int id, const TypedArray& values);
    // The array becomes the property's type and count, filled with its values.
    void get_values(int id, TypedArray& values);
    Type element_type(int id);
    int element_count(int id);
    void collect_ids(std::vector<int>& ids);
    bool attribute(int id);
    // The display name without the element names: "Position".
    std::string base_name(int id);
    // "Position.Y" for element 1 of "Position(X,Y)", "Rotation[0]" for a
    // name without element names; the base name for index -1.
    std::string element_name(int id, int index);

protected:
    PropertyOwner() = default;
    PropertyOwner(const PropertyOwner&) = default;
    PropertyOwner& operator=(const PropertyOwner&) = default;
    // Not deleted through this interface.
    ~PropertyOwner() = default;
};

} // namespace vek
