// What the dictionary targets share: a dictionary's XML form as a string,
// and the seeds, in both forms.
#pragma once

#include "fuzz.h"

#include "skin/dictionary.h"

#include "base/membuffer.h"
#include "base/wtextio.h"

#include <string>

namespace vek {
namespace fuzz {

inline std::string xml_of(Dictionary& dictionary)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    dictionary.write_xml(buffer);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Words written by the XML writer, a document as hands write it, and the
// wide form written by the wide stream; each seed named with its extension.
inline void write_dictionary_seeds(Seeds& seeds)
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
    seeds.add("built.xml", xml_of(dictionary));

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
    seeds.add("held.xml", xml_of(read));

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
