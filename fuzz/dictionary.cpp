// The dictionary: its XML form and its wide text form, from any bytes, and
// the changes of a document read from XML.
//
// Checks beside the sanitizers: the words read from XML, written by a
// dictionary that holds no document, read back to the same words.
#include "dictionaries.h"
#include "fuzz.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

Dictionary::Words read_back(const std::string& xml)
{
    Dictionary dictionary;
    MemBuffer buffer(Buffer::READ, xml.data(), static_cast<int>(xml.size()));
    dictionary.read_xml(buffer);
    return dictionary.words();
}

// Whether a key part can start an element name as the XML reader reads it.
bool starts_name(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c >= 0x80;
}

// Words the XML form keeps exactly: every key part starts an element name
// (a key read from an element named "a.1" has the part "1"; the whole empty
// key lies in the root), and no value holds a zero or the end of a CDATA
// section (such a value cannot keep its blanks).
bool kept_exactly(const Dictionary::Words& words)
{
    for (const auto& word : words) {
        const std::wstring& key = word.first;
        std::size_t start = 0;
        while (!key.empty() && start <= key.size()) {
            if (start == key.size() || !starts_name(key[start]))
                return false;
            const std::size_t dot = key.find(L'.', start);
            if (dot == std::wstring::npos)
                break;
            start = dot + 1;
        }
        const std::wstring& value = word.second;
        if (value.find(L'\0') != std::wstring::npos || value.find(L"]]>") != std::wstring::npos)
            return false;
    }
    return true;
}

void check_round_trip(const Dictionary::Words& words)
{
    if (!kept_exactly(words))
        return;
    expect_no_error("written words read back", [&] {
        Dictionary built;
        for (const auto& word : words)
            built.set_word(word.first, word.second);
        VEK_FUZZ_CHECK(read_back(xml_of(built)) == words);
    });
}

void read_xml_form(const std::uint8_t* data, std::size_t size)
{
    Dictionary dictionary;
    {
        ErrorCount errors;
        MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
        dictionary.read_xml(buffer);
        if (errors.count != 0)
            return;
    }
    check_round_trip(dictionary.words());

    // The held document, changed with the words. What it reads back to is
    // not checked: an element named "a.b" and the elements a and b inside
    // it give the same key.
    xml_of(dictionary);
    if (dictionary.words().empty())
        return;
    const std::wstring first = dictionary.words().begin()->first;
    const std::wstring last = dictionary.words().rbegin()->first;
    dictionary.remove_word(first);
    dictionary.set_word(last, L"  changed  ");
    dictionary.set_word(last + L".added", L"");
    dictionary.remove_word(last);
    xml_of(dictionary);
}

void read_text_form(const std::uint8_t* data, std::size_t size)
{
    Dictionary dictionary;
    MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
    WStream stream(&buffer);
    dictionary.read_text(stream);
    // Keys from the text form may be no element names at all: written only.
    xml_of(dictionary);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    read_xml_form(data, size);
    read_text_form(data, size);
}

void write_seeds(Seeds& seeds)
{
    write_dictionary_seeds(seeds);
}

} // namespace fuzz
} // namespace vek
