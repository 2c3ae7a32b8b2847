/*
 * Keeps a path as one normalised string and answers its parts (root, relative directory, stem,
 * extension) as spans into that string, from which the queries copy and the replacements splice.
 * Spans point into m_path, so one is valid only until the path next changes.
 */
#include "base/filepath.h"

namespace vek {

namespace {

// Lower-cases A to Z only, whatever the locale: bytes of UTF-8 sequences stay.
void normalise(std::string& text)
{
    // A leading pair of backslashes stays, so \\Server\Share\A.TXT becomes \\server/share/a.txt.
    const std::size_t keep = text.size() >= 2 && text[0] == '\\' && text[1] == '\\' ? 2 : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\' && i >= keep)
            c = '/';
    }
}

TextSpan span_of(const std::string& text, std::size_t begin, std::size_t end)
{
    return TextSpan{text.data() + begin, static_cast<int>(end - begin)};
}

} // namespace

void FilePath::assign(const std::string& text)
{
    m_path = text;
    normalise(m_path);
}

FilePath FilePath::verbatim(const std::string& text)
{
    FilePath path;
    path.m_path = text;
    return path;
}

FilePath FilePath::compose(const std::string& directory, const std::string& name,
                           const std::string& extension)
{
    std::string text = directory;
    // A separator is added only when the directory is non-empty and ends in neither slash:
    // ("data", "map", "txt") gives data/map.txt, ("", "map", "") gives map.
    if (!text.empty() && text.back() != '/' && text.back() != '\\')
        text += '/';
    text += name;
    if (!extension.empty()) {
        text += '.';
        text += extension;
    }
    return FilePath(text);
}

FilePath::Spans FilePath::split() const
{
    const std::string& p = m_path;
    const std::size_t last_slash = p.rfind('/');
    const std::size_t d = last_slash == std::string::npos ? 0 : last_slash + 1;

    std::size_t r = 0;
    // A root is found only when the path has a slash: a leading / is one character, a leading pair
    // of backslashes runs through the first slash (\\server/), and otherwise the first :/ ends it
    // (c:/). A path like c:x.dat has no root.
    if (d > 0) {
        if (p[0] == '/') {
            r = 1;
        } else if (d >= 2 && p[0] == '\\' && p[1] == '\\') {
            r = p.find('/') + 1;
        } else {
            const std::size_t drive = p.find(":/");
            if (drive != std::string::npos)
                r = drive + 2;
        }
    }

    Spans spans;
    spans.root = span_of(p, 0, r);
    spans.relative_directory = span_of(p, r, d);
    const std::size_t dot = p.rfind('.');
    // Only a dot after the last slash starts an extension: a.b/c has none, .profile has an empty
    // stem, and name. has an empty extension yet counts as having one.
    if (dot == std::string::npos || dot < d) {
        spans.stem = span_of(p, d, p.size());
        spans.extension = span_of(p, p.size(), p.size());
    } else {
        spans.stem = span_of(p, d, dot);
        spans.extension = span_of(p, dot + 1, p.size());
        spans.has_extension = true;
    }
    return spans;
}

std::string FilePath::root() const
{
    return split().root.str();
}

std::string FilePath::relative_directory() const
{
    return split().relative_directory.str();
}

std::string FilePath::directory() const
{
    // Unlike relative_directory, this keeps the root and the trailing slash.
    const std::size_t last_slash = m_path.rfind('/');
    return last_slash == std::string::npos ? std::string() : m_path.substr(0, last_slash + 1);
}

std::string FilePath::file_name() const
{
    const std::size_t last_slash = m_path.rfind('/');
    return last_slash == std::string::npos ? m_path : m_path.substr(last_slash + 1);
}

std::string FilePath::stem() const
{
    return split().stem.str();
}

std::string FilePath::extension() const
{
    return split().extension.str();
}

TextSpan FilePath::stem_span() const
{
    return split().stem;
}

bool FilePath::is_absolute() const
{
    return !split().root.empty();
}

bool FilePath::ends_with_separator() const
{
    return !m_path.empty() && m_path.back() == '/';
}

int FilePath::depth() const
{
    // Counts the slashes after the root: c:/games/maps/x.dat has depth 2.
    const TextSpan dir = split().relative_directory;
    int count = 0;
    for (int i = 0; i < dir.length; ++i)
        count += dir.begin[i] == '/';
    return count;
}

void FilePath::replace_span(const TextSpan& span, const std::string& text)
{
    // The offset is taken before the string changes, so the span must come from this path's
    // current text.
    const std::size_t at = static_cast<std::size_t>(span.begin - m_path.data());
    m_path.replace(at, static_cast<std::size_t>(span.length), text);
    // The new text may bring capitals or backslashes; the path stays normalised.
    normalise(m_path);
}

void FilePath::replace_extension(const std::string& text)
{
    const Spans spans = split();
    if (spans.has_extension)
        replace_span(spans.extension, text);
    else
        assign(m_path + "." + text);
    // Dropping a trailing dot lets an empty text remove the extension: a.txt with an empty text
    // becomes a.
    if (!m_path.empty() && m_path.back() == '.')
        m_path.pop_back();
}

void FilePath::replace_stem(const std::string& text)
{
    replace_span(split().stem, text);
}

void FilePath::replace_root(const std::string& text)
{
    replace_span(split().root, text);
}

void FilePath::subdirectories(std::vector<std::string>& out) const
{
    const std::string dir = relative_directory();
    std::size_t begin = 0;
    for (std::size_t slash = dir.find('/'); slash != std::string::npos;
         slash = dir.find('/', begin)) {
        // Each part keeps its trailing slash, and parts are added to out without clearing it.
        out.push_back(dir.substr(begin, slash + 1 - begin));
        begin = slash + 1;
    }
}

std::string FilePath::subdirectory(int index) const
{
    std::vector<std::string> parts;
    subdirectories(parts);
    if (index < 0 || index >= static_cast<int>(parts.size())) {
        raise(errors::SubdirectoryOutOfRange(*this, index));
        // Reached only when an interceptor handles the error.
        return std::string();
    }
    return parts[static_cast<std::size_t>(index)];
}

void write_error_arg(std::string& out, const FilePath& path)
{
    detail::append_quoted(out, path.str());
}

} // namespace vek
