/*
 * Checks FileResSource, which serves resources from one folder and picks localized variants such
 * as "title(de).png" by matching the conditions in parentheses against configuration variables.
 * The helpers replace the global configuration and lay out files whose content is their own name,
 * so opened reports which file a requested name reached. The tests cover picking variants by rank,
 * read-only and writable opens with file times, mapping paths back to resource names, resolving
 * names, skipping names that do not parse, reading KEY/DOMAIN files, and the folder index that is
 * kept until the configuration settles or reset_index is called.
 */
#include "res/fileressource.h"

#include "res/res.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/log.h"
#include "base/stringtstream.h"
#include "base/textio.h"

#include "../base/errorcapture.h"
#include "resfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Settings = std::vector<std::pair<const char*, const char*>>;

// Replaces the whole configuration by the given variables.
void configure(const Settings& settings)
{
    // Starting from an empty Config and assigning it whole keeps variables of an earlier case out
    // of the next one.
    Config fresh;
    for (const auto& [variable, value] : settings)
        fresh.set(variable, value);
    global_config().assign(fresh);
}

// Every file holds its own name as laid out, so a read tells which one opened.
void lay_out(const TempDir& folder, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        folder.put(file, file);
}

std::string opened(FileResSource& source, const std::string& name, int mode = Buffer::READ)
{
    const SharedPtr<ResImage> image = source.open(name, mode);
    // "(none)" cannot clash with any content the tests lay out, so it stands for a failed open.
    if (!image)
        return "(none)";
    // Every image must point back to the source that opened it.
    EXPECT_EQ(image->m_source, &source);
    return read_buffer(*image->m_buffer);
}

class FileResSourceTest : public ::testing::Test {
protected:
    ConfigGuard config;
    TempDir folder;
};

TEST_F(FileResSourceTest, LocalizedNamesOpenTheBestVariant)
{
    // label names the case; files are laid out, settings configured, name asked, and opens is the
    // content expected or "(none)"; localized and condition are passed to the source.
    struct Case {
        const char* label;
        std::vector<std::string> files;
        Settings settings;
        const char* name;
        const char* opens;
        bool localized = true;
        const char* condition = "";
    };
    const std::vector<std::string> titles{"title.png", "title(de).png"};
    // Worked cases: with language de and device desktop, "title(de-desktop)" matches two groups
    // and beats "title(de)", but a "!" mark outranks both; equal ranks give "title(desktop).png";
    // "win+mac" holds for either; folder variants count only when they hold the file; capitals on
    // disk still match.
    const Case cases[] = {
        {"variant holds", titles, {{"language", "de"}}, "title.png", "title(de).png"},
        {"variant does not hold", titles, {{"language", "en"}}, "title.png", "title.png"},
        {"variant asked by its full name", titles, {{"language", "en"}}, "title(de).png", "title(de).png"},
        {"higher rank wins", {"title(de).png", "title(de-desktop).png", "title.png"},
         {{"language", "de"}, {"device", "desktop"}}, "title.png", "title(de-desktop).png"},
        {"a mark outranks groups", {"title(de-desktop).png", "title(!de).png"},
         {{"language", "de"}, {"device", "desktop"}}, "title.png", "title(!de).png"},
        {"equal ranks: first listed", {"title(mac).png", "title(desktop).png"},
         {{"platform", "mac"}, {"device", "desktop"}}, "title.png", "title(desktop).png"},
        {"either of a group", {"title(win+mac).png", "title.png"}, {{"platform", "mac"}}, "title.png",
         "title(win+mac).png"},
        {"folder variant", {"menu(hd)/button.png", "menu/button.png"}, {{"res", "hd"}}, "menu/button.png",
         "menu(hd)/button.png"},
        {"folder variant without the file gives way", {"menu(hd)/other.png", "menu/button.png"}, {{"res", "hd"}},
         "menu/button.png", "menu/button.png"},
        {"only a variant folder", {"skin(de)/main/a.png"}, {{"language", "de"}}, "skin/main/a.png",
         "skin(de)/main/a.png"},
        {"only a variant folder that does not hold", {"skin(de)/main/a.png"}, {{"language", "en"}},
         "skin/main/a.png", "(none)"},
        {"names on disk with capitals", {"Title(DE).PNG", "title.png"}, {{"language", "de"}}, "Title.png",
         "Title(DE).PNG"},
        {"missing file", titles, {{"language", "de"}}, "none.png", "(none)"},
        {"not localized", titles, {{"language", "de"}}, "title.png", "title.png", false},
        {"not localized ignores its condition", titles, {{"platform", "mac"}}, "title.png", "title.png", false,
         "ios"},
        {"condition of the source holds", titles, {{"platform", "mac"}}, "title.png", "title.png", true, "mac"},
        {"condition of the source fails", titles, {{"platform", "mac"}}, "title.png", "(none)", true, "ios"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder per case keeps the files of one case out of the next.
        TempDir dir;
        lay_out(dir, c.files);
        configure(c.settings);
        // The arguments are the folder, a read-only flag, whether names are localized, and the
        // source's own condition, which must hold for relative names to open.
        FileResSource source(dir.path(), false, c.localized, c.condition);
        EXPECT_EQ(opened(source, c.name), c.opens);
        // The second open is answered from the index the first one built and must give the same
        // file.
        EXPECT_EQ(opened(source, c.name), c.opens) << "from the index";
    }
}

TEST_F(FileResSourceTest, AbsoluteNamesOpenDirectlyEvenWhenTheSourceIsOff)
{
    lay_out(folder, {"title.png", "title(de).png"});
    configure({{"platform", "mac"}, {"language", "de"}});
    // The condition "ios" fails while platform is mac, so the source is off for relative names.
    FileResSource source(folder.path(), false, true, "ios");
    EXPECT_EQ(opened(source, "title.png"), "(none)");
    // An absolute path inside the folder opens directly, without localization or the condition.
    EXPECT_EQ(opened(source, folder / "title.png"), "title.png");
    EXPECT_EQ(source.full_path(folder / "x"), folder / "x");
    // full_path keeps absolute names and prefixes the folder to relative ones.
    EXPECT_EQ(source.full_path("x"), folder / "x");
}

TEST_F(FileResSourceTest, ModesAndTimes)
{
    lay_out(folder, {"a.png"});
    set_file_time(folder / "a.png", 1000000);
    FileResSource read_only(folder.path(), true, true, "");
    FileResSource writable(folder.path(), false, true, "");
    struct Case {
        FileResSource* source;
        const char* name;
        int mode;
        bool opens;
    };
    // The read-only source opens only for reading; the writable one will not open a missing file
    // for writing without CREATE.
    const Case cases[] = {
        {&read_only, "a.png", Buffer::READ, true},
        {&read_only, "a.png", Buffer::WRITE | Buffer::TRUNCATE, false},
        {&read_only, "b.png", Buffer::CREATE | Buffer::WRITE, false},
        {&writable, "a.png", Buffer::READ | Buffer::WRITE, true},
        {&writable, "missing.png", Buffer::WRITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        const SharedPtr<ResImage> image = c.source->open(c.name, c.mode);
        EXPECT_EQ(static_cast<bool>(image), c.opens);
        if (image) {
            // The image carries the file's modification time as set above.
            EXPECT_EQ(image->m_time, 1000000);
        }
    }
    const long long before = current_time();
    const SharedPtr<ResImage> made = writable.open("new/b.png", Buffer::CREATE | Buffer::WRITE);
    // CREATE makes the file but not a missing folder on its way.
    EXPECT_FALSE(made) << "no folder is made";
    const SharedPtr<ResImage> created = writable.open("b.png", Buffer::CREATE | Buffer::WRITE);
    ASSERT_TRUE(created);
    // A freshly created file gets a time between the moments before and after the open.
    EXPECT_GE(created->m_time, before);
    EXPECT_LE(created->m_time, current_time());
}

TEST_F(FileResSourceTest, ToResourceNameStripsTheFolderAndEveryCondition)
{
    FileResSource source("/res/files/", false, true, "");
    struct Case {
        const char* path;
        bool converts;
        const char* name;
    };
    // to_resource_name strips the folder, removes each parenthesized group and lowercases;
    // "a(b).x(c" becomes "a.x(c" because the last "(" is never closed, and paths outside the
    // folder or relative ones are refused and left as they were.
    const Case cases[] = {
        {"/res/files/skin(de)/main/x(hd).png", true, "skin/main/x.png"},
        {"/res/files/a(x)b(y)c.png", true, "abc.png"},
        {"/res/files/Dir/A.PNG", true, "dir/a.png"},
        {"/res/files/x(open.png", true, "x(open.png"},
        {"/res/files/a(b).x(c", true, "a.x(c"},
        {"/res/other/x.png", false, "/res/other/x.png"},
        {"res/files/x.png", false, "res/files/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        EXPECT_EQ(source.to_resource_name(path), c.converts);
        EXPECT_EQ(path, c.name);
    }
}

TEST_F(FileResSourceTest, ResolveLooksForTheNameAsWritten)
{
    lay_out(folder, {"title(de).png", "plain.png"});
    configure({{"language", "de"}});
    FileResSource source(folder.path(), false, true, "");
    std::string name = "plain.png";
    // On success the name is rewritten to the full path.
    EXPECT_TRUE(source.resolve(name));
    EXPECT_EQ(name, folder / "plain.png");
    name = "title.png";
    // Only the variant "title(de).png" exists, so the plain name is not resolved and stays
    // unchanged.
    EXPECT_FALSE(source.resolve(name));
    EXPECT_EQ(name, "title.png");
}

TEST_F(FileResSourceTest, AStrayNameIsSkippedWithAWarning)
{
    // "x(v1.2)" and "y(a b)" have conditions that do not parse; indexing skips them with one
    // warning each, which gives the two log lines.
    lay_out(folder, {"x(v1.2).png", "title.png", "title(de).png", "y(a b).png"});
    configure({{"language", "de"}});
    LogCapture log("res");
    FileResSource source(folder.path(), false, true, "");
    EXPECT_EQ(opened(source, "title.png"), "title(de).png");
    EXPECT_EQ(opened(source, "x.png"), "(none)");
    // Asking for the full name on disk bypasses the index and still opens the file.
    EXPECT_EQ(opened(source, "x(v1.2).png"), "x(v1.2).png") << "its full name still opens it";
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Skipped " + quoted(folder / "x(v1.2).png") +
                                  ": unexprected \".\" character in config expression \"v1.2\"");
}

TEST_F(FileResSourceTest, TheIndexIsListedOnceAndDroppedOnConfigurationChanges)
{
    lay_out(folder, {"title.png", "menu/a.png"});
    configure({{"language", "en"}});
    FileResSource source(folder.path(), false, true, "");
    source.scan();
    EXPECT_EQ(opened(source, "title.png"), "title.png");
    EXPECT_EQ(opened(source, "menu/a.png"), "menu/a.png");

    lay_out(folder, {"title(de).png", "menu(de)/a.png"});
    global_config().set("language", "de");
    // Setting a variable without settling leaves the old index in place, so the new variant files
    // are not seen yet.
    EXPECT_EQ(opened(source, "title.png"), "title.png") << "listed before";
    // Settling the configuration drops the index, so the next open lists the folder again and
    // finds the de variants.
    global_config().settle();
    EXPECT_EQ(opened(source, "title.png"), "title(de).png");
    EXPECT_EQ(opened(source, "menu/a.png"), "menu(de)/a.png");

    std::filesystem::remove(folder / "title(de).png");
    // reset_index also drops the index, so the removed variant is no longer offered.
    source.reset_index();
    EXPECT_EQ(opened(source, "title.png"), "title.png");

    // After shutdown the source no longer reacts to settle, so the index from before is kept.
    source.shutdown();
    lay_out(folder, {"title(de).png"});
    global_config().settle();
    EXPECT_EQ(opened(source, "title.png"), "title.png") << "no longer listening";
}

TEST_F(FileResSourceTest, ASourceGoneLeavesTheConfigurationAlone)
{
    {
        FileResSource source(folder.path(), false, true, "");
        source.scan();
    }
    // Settling after the source is destroyed must run without reaching it.
    global_config().settle();
}

TEST_F(FileResSourceTest, KeysAndDomains)
{
    struct Case {
        const char* text;
        ResSource::Keys keys;
        const char* error;
    };
    // Values may be quoted; a key given twice keeps its last domain; a comment alone yields no
    // keys; and a bad directive, a missing DOMAIN or an unclosed brace each throws errors::Syntax
    // with the message checked below.
    const Case cases[] = {
        {"KEY language DOMAIN { eng ger \"fre\" } KEY device DOMAIN {}",
         {{StrCache("language"), {StrCache("eng"), StrCache("ger"), StrCache("fre")}}, {StrCache("device"), {}}},
         nullptr},
        {"KEY a DOMAIN { x } KEY a DOMAIN { y z }", {{StrCache("a"), {StrCache("y"), StrCache("z")}}}, nullptr},
        {"// nothing but a comment\n", {}, nullptr},
        {"DOMAIN a", {}, "unknown directive"},
        {"KEY a { x }", {}, "unexpected symbol '{', must be 'DOMAIN'."},
        {"KEY a DOMAIN { x", {}, "unexcepted end of file reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FileResSource source(folder.path(), false, false, "");
        StringTStream in(c.text);
        if (!c.error) {
            source.read_keys(in);
            EXPECT_EQ(source.keys, c.keys);
            continue;
        }
        try {
            source.read_keys(in);
            ADD_FAILURE() << "not raised";
        } catch (const errors::Syntax& e) {
            // The message is the first argument carried by the Syntax error.
            EXPECT_EQ(boost::get<0>(e.args()), c.error);
        }
    }
}

TEST_F(FileResSourceTest, ScanReadsTheFoldersKeys)
{
    folder.put("default.rinf", "KEY language DOMAIN { eng ger }");
    FileResSource source(folder.path(), true, false, "");
    // scan reads the folder's default.rinf into keys.
    source.scan();
    EXPECT_EQ(source.keys, (ResSource::Keys{{StrCache("language"), {StrCache("eng"), StrCache("ger")}}}));

    folder.put("bad/default.rinf", "SET language TO eng");
    FileResSource bad(folder / "bad/", true, false, "");
    // An unknown directive in default.rinf makes scan throw errors::Syntax.
    const std::string message = message_of<errors::Syntax>([&] { bad.scan(); });
    EXPECT_NE(message.find("unknown directive"), std::string::npos) << message;
}

TEST_F(FileResSourceTest, WithoutADirectoryWatchNoTaskIsAdded)
{
    Mainframe::create();
    LogCapture errors;
    {
        // With WATCH requested, adding a FileResSource must add no Mainframe task, so the
        // Mainframe is not running.
        Res res(Res::WATCH);
        res.add_source(SharedPtr<ResSource>(new FileResSource(folder.path(), false, true, "")));
        EXPECT_FALSE(Mainframe::instance()->is_running());
        global_config().settle();
    }
    // The first line written to the error channel is checked.
    EXPECT_EQ(errors.lines().front(), "Unimplemented code reached.");
    Mainframe::destroy();
}

} // namespace
} // namespace testing
} // namespace vek
