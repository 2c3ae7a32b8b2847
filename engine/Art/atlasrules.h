// "default.tah": the rules that say which atlas holds which file names of
// its folder. Each rule names an atlas description and a regular expression
// (Perl syntax) that a file name must match as a whole.
#pragma once

#include "Math/vector2.h"

#include "base/exceptions.h"
#include "base/filepath.h"

#include <string>
#include <vector>

namespace vek {

class Buffer;

namespace errors {
// The pattern, the file the rules came from and the library's complaint.
VEK_ERROR(BadAtlasFilter, Res, "bad FILTER {0} in {1}: {2}", std::string, FilePath, std::string);
} // namespace errors

struct AtlasRule {
    // The atlas description's resource name, normalised.
    FilePath m_name;
    std::string m_filter;
    // Kept and written back; the lookup does not use them.
    bool m_compress = false;
    // (-1, -1): none.
    Vector2<int> m_max_size{-1, -1};
};

class AtlasRules {
public:
    // Replaces the list by the rules of the text; a syntax error is the
    // text stream's.
    bool read(Buffer* buffer);
    // One rule a line.
    bool write(Buffer* buffer) const;

    // The first rule whose pattern matches the whole of file, null when none.
    // atlas is its name, put under dir when the name has no folder of its
    // own. A pattern that is no regular expression, or one too costly to
    // match, is a BadAtlasFilter naming where the rules were read from; when
    // that is handled the rule matches nothing.
    const AtlasRule* find(const FilePath& dir, const std::string& file, std::string& atlas) const;

    std::vector<AtlasRule>& rules() { return m_rules; }
    const std::vector<AtlasRule>& rules() const { return m_rules; }

private:
    std::vector<AtlasRule> m_rules;
    // The file last read (for another buffer its name); empty for rules
    // made in code.
    FilePath m_source;
};

} // namespace vek
