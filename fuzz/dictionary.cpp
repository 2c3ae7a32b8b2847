// The dictionary: its XML form and its wide text form, from any bytes, and
// the changes of a document read from XML.
//
// Checks beside the sanitizers: the words read from XML, written by a
// dictionary that holds no document, read back to the same words.
#include "fuzz.h"

#include "skin/dictionary.h"

#include "base/membuffer.h"
#include "base/wtextio.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

std::string written(Dictionary& dictionary)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    dictionary.write_xml(buffer);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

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
        VEK_FUZZ_CHECK(read_back(written(built)) == words);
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
    written(dictionary);
    if (dictionary.words().empty())
        return;
    const std::wstring first = dictionary.words().begin()->first;
    const std::wstring last = dictionary.words().rbegin()->first;
    dictionary.remove_word(first);
    dictionary.set_word(last, L"  changed  ");
    dictionary.set_word(last + L".added", L"");
    dictionary.remove_word(last);
    written(dictionary);
}

void read_text_form(const std::uint8_t* data, std::size_t size)
{
    Dictionary dictionary;
    MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
    WStream stream(&buffer);
    dictionary.read_text(stream);
    // Keys from the text form may be no element names at all: written only.
    written(dictionary);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    read_xml_form(data, size);
    read_text_form(data, size);
}

void write_seeds(Seeds& seeds)
{
    Dictionary dictionary;
    const wchar_t* const words[][2] = {
        {L"", L"root text"},
        {L"ui.player", L"Anna"},
        {L"ui.skip", L"Skip \x00BB"},
        {L"ui.menu", L"Menu"},
        {L"ui.menu.item", L"Play"},
        {L"zones.clepsydra", L"Clepsydra \x2014 a water clock"},
        {L"ru", L"\x041F\x0440\x0438\x0432\x0435\x0442"},
        {L"marks", L"<b> & \"c\" 'd'\r\n\ttab"},
        {L"spaced", L"  two  spaces  "},
        {L"empty", L""},
    };
    for (const auto& word : words)
        dictionary.set_word(word[0], word[1]);
    seeds.add("built.xml", written(dictionary));

    // A document as hands write it: comments, several texts, CDATA.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                            "<Dictionary>\n"
                            "  <!-- menu words -->\n"
                            "  <title>Menu<item>Play</item>after</title>\n"
                            "  <code><![CDATA[<a href=\"x\">]]></code>\n"
                            "</Dictionary>\n";
    Dictionary read;
    MemBuffer buffer(Buffer::READ, xml.data(), static_cast<int>(xml.size()));
    read.read_xml(buffer);
    read.set_word(L"title.item", L"Start");
    seeds.add("held.xml", written(read));

    MemBuffer wide(Buffer::WRITE | Buffer::CREATE);
    {
        WStream out(&wide);
        out << L"// the wide form" << t_io::endl;
        out << L"title" << t_io::tab << std::wstring(L"Menu") << t_io::endl;
        out << L"title" << t_io::open_block << t_io::endl << t_io::push_tab;
        out << L"item" << t_io::tab << std::wstring(L"Play \"now\" \\ \x0410") << t_io::endl;
        out << L"more" << t_io::tab << L"[a [bracketed] \"]\" text]" << t_io::endl;
        out << t_io::pop_tab << t_io::close_block << t_io::endl;
        out << t_io::open_block << L" loose " << std::wstring(L"") << t_io::close_block << t_io::endl;
    }
    seeds.add("words.dic", std::string(wide.data(), static_cast<std::size_t>(wide.size())));
}

} // namespace fuzz
} // namespace vek
