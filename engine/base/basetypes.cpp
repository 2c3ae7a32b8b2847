/*
 * Registers the built-in reflected types when the program starts: descriptors for the fundamental
 * values and RefCounter, plus the names of the platform, language and encoding enumerations.
 */
#include "base/basetypes.h"

#include "base/filepath.h"
#include "base/platform.h"
#include "base/refcounter.h"
#include "base/typedesc.h"

#include <initializer_list>
#include <string>

namespace vek {

void base_types_anchor() {}

namespace {

// Names go to consecutive values from 0 in list order, so "neutral" is 0 and "win" is 1.
template <class E>
void register_names(std::initializer_list<const char*> names)
{
    rtti::EnumBase* desc = rtti::EnumDesc<E>::instance();
    int value = 0;
    for (const char* name : names) {
        desc->set(value, name);
        ++value;
    }
}

struct BaseTypes {
    BaseTypes()
    {
        rtti::FundamentalDesc<int>::instance();
        rtti::FundamentalDesc<float>::instance();
        rtti::FundamentalDesc<bool>::instance();
        rtti::FundamentalDesc<std::string>::instance();
        rtti::FundamentalDesc<FilePath>::instance();

        rtti::ClassDesc<RefCounter>::instance();

        register_names<api::PlatformID>({"neutral", "win", "mac", "ios"});
        register_names<api::LanguageID>({"neutral", "eng", "ger", "fre", "spa", "ita", "dut",
                                         "por", "swe", "dan", "rus", "cze", "pol", "hun", "rum",
                                         "tur", "jap", "kor", "chi"});
        // The list covers values 0 to 10 only; utf16 is 16 and is set on its own.
        register_names<Encoding>({"ascii_default", "ascii_cp1250", "ascii_cp1251", "ascii_cp1252",
                                  "ascii_cp1253", "ascii_cp1254", "ascii_cp1255", "ascii_cp1256",
                                  "ascii_cp1257", "ascii_cp1258", "utf8"});
        rtti::EnumDesc<Encoding>::instance()->set(16, "utf16");
    }
};

// Building this at static initialisation performs every registration.
const BaseTypes s_base_types;

} // namespace
} // namespace vek
