// The engine's path value: one normalised text (A to Z lower-cased, "/" as
// the separator) split into root, relative directory, stem and extension.
#pragma once

#include "base/exceptions.h"

#include <string>
#include <vector>

namespace vek {

// A view into a path's text; valid until the path changes.
struct TextSpan {
    const char* begin = nullptr;
    int length = 0;

    bool empty() const { return length == 0; }
    std::string str() const { return std::string(begin, static_cast<std::size_t>(length)); }
};

class FilePath {
public:
    // The four parts of a path, found in one pass.
    struct Spans {
        TextSpan root;
        TextSpan relative_directory;
        TextSpan stem;
        TextSpan extension;
        // Whether the file name holds a dot, even with an empty extension after it.
        bool has_extension = false;
    };

    FilePath() = default;
    FilePath(const std::string& text) { assign(text); }
    FilePath(const char* text) { assign(text ? text : ""); }
    FilePath& operator=(const std::string& text) { assign(text); return *this; }
    FilePath& operator=(const char* text) { assign(text ? text : ""); return *this; }

    void assign(const std::string& text);
    // The text as it stands, not normalised: a path normalised when it was
    // written (the binary form), or a folder the user names.
    static FilePath verbatim(const std::string& text);

    // directory + "/" (unless empty or already ending in a separator) + name,
    // then "." + extension when there is one.
    static FilePath compose(const std::string& directory, const std::string& name,
                            const std::string& extension);

    const std::string& str() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }
    operator const std::string&() const { return m_path; }
    bool empty() const { return m_path.empty(); }

    Spans split() const;

    std::string root() const;
    std::string relative_directory() const;
    std::string directory() const;
    std::string file_name() const;
    std::string stem() const;
    std::string extension() const;
    TextSpan stem_span() const;

    bool is_absolute() const;
    bool ends_with_separator() const;
    int depth() const;

    void replace_extension(const std::string& text);
    void remove_extension() { replace_extension(std::string()); }
    void replace_stem(const std::string& text);
    void replace_root(const std::string& text);

    // Appends each component of the relative directory, with its "/".
    void subdirectories(std::vector<std::string>& out) const;
    // Component `index` below the root, with its "/"; raises
    // SubdirectoryOutOfRange outside [0, depth) and answers "" when handled.
    std::string subdirectory(int index) const;

    friend bool operator==(const FilePath& a, const FilePath& b) { return a.m_path == b.m_path; }
    friend bool operator!=(const FilePath& a, const FilePath& b) { return a.m_path != b.m_path; }
    friend bool operator<(const FilePath& a, const FilePath& b) { return a.m_path < b.m_path; }
    // Plain concatenation of the texts; no separator is added.
    friend FilePath operator+(const FilePath& a, const FilePath& b)
    {
        return FilePath(a.m_path + b.m_path);
    }

private:
    void replace_span(const TextSpan& span, const std::string& text);

    std::string m_path;
};

// Message arguments print as quoted strings.
void write_error_arg(std::string& out, const FilePath& path);

namespace errors {
VEK_ERROR(SubdirectoryOutOfRange, File, "subdirectory index {1} is out of range in path {0}",
          FilePath, int);
VEK_ERROR(NonCanonicalPath, File, "path {0} is non-canonical", FilePath);
} // namespace errors

} // namespace vek
