/*
 * Reads and writes the atlas rule list as a stream of tokens and matches file names against the
 * rules in list order. read replaces m_rules and remembers m_source, which find later names in any
 * BadAtlasFilter it raises. write puts out one line a rule and leaves out options still at their
 * defaults, so reading its output back gives the same values.
 */
#include "Art/atlasrules.h"

#include "base/filebuffer.h"
#include "base/textio.h"

#include <boost/regex.hpp>

#include <stdexcept>

namespace vek {

bool AtlasRules::read(Buffer* buffer)
{
    m_rules.clear();
    const auto* file = dynamic_cast<const FileBuffer*>(buffer);
    // A buffer with no path of its own is named by its buffer name, taken verbatim.
    m_source = file ? file->path() : FilePath::verbatim(buffer->name());
    TStream stream(buffer);
    // Each pass reads one whole rule; ATLAS and FILTER must come first, in that order, before any
    // option.
    while (!stream.eof()) {
        AtlasRule rule;
        stream.expect("ATLAS");
        rule.m_name = stream.read_path();
        stream.expect("FILTER");
        rule.m_filter = stream.read_token();
        // Options in any order; a repeated one applies again.
        for (;;) {
            if (stream.peek_is("COMPRESS")) {
                stream.skip();
                rule.m_compress = true;
            } else if (stream.peek_is("MAX_SIZE")) {
                stream.skip();
                rule.m_max_size = read_vector2i(stream);
            } else {
                break;
            }
        }
        m_rules.push_back(rule);
    }
    return true;
}

bool AtlasRules::write(Buffer* buffer) const
{
    TStream stream(buffer);
    for (const AtlasRule& rule : m_rules) {
        stream << "ATLAS " << rule.m_name << " FILTER " << rule.m_filter;
        if (rule.m_compress)
            stream << " COMPRESS";
        // (-1, -1) marks an unset size, so only a size that was set is written, and read then
        // restores the default.
        if (rule.m_max_size != Vector2<int>(-1, -1)) {
            stream << " MAX_SIZE";
            write_vector2i(stream, rule.m_max_size);
        }
        stream << t_io::endl;
    }
    return true;
}

const AtlasRule* AtlasRules::find(const FilePath& dir, const std::string& file, std::string& atlas) const
{
    for (const AtlasRule& rule : m_rules) {
        bool match = false;
        try {
            // The pattern is compiled anew for each rule on each call; regex_match needs the whole
            // name to match, so the pattern "a" does not match "a.png".
            match = boost::regex_match(file, boost::regex(rule.m_filter));
        } catch (const std::runtime_error& error) {
            // The library's own errors (a bad pattern, or one whose match
            // costs too much) say neither the pattern's file nor its rule.
            raise(errors::BadAtlasFilter(rule.m_filter, m_source, std::string(error.what())));
        }
        if (!match)
            continue;
        // Example: dir "ui/" with the rule name "menu" gives "ui/menu", while "common/menu" is
        // used as it stands; dir is joined by plain concatenation, so its string must carry its
        // own trailing separator.
        atlas = rule.m_name.directory().empty() ? dir.str() + rule.m_name.str() : rule.m_name.str();
        return &rule;
    }
    return nullptr;
}

} // namespace vek
