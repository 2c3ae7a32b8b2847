// The texts of the game that differ per language: dotted keys with wide
// values, read from XML or from the wide text form, written as XML, and
// installed into the process-wide word table that text macros read.
#pragma once

#include "res/resloader.h"
#include "res/resrecord.h"

#include "base/sharedobject.h"

#include <map>
#include <memory>
#include <string>

class TiXmlDocument;

namespace vek {

class Buffer;
class WStream;

class Dictionary : public Resource {
public:
    using Words = std::map<std::wstring, std::wstring>;

    Dictionary();
    ~Dictionary() override;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // The whole buffer as UTF-8 XML; keeps the document until install.
    // Parse errors go to the error log; the words are whatever was read.
    bool read_xml(Buffer& buffer);
    // Until the end of the stream; a "}" without its "{" is a syntax error
    // of the stream.
    bool read_text(WStream& stream);
    // A byte order mark, then the document held or, with none, one built
    // from the words.
    bool write_xml(Buffer& buffer);

    // Both change the document too while one is held.
    void set_word(const std::wstring& key, const std::wstring& value);
    void remove_word(const std::wstring& key);

    // Drops the document and copies every word into the word table,
    // replacing words already there.
    void install();

    const Words& words() const { return m_words; }
    bool holds_document() const { return m_document != nullptr; }

private:
    Words m_words;
    std::unique_ptr<TiXmlDocument> m_document;
};

// A dictionary read from a file's buffer by the file's extension: "dic" is
// the wide text form, "xml" the XML form; any other gives none.
SharedPtr<Dictionary> read_dictionary(Buffer& buffer, const std::string& extension);

// Reads dictionaries as resources, by the extension of their names.
class DictionaryLoader : public SimpleResLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

// The installed word, or null.
const std::wstring* dictionary_word(const std::wstring& key);

} // namespace vek
