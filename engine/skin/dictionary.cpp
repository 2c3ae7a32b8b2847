#include "skin/dictionary.h"

#include "skin/skinnode.h"
#include "skin/xmlnesting.h"

#include "res/resid.h"
#include "res/ressource.h"

#include "base/buffer.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/textio.h"
#include "base/wtextio.h"

#include <tinyxml.h>

#include <algorithm>
#include <vector>

namespace vek {

namespace {

const char* const k_source = "engine/skin/dictionary";
const char* const k_root_name = "Dictionary";
// More than the longest step of the XML reader over a UTF-8 character.
const std::size_t k_utf8_padding = 8;
// The XML reader, the walk over its document and the document's own
// destructor recurse once per level, and each word of the wide form takes a
// key as long as all its scopes: both forms stop where the skin reader does.
const unsigned k_max_nesting = ReadDepthGuard::k_limit;
const char* const k_too_deep = "nesting too deep";

Dictionary::Words& word_table()
{
    static Dictionary::Words table;
    return table;
}

std::string narrow_key(const std::wstring& key)
{
    std::string bytes;
    locale_wide_to_bytes(key, bytes, nullptr);
    return bytes;
}

std::wstring from_utf8(const std::string& text)
{
    std::wstring wide;
    decode_bytes(text, Encoding::utf8, wide, Encoding::utf16);
    return wide;
}

std::string to_utf8(const std::wstring& text)
{
    std::string bytes;
    encode_wide(text, Encoding::utf16, bytes, Encoding::utf8);
    return bytes;
}

// The element names of a key. Empty parts are skipped, as no element can
// have an empty name: the empty key's text lies directly in the root, where
// reading finds it again.
std::vector<std::string> key_parts(const std::wstring& key)
{
    const std::string bytes = narrow_key(key);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t dot = bytes.find('.', start);
        if (dot == std::string::npos)
            dot = bytes.size();
        if (dot > start)
            parts.push_back(bytes.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

// Plain text is read back with its blanks condensed and a leading byte
// order mark skipped as a blank, and a text of blanks alone (an empty one
// too) is not read at all; such a value goes into a CDATA section, which
// is read verbatim, unless it holds the section's end.
bool needs_cdata(const std::string& text)
{
    if (text.find("]]>") != std::string::npos)
        return false;
    return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos || text.front() == ' ' ||
           text.back() == ' ' || text.find("  ") != std::string::npos ||
           text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

void set_text(TiXmlText* node, const std::string& text)
{
    node->SetValue(text);
    node->SetCDATA(needs_cdata(text));
}

// Converted first: a value that has no UTF-8 form raises before a node is made.
TiXmlText* new_text(const std::wstring& value)
{
    const std::string text = to_utf8(value);
    TiXmlText* node = new TiXmlText("");
    set_text(node, text);
    return node;
}

// Reading lets the last text of a key win, wherever its element repeats:
// a word is changed in the last element of its name at each level, so that
// the change is what reading finds.
TiXmlElement* last_child_element(TiXmlElement* parent, const std::string& name)
{
    TiXmlElement* last = nullptr;
    for (TiXmlElement* child = parent->FirstChildElement(name.c_str()); child;
         child = child->NextSiblingElement(name.c_str()))
        last = child;
    return last;
}

// The element of a key, from the root down; missing ones are appended.
TiXmlElement* key_element(TiXmlElement* root, const std::wstring& key)
{
    TiXmlElement* element = root;
    for (const std::string& part : key_parts(key)) {
        TiXmlElement* child = last_child_element(element, part);
        if (!child)
            child = element->LinkEndChild(new TiXmlElement(part.c_str()))->ToElement();
        element = child;
    }
    return element;
}

// Every element of a key, the repeated ones included.
void key_elements(TiXmlElement* element, const std::vector<std::string>& parts, std::size_t depth,
                  std::vector<TiXmlElement*>& found)
{
    if (depth == parts.size()) {
        found.push_back(element);
        return;
    }
    const char* name = parts[depth].c_str();
    for (TiXmlElement* child = element->FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
        key_elements(child, parts, depth + 1, found);
}

TiXmlText* last_text(TiXmlElement* element)
{
    TiXmlText* last = nullptr;
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlText* text = child->ToText())
            last = text;
    }
    return last;
}

void remove_texts(TiXmlElement* element)
{
    while (TiXmlText* text = last_text(element))
        element->RemoveChild(text);
}

void log_xml_error(const TiXmlDocument& document, const Buffer& buffer)
{
    std::string line = "XML error in dictionary ";
    write_error_arg(line, buffer.name());
    // Row 0: the reader lost the place, as it does for a text cut short.
    if (document.ErrorRow() > 0)
        line += " at row " + std::to_string(document.ErrorRow()) + ", column " +
                std::to_string(document.ErrorCol());
    line += ": ";
    line += document.ErrorDesc();
    log_error() << line.c_str() << t_io::endl;
}

// One key grows and shrinks with the walk, so that a level costs its own
// name and no copy of the levels above it.
class XmlWalker {
public:
    explicit XmlWalker(Dictionary::Words& words) : m_words(words) {}

    void walk(const TiXmlNode* node)
    {
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            if (const TiXmlElement* element = child->ToElement()) {
                const std::size_t length = m_key.size();
                if (length > 0)
                    m_key += L'.';
                locale_bytes_to_wide(element->ValueStr(), m_name, nullptr);
                m_key += m_name;
                walk(element);
                m_key.resize(length);
            } else if (const TiXmlText* text = child->ToText()) {
                // Several texts in one element: the last one wins.
                m_words[m_key] = from_utf8(text->ValueStr());
            }
        }
    }

private:
    Dictionary::Words& m_words;
    std::wstring m_key;
    std::wstring m_name;
};

// The row of a place in the text, counted from 1.
int row_of(const std::string& text, const char* place)
{
    const char* start = text.c_str();
    return 1 + static_cast<int>(std::count(start, place, '\n'));
}

} // namespace

Dictionary::Dictionary() = default;

Dictionary::~Dictionary() = default;

bool Dictionary::read_xml(Buffer& buffer)
{
    const int size = std::max(buffer.size(), 0);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0)
        text.resize(static_cast<std::size_t>(std::max(buffer.read(&text[0], size), 0)));
    // The XML reader steps over a character by the length its first byte
    // announces, even past the end of the text: zeros keep it inside.
    text.append(k_utf8_padding, '\0');

    m_document.reset();
    m_words.clear();
    // Refused before parsing: the reader itself has no limit.
    const char* too_deep = nullptr;
    if (xml_nesting(text.c_str(), k_max_nesting, &too_deep) > k_max_nesting) {
        raise(errors::Syntax(k_too_deep, buffer.name(), row_of(text, too_deep)));
        return true;
    }

    m_document.reset(new TiXmlDocument);
    m_document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (m_document->Error())
        log_xml_error(*m_document, buffer);

    // The root element's own name is no part of any key.
    if (const TiXmlElement* root = m_document->RootElement())
        XmlWalker(m_words).walk(root);
    return true;
}

bool Dictionary::read_text(WStream& stream)
{
    // Each scope's name followed by ".", from the outermost; and where each
    // scope's part of it begins.
    std::wstring prefix;
    std::vector<std::size_t> scopes;
    std::wstring word;
    bool waiting = false;
    while (!stream.eof()) {
        if (stream.peek_is_manip(t_io::open_block)) {
            if (scopes.size() >= k_max_nesting) {
                // Handled, the rest is not read.
                stream.error(k_too_deep);
                break;
            }
            // The last word read names the scope, whether it had a value or not.
            stream.read_manip(t_io::open_block);
            scopes.push_back(prefix.size());
            prefix += word;
            prefix += L'.';
            waiting = false;
        } else if (stream.peek_is_manip(t_io::close_block)) {
            stream.read_manip(t_io::close_block);
            if (scopes.empty()) {
                stream.error("Unexpected '}'. Names stack underflow");
            } else {
                prefix.resize(scopes.back());
                scopes.pop_back();
            }
            waiting = false;
        } else if (waiting) {
            std::wstring value = stream.read_token();
            auto inserted = m_words.emplace(prefix + word, value);
            if (!inserted.second) {
                std::string message = "The word [";
                write_error_arg(message, narrow_key(inserted.first->first));
                message += "] has repeated";
                report_assertion(k_source, __LINE__, message.c_str());
                inserted.first->second.swap(value);
            }
            waiting = false;
        } else {
            word = stream.read_token();
            waiting = true;
        }
    }
    // Open scopes and a word without its value are dropped.
    return true;
}

bool Dictionary::write_xml(Buffer& buffer)
{
    if (!m_document) {
        std::unique_ptr<TiXmlDocument> document(new TiXmlDocument);
        document->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
        TiXmlElement* root = document->LinkEndChild(new TiXmlElement(k_root_name))->ToElement();
        for (const auto& word : m_words) {
            TiXmlElement* element = key_element(root, word.first);
            element->LinkEndChild(new_text(word.second));
        }
        m_document = std::move(document);
    }

    TiXmlPrinter printer;
    m_document->Accept(&printer);
    static const char bom[] = {'\xEF', '\xBB', '\xBF'};
    buffer.write(bom, sizeof bom);
    buffer.write(printer.CStr(), static_cast<int>(printer.Size()));
    return true;
}

void Dictionary::set_word(const std::wstring& key, const std::wstring& value)
{
    if (m_document) {
        TiXmlElement* root = m_document->RootElement();
        if (!root)
            root = m_document->LinkEndChild(new TiXmlElement(k_root_name))->ToElement();
        TiXmlElement* element = key_element(root, key);
        // The text that reading takes is the last one.
        if (TiXmlText* text = last_text(element))
            set_text(text, to_utf8(value));
        else
            element->LinkEndChild(new_text(value));
    }
    m_words[key] = value;
}

void Dictionary::remove_word(const std::wstring& key)
{
    TiXmlElement* root = m_document ? m_document->RootElement() : nullptr;
    if (root) {
        std::vector<TiXmlElement*> elements;
        key_elements(root, key_parts(key), 0, elements);
        // Only the word's own texts go: the words below it stay, and so does
        // the root.
        for (TiXmlElement* element : elements) {
            remove_texts(element);
            if (element != root && !element->FirstChildElement())
                element->Parent()->RemoveChild(element);
        }
    }
    m_words.erase(key);
}

void Dictionary::install()
{
    m_document.reset();
    Words& table = word_table();
    for (const auto& word : m_words)
        table[word.first] = word.second;
}

SharedPtr<Resource> DictionaryLoader::create(const ResDesc& desc, const SharedPtr<ResImage>& image)
{
    return read_dictionary(*image->m_buffer, desc.m_id.m_name.extension());
}

SharedPtr<Dictionary> read_dictionary(Buffer& buffer, const std::string& extension)
{
    SharedPtr<Dictionary> dictionary;
    if (extension == "dic") {
        dictionary = SharedPtr<Dictionary>(new Dictionary);
        WStream stream(&buffer);
        if (!dictionary->read_text(stream))
            dictionary = nullptr;
    } else if (extension == "xml") {
        dictionary = SharedPtr<Dictionary>(new Dictionary);
        if (!dictionary->read_xml(buffer))
            dictionary = nullptr;
    }
    return dictionary;
}

const std::wstring* dictionary_word(const std::wstring& key)
{
    const Dictionary::Words& table = word_table();
    auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace vek
