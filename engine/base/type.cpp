#include "base/type.h"

#include "base/exceptions.h"
#include "base/numconvert.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

namespace vek {

Type::Type(const char* name) : Type(from_name(name)) {}

Type Type::from_name(const char* name)
{
    std::string text = name ? name : "";
    replace_all(text, "class ", "");
    replace_all(text, "struct ", "");
    replace_all(text, "enum ", "");
    replace_all(text, " *", "*");
    replace_all(text, " >", ">");
    return Type(StrCache(text));
}

Type make_type(const char* compiler_type_name)
{
    if (!compiler_type_name)
        compiler_type_name = "";
    int status = 0;
    char* demangled = abi::__cxa_demangle(compiler_type_name, nullptr, nullptr, &status);
    std::string text = status == 0 && demangled ? demangled : compiler_type_name;
    std::free(demangled);

    // libstdc++ keeps its strings and lists in an inline namespace of its new
    // ABI; keys written to files name them without it.
    replace_all(text, "std::__cxx11::", "std::");
    replace_all(text, "std::string", "std::basic_string<char,std::char_traits<char>,std::allocator<char>>");
    replace_all(text, " >", ">");
    replace_all(text, ", ", ",");
    return Type(StrCache(text));
}

const Type& type_of_info(const std::type_info& info)
{
    // Keyed by the type_info object: the same type seen through two objects
    // only makes two entries with equal keys. Never destroyed, so late static
    // destructors may still ask.
    static auto* cache = new std::unordered_map<const std::type_info*, Type>;
    auto found = cache->find(&info);
    if (found == cache->end())
        found = cache->emplace(&info, make_type(info.name())).first;
    return found->second;
}

void write_error_arg(std::string& out, const Type& type)
{
    detail::append_quoted(out, type.c_str());
}

} // namespace vek
