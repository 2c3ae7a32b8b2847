/*
 * Tests FilePath, which normalises its text on construction and on each assignment, turning
 * backslashes into slashes and lower-casing A to Z, then splits it into root, relative directory,
 * file name, stem and extension. The first table traces edge cases such as network roots, drive
 * letters, empty text and leading dots. Later tests cover verbatim paths that skip normalising,
 * compose and +, replacing single parts, listing the folders below the root, and the
 * SubdirectoryOutOfRange error, including what a handled one returns.
 */
#include "base/filepath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

TEST(FilePath, NormalisesAndSplits)
{
    // In each row, directory is root followed by relative_directory, and depth counts the folders
    // below the root: "a/b/c/" has depth 3, "\\\\server/share/x.txt" depth 1.
    struct Case {
        const char* input;
        const char* text;
        const char* root;
        const char* relative_directory;
        const char* directory;
        const char* file_name;
        const char* stem;
        const char* extension;
        int depth;
    };
    // Stem and extension split at the file name's last dot and the dot belongs to neither: "a.b.c"
    // gives "a.b" and "c", "x." gives "x" and "", ".profile" gives "" and "profile"; "\\\\server"
    // with no slash after it has no root and is all file name.
    const Case cases[] = {
        {"Data\\Skins\\Main.SDT", "data/skins/main.sdt", "", "data/skins/", "data/skins/", "main.sdt",
         "main", "sdt", 2},
        // A network path keeps its leading pair; the host is part of the root.
        {"\\\\Server\\share\\x.txt", "\\\\server/share/x.txt", "\\\\server/", "share/",
         "\\\\server/share/", "x.txt", "x", "txt", 1},
        {"\\\\\\x", "\\\\/x", "\\\\/", "", "\\\\/", "x", "x", "", 0},
        {"\\\\server", "\\\\server", "", "", "", "\\\\server", "\\\\server", "", 0},
        {"c:/games/a.b.c", "c:/games/a.b.c", "c:/", "games/", "c:/games/", "a.b.c", "a.b", "c", 1},
        {"C:\\Games\\", "c:/games/", "c:/", "games/", "c:/games/", "", "", "", 1},
        {"/usr/lib", "/usr/lib", "/", "usr/", "/usr/", "lib", "lib", "", 1},
        {"/", "/", "/", "", "/", "", "", "", 0},
        {"", "", "", "", "", "", "", "", 0},
        // Without any "/" there is no root, even with a colon.
        {"c:file.txt", "c:file.txt", "", "", "", "c:file.txt", "c:file", "txt", 0},
        // A dot in a folder is not an extension.
        {"old.dir/file", "old.dir/file", "", "old.dir/", "old.dir/", "file", "file", "", 1},
        {".profile", ".profile", "", "", "", ".profile", "", "profile", 0},
        {"home/.Profile", "home/.profile", "", "home/", "home/", ".profile", "", "profile", 1},
        {"x.", "x.", "", "", "", "x.", "x", "", 0},
        {"a\\b/C/", "a/b/c/", "", "a/b/c/", "a/b/c/", "", "", "", 3},
        // Only A to Z change: bytes of UTF-8 sequences stay as they are.
        {"\xC3\x84/\xC3\x89tude.TXT", "\xC3\x84/\xC3\x89tude.txt", "", "\xC3\x84/", "\xC3\x84/",
         "\xC3\x89tude.txt", "\xC3\x89tude", "txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const FilePath path(c.input);
        EXPECT_EQ(path.str(), c.text);
        EXPECT_EQ(path.root(), c.root);
        EXPECT_EQ(path.relative_directory(), c.relative_directory);
        EXPECT_EQ(path.directory(), c.directory);
        EXPECT_EQ(path.file_name(), c.file_name);
        EXPECT_EQ(path.stem(), c.stem);
        EXPECT_EQ(path.extension(), c.extension);
        EXPECT_EQ(path.depth(), c.depth);
        // A path counts as absolute exactly when its root is non-empty.
        EXPECT_EQ(path.is_absolute(), *c.root != '\0');
        EXPECT_EQ(path.ends_with_separator(), !path.empty() && path.str().back() == '/');

        // The stem span must point into the path's own text, within c_str() up to its end.
        const TextSpan stem = path.stem_span();
        EXPECT_EQ(stem.str(), c.stem);
        EXPECT_GE(stem.begin, path.c_str());
        EXPECT_LE(stem.begin + stem.length, path.c_str() + path.str().size());
    }
}

TEST(FilePath, EveryAssignmentNormalises)
{
    FilePath path;
    EXPECT_TRUE(path.empty());
    path = "A\\B";
    EXPECT_EQ(path.str(), "a/b");
    path = std::string("C\\D.E");
    EXPECT_EQ(path.str(), "c/d.e");
    path.assign("X\\Y");
    EXPECT_EQ(path.str(), "x/y");
    // Assigning a null pointer gives an empty path rather than failing.
    path = static_cast<const char*>(nullptr);
    EXPECT_TRUE(path.empty());

    // Equality compares the normalised texts, so differently cased or separated spellings of one
    // path are equal.
    EXPECT_EQ(FilePath("Data\\Main.sdt"), FilePath("data/main.SDT"));
    EXPECT_NE(FilePath("a/b"), FilePath("a/c"));
    EXPECT_TRUE(FilePath("a/b") < FilePath("a/c"));
}

TEST(FilePath, VerbatimKeepsTheText)
{
    // verbatim skips normalising, so capitals and the backslash stay; only "/" splits, giving
    // directory "/Tmp/", and the extension stays "LOG".
    const FilePath path = FilePath::verbatim("/Tmp/My Logs\\Old.LOG");
    EXPECT_EQ(path.str(), "/Tmp/My Logs\\Old.LOG");
    EXPECT_EQ(path.directory(), "/Tmp/");
    EXPECT_EQ(path.extension(), "LOG");
    // FilePath of the same text lower-cases it, so the two differ.
    EXPECT_NE(path, FilePath(path.str()));
}

TEST(FilePath, ComposeAndConcatenate)
{
    struct Case {
        const char* directory;
        const char* name;
        const char* extension;
        const char* expected;
    };
    // compose adds "/" only after a non-empty directory lacking one and ".ext" only for a
    // non-empty extension, then normalises: "Data", "Main", "SDT" gives "data/main.sdt".
    const Case cases[] = {
        {"Data", "Main", "SDT", "data/main.sdt"},
        {"data/", "x", "", "data/x"},
        {"data\\", "x", "png", "data/x.png"},
        {"", "x", "png", "x.png"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePath::compose(c.directory, c.name, c.extension).str(), c.expected);

    // + joins the texts as they are: no separator is added.
    EXPECT_EQ((FilePath("a/") + FilePath("B")).str(), "a/b");
    EXPECT_EQ((FilePath("a") + "b").str(), "ab");
    EXPECT_EQ((FilePath("/home/") + std::string("Game.cfg")).str(), "/home/game.cfg");
}

TEST(FilePath, ReplaceParts)
{
    struct Case {
        const char* path;
        // A pointer to member lets one table run replace_extension, replace_stem and replace_root
        // alike.
        void (FilePath::*change)(const std::string&);
        const char* text;
        const char* expected;
    };
    // Only the last dot of the file name counts and the new text is normalised: "a.b/c.d.e" with
    // "PNG" gives "a.b/c.d.png"; ".profile" has an empty stem, so replace_stem puts "x" before
    // ".profile"; a relative path given a root gets it in front.
    const Case cases[] = {
        {"x.tga", &FilePath::replace_extension, "png", "x.png"},
        {"x", &FilePath::replace_extension, "png", "x.png"},
        {"x.tga", &FilePath::replace_extension, "", "x"},
        {"x", &FilePath::replace_extension, "", "x"},
        {"x.", &FilePath::replace_extension, "png", "x.png"},
        {"x.", &FilePath::replace_extension, "", "x"},
        {"a.b/c.d.e", &FilePath::replace_extension, "PNG", "a.b/c.d.png"},
        {"old.dir/file", &FilePath::replace_extension, "txt", "old.dir/file.txt"},
        {".profile", &FilePath::replace_extension, "bak", ".bak"},
        {"dir/main.sdt", &FilePath::replace_stem, "Other", "dir/other.sdt"},
        {".profile", &FilePath::replace_stem, "x", "x.profile"},
        {"dir/", &FilePath::replace_stem, "f", "dir/f"},
        {"c:/games/a", &FilePath::replace_root, "/", "/games/a"},
        {"/usr/lib", &FilePath::replace_root, "\\\\Host\\", "\\\\host/usr/lib"},
        {"rel/x", &FilePath::replace_root, "D:\\", "d:/rel/x"},
    };
    for (const Case& c : cases) {
        FilePath path(c.path);
        (path.*c.change)(c.text);
        EXPECT_EQ(path.str(), c.expected) << c.path << " with " << c.text;
    }

    // Only the last extension goes: "a.b.c" becomes "a.b".
    FilePath path("a.b.c");
    path.remove_extension();
    EXPECT_EQ(path.str(), "a.b");
}

TEST(FilePath, Subdirectories)
{
    const FilePath path("a/b/c.txt");
    // subdirectories appends to the vector, so "kept" stays first; the file name c.txt is not a
    // folder and is left out.
    std::vector<std::string> parts{"kept"};
    path.subdirectories(parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"kept", "a/", "b/"}));
    EXPECT_EQ(path.subdirectory(0), "a/");
    EXPECT_EQ(path.subdirectory(1), "b/");

    parts.clear();
    // The network root "\\\\host/" is not a subdirectory and z is the file name, so only x/ and y/
    // come out.
    FilePath("\\\\host/x/y/z").subdirectories(parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"x/", "y/"}));
    EXPECT_EQ(FilePath("/x/y/").subdirectory(1), "y/");
}

TEST(FilePath, SubdirectoryOutOfRange)
{
    const FilePath path("a/b/c.txt");
    // With two folders, 2 is one past the end and -1 is below the start; both must raise the error
    // rather than return text.
    for (int index : {2, -1}) {
        try {
            path.subdirectory(index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const errors::SubdirectoryOutOfRange& e) {
            EXPECT_EQ(e.group_path(), "vek.io.file");
            EXPECT_EQ(std::string(e.what()), "subdirectory index " + std::to_string(index) +
                                                  " is out of range in path \"a/b/c.txt\"");
        }
    }

    // A handled error answers an empty component.
    struct Handler : SimpleExceptionInterceptor<errors::SubdirectoryOutOfRange> {
        int handle(const errors::SubdirectoryOutOfRange&) override { return 2; }
    } handler;
    // "x" has no folders, so index 0 is out of range; with the handler alive the error is handled
    // and subdirectory returns "".
    EXPECT_EQ(FilePath("x").subdirectory(0), "");
}

TEST(FilePath, PrintsQuotedInMessages)
{
    // The path is normalised before quoting, so the backslash is already "/" and only the quote is
    // escaped.
    EXPECT_STREQ(errors::NonCanonicalPath(FilePath("A\"B\\C")).what(),
                 "path \"a\\\"b/c\" is non-canonical");
    EXPECT_EQ(errors::NonCanonicalPath(FilePath()).group_path(), "vek.io.file");
}

} // namespace
} // namespace vek
