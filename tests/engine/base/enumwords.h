// Helpers for tests of registered enums: reading a word and writing a value
// through the enum's text form, and the errors of a word or value without a
// name.
#pragma once

#include "base/exceptions.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace testing {

inline int enum_value_of(rtti::EnumBase& desc, const char* word)
{
    StringTStream in(word);
    int value = -1;
    desc.read(in, &value);
    return value;
}

inline std::string enum_word_of(rtti::EnumBase& desc, int value)
{
    StringTStream out;
    desc.write(out, &value);
    return out.str();
}

// Neither the word nor the value has a name in the enum of the type.
inline void expect_unnamed(const Type& type, const char* word, int value)
{
    rtti::EnumBase* desc = TypeRegistry::find_enum(type);
    ASSERT_NE(desc, nullptr) << type.c_str();
    EXPECT_THROW(enum_value_of(*desc, word), errors::EnumValueInterpretationNotFound) << word;
    EXPECT_THROW(enum_word_of(*desc, value), errors::EnumValueNotFound) << value;
}

} // namespace testing
} // namespace vek
