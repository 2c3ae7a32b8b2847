// Dictionaries installed as the game installs them: the input is written as
// "input.xml" and as "input.dic" in the scratch folder, each is loaded
// through the resource service and the skin service's dictionary loader,
// installed into the word table, and a few of its words are looked up, also
// through the text macros.
//
// Checks beside the sanitizers: after an install every word of the
// dictionary is in the table with its value, and the dictionary holds no
// document any more; a word macro whose key and value hold no macro
// characters expands to the value.
#include "dictionaries.h"
#include "fuzz.h"
#include "res_fuzz.h"

#include "skin/textpreprocessor.h"

#include "res/reshandle.h"

#include "base/encoding.h"

#include <algorithm>
#include <string>

namespace vek {
namespace fuzz {

namespace {

bool plain_key(const std::wstring& key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
               c == L'_';
    });
}

void look_up(const std::wstring& key, const std::wstring& value)
{
    const std::wstring* word = dictionary_word(key);
    VEK_FUZZ_CHECK(word && *word == value);
    std::string narrow;
    if (!plain_key(key) || !locale_wide_to_bytes(key, narrow, nullptr))
        return;
    std::wstring expanded;
    preprocess_text("{#" + narrow + "}", expanded, TextResolver());
    if (value.find_first_of(L"{}") == std::wstring::npos)
        VEK_FUZZ_CHECK(expanded == value);
}

void install(ResHandle<Dictionary>& handle)
{
    Dictionary* dictionary = nullptr;
    try {
        dictionary = handle.get();
    } catch (const Exception&) {
        return;
    }
    if (!dictionary)
        return;
    dictionary->install();
    VEK_FUZZ_CHECK(!dictionary->holds_document());
    const Dictionary::Words& words = dictionary->words();
    if (words.empty())
        return;
    look_up(words.begin()->first, words.begin()->second);
    look_up(words.rbegin()->first, words.rbegin()->second);
    auto middle = words.begin();
    std::advance(middle, words.size() / 2);
    look_up(middle->first, middle->second);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder folder("dictionary");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    folder.put("input.xml", bytes);
    folder.put("input.dic", bytes);

    ScratchRes scratch(folder);
    scratch.add_loader<Dictionary>(new DictionaryLoader);
    for (const char* name : {"input.xml", "input.dic"}) {
        ResHandle<Dictionary> handle(ResID(name, 0));
        install(handle);
    }
}

void write_seeds(Seeds& seeds)
{
    write_dictionary_seeds(seeds);
}

} // namespace fuzz
} // namespace vek
