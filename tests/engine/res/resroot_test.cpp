/*
 * Tests how the resource service reads its root file: SOURCE lines that become file sources with
 * their options, the REGISTER line that names a register of known resources, and the failures
 * caused by empty or broken roots. ResRootTest builds on ResFixture, whose start() takes the files
 * to put in the test folder and starts the service, while stop() shuts it down. Tests that vary
 * the root stop and start again for each case so that each root is read afresh. A managed register
 * is written at stop, so those tests check the file on disk after stop().
 */
#include "res/res.h"

#include "res/fileressource.h"

#include "base/files.h"
#include "base/textio.h"

#include "../base/errorcapture.h"
#include "resfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// A plain copy of a FileResSource's settings, so that whole lists of sources compare with == and
// print readably when a test fails.
struct SourceView {
    std::string folder;
    bool read_only;
    bool localized;
    std::string condition;

    friend bool operator==(const SourceView& a, const SourceView& b)
    {
        return a.folder == b.folder && a.read_only == b.read_only && a.localized == b.localized &&
               a.condition == b.condition;
    }
    friend std::ostream& operator<<(std::ostream& out, const SourceView& s)
    {
        return out << s.folder << (s.read_only ? " read-only" : "") << (s.localized ? " localized" : "") << " ("
                   << s.condition << ")";
    }
};

class ResRootTest : public ResFixture {
protected:
    // Walks the sources in the service's own order; a source of any other kind than FileResSource
    // fails the test.
    std::vector<SourceView> sources()
    {
        std::vector<SourceView> out;
        res->for_each_source([&out](ResSource* s) {
            const auto* file = dynamic_cast<FileResSource*>(s);
            ASSERT_NE(file, nullptr);
            out.push_back({file->folder(), file->read_only(), file->localized(), file->condition()});
        });
        return out;
    }
    // The working folder as the service sees it.
    std::string here() const { return api::current_dir().str(); }

    // Writes the text as other.root, makes that the root, and returns the message of the Syntax
    // error this must throw.
    std::string root_error(const std::string& text)
    {
        folder.put("other.root", text);
        return message_of<errors::Syntax>([&] { res->set_root(here() + "other.root"); });
    }
};

TEST_F(ResRootTest, WithoutARootFileTheWorkingFolderIsTheSource)
{
    // With no default.root in the folder, the working folder itself is the only source, writable
    // and not localized, and there is no register and no management.
    start({{"a.txt", "x"}});
    EXPECT_EQ(sources(), (std::vector<SourceView>{{here(), false, false, ""}}));
    EXPECT_TRUE(load("a.txt"));
    EXPECT_EQ(res->register_size(), 0);
    EXPECT_FALSE(res->managed());
    // Run from another folder, nothing is found: the failure names the root
    // file looked for, not only the file asked for.
    const std::string message = message_of<errors::ResourceFailedToLoad>([&] { load("b.txt"); });
    // The failure is a ResourceFailedToLoad that begins with the resource and quotes its inner
    // reason, so the root file's path appears with its quotes escaped.
    EXPECT_EQ(message.rfind("resource ", 0), 0u) << message;
    EXPECT_NE(message.find("(\"no loadable resource image (file or e.t.c) found: the root file \\\"" + here() +
                           "default.root\\\" does not exist\")"),
              std::string::npos)
        << message;
    // With Res::TRY a load that fails returns nothing instead of throwing.
    EXPECT_FALSE(load("b.txt", Res::TRY)) << "a load that may find nothing says nothing";
}

// A root file that names no source leaves nothing to load from: the failure
// names that file, not only the want of sources.
TEST_F(ResRootTest, ARootFileWithoutSourcesIsNamedWhenALoadFails)
{
    // Root texts that name no source: an empty text, a comment only, or a register only.
    struct Case {
        const char* label;
        const char* root;
    } cases[] = {{"empty", ""}, {"only a comment", "// nothing yet\r\n"}, {"only a register", "REGISTER reg.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restarts for each case so that this case's default.root is the one read.
        stop();
        start({{"default.root", c.root}, {"a.txt", "x"}});
        EXPECT_TRUE(sources().empty());
        const std::string message = message_of<errors::ResourceFailedToLoad>([&] { load("a.txt"); });
        EXPECT_NE(message.find("no resource sources registered: the root file "), std::string::npos) << message;
        EXPECT_NE(message.find(here() + "default.root"), std::string::npos) << message;
        EXPECT_NE(message.find(" names none"), std::string::npos) << message;
        EXPECT_FALSE(load("a.txt", Res::TRY));
    }
    // Sources added afterwards are used as ever.
    res->add_source(SharedPtr<ResSource>(new FileResSource(here(), false, false, std::string())));
    // A source added by hand after start makes the same load succeed.
    EXPECT_TRUE(load("a.txt"));
}

// A damaged path in the root file leaves every file missing: the failure
// names the root file and the folder that is not there, not only the file
// that was asked for.
TEST_F(ResRootTest, ALoadThatFindsNothingNamesTheRootsMissingFolder)
{
    start({{"default.root", "SOURCE FILE \"\" LOCALIZED\r\nSOURCE FILE \"bakeX/\"\r\nSOURCE FILE \"gone/\"\r\n"},
           {"a.txt", "x"}, {"baked/b.txt", "y"}});
    EXPECT_TRUE(load("a.txt")) << "found in a source that is there";
    const std::string message = message_of<errors::ResourceFailedToLoad>([&] { load("b.txt"); });
    // Quoted once more inside the failure's message.
    EXPECT_NE(message.find("(\"no loadable resource image (file or e.t.c) found: the root file \\\"" + here() +
                           "default.root\\\" names the folder \\\"" + here() + "bakex/\\\", which does not exist\")"),
              std::string::npos)
        << message;
    EXPECT_FALSE(load("b.txt", Res::TRY)) << "a load that may find nothing says nothing";

    // With every folder there, nothing is said of the root.
    stop();
    // With every named folder present, the failure carries no clause about the root.
    start({{"default.root", "SOURCE FILE \"\" LOCALIZED\r\nSOURCE FILE \"baked/\"\r\n"}, {"baked/b.txt", "y"}});
    EXPECT_TRUE(load("b.txt"));
    const std::string plain = message_of<errors::ResourceFailedToLoad>([&] { load("c.txt"); });
    EXPECT_NE(plain.find("(\"no loadable resource image (file or e.t.c) found\")"), std::string::npos) << plain;
}

TEST_F(ResRootTest, SourcesWithTheirOptions)
{
    // The absolute folder appears as FilePath renders it, while relative folders are joined to the
    // working folder and given a trailing slash, as the list below shows.
    const std::string absolute = folder / "Third/";
    start({{"default.root", "// The sources.\r\n"
                            "SOURCE FILE first READ_ONLY\r\n"
                            "SOURCE FILE \"second/\" LOCALIZED CONDITION mac CONDITION \"!ios\" READ_ONLY\r\n"
                            "SOURCE FILE \"" + absolute + "\"\r\n"
                            "SOURCE FILE \"\" LOCALIZED\r\n"},
           {"first/a.txt", "first"}, {"Third/b.txt", "third"}});
    // Options may come in any order. With two CONDITION operands only the last one, !ios, is kept.
    // Sources are listed in the order of the root, and a.txt loads from first/ while b.txt loads
    // from the absolute Third/.
    EXPECT_EQ(sources(), (std::vector<SourceView>{{here() + "first/", true, false, ""},
                                                  {here() + "second/", true, true, "!ios"},
                                                  {FilePath(absolute).str(), false, false, ""},
                                                  {here(), false, true, ""}}));
    EXPECT_EQ(text_of(load("a.txt"))->text, "first");
    EXPECT_EQ(text_of(load("b.txt"))->text, "third");
}

TEST_F(ResRootTest, BrokenRootFilesFail)
{
    start();
    struct Case {
        const char* text;
        const char* error;
        std::size_t sources;
    };
    // Each case gives the start of the syntax message and how many sources were added before the
    // error. A source whose operands were read before an unknown word stays, as "a/" does before
    // LOCALISED and both sources do before MANAGE. A source cut off by the end of the text adds
    // nothing.
    const Case cases[] = {
        {"SOURCE DIR x", "DIR unknown source type", 0},
        {"SOURCE FILE \"a/\" LOCALISED", "LOCALISED unknown operand.", 1},
        {"SOURCE FILE \"a/\" SOURCE FILE b MANAGE", "MANAGE unknown operand.", 2},
        {"SOURCE FILE", "unexcepted end of file reached", 0},
        {"SOURCE FILE \"a/\" CONDITION", "unexcepted end of file reached", 0},
        {"REGISTER", "unexcepted end of file reached", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = root_error(c.text);
        EXPECT_EQ(message.rfind("syntax error \"" + std::string(c.error) + "\"", 0), 0u) << message;
        EXPECT_EQ(sources().size(), c.sources) << "sources read before the error stay";
        // Going back to default.root after each case makes the next case's other.root a new root,
        // so that it is read and fails again.
        EXPECT_NO_THROW(res->set_root(here() + "other.root")) << "the same root again does nothing";
        res->set_root(here() + "default.root");
    }
}

TEST_F(ResRootTest, TheSameRootTwiceDoesNothing)
{
    // default.root is rewritten after start, yet setting the same path again keeps the sources of
    // the first reading. A path that differs only in case counts as another root and reads the new
    // text.
    start({{"default.root", "SOURCE FILE \"a/\""}});
    folder.put("default.root", "SOURCE FILE \"b/\"");
    res->set_root(here() + "default.root");
    EXPECT_EQ(sources(), (std::vector<SourceView>{{here() + "a/", false, false, ""}}));
    res->set_root(here() + "Default.root");
    EXPECT_EQ(sources(), (std::vector<SourceView>{{here() + "b/", false, false, ""}}))
        << "another text is another root";
}

TEST_F(ResRootTest, RegisterFiles)
{
    // Only two entries should come from this text. a.txt and A.TXT under "int" are one name, and
    // b.txt comes under the text type. The RES before any TYPE, the trailing junk and the stray
    // word add nothing.
    const std::string register_text = "RES \"early.txt\" 0 junk\r\n"
                                      "TYPE \"int\"\r\nRES a.txt 0\r\nRES \"A.TXT\" 0\r\nother\r\n\r\n"
                                      "TYPE " + k_text_type + "\r\nRES \"b.txt\" 1\r\n";
    struct Case {
        const char* label;
        std::string root;
        bool found;
        const char* name;
        bool managed;
    };
    // sub.txt exists only under data/, and register_file() reports it as data/sub.txt. A REGISTER
    // before any SOURCE is recorded with its MANAGE but is not found. With two REGISTER lines the
    // last one, and its lack of MANAGE, decides.
    const Case cases[] = {
        {"beside the root", "SOURCE FILE \"\" REGISTER reg.txt", true, "reg.txt", false},
        {"under a prefix", "SOURCE FILE \"\" REGISTER sub.txt MANAGE", true, "data/sub.txt", true},
        {"before any source", "REGISTER reg.txt MANAGE SOURCE FILE \"\"", false, "reg.txt", true},
        {"missing", "SOURCE FILE \"\" REGISTER none.txt", false, "none.txt", false},
        {"the last one decides", "SOURCE FILE \"\" REGISTER sub.txt MANAGE REGISTER reg.txt", true, "reg.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stop();
        start({{"default.root", c.root}, {"reg.txt", register_text}, {"data/sub.txt", register_text}});
        EXPECT_EQ(res->register_file(), c.name);
        EXPECT_EQ(res->managed(), c.managed);
        // When no register is read, nothing is logged either.
        if (!c.found) {
            EXPECT_EQ(res->register_size(), 0);
            EXPECT_EQ(take_log(), Lines());
            continue;
        }
        EXPECT_EQ(res->register_size(), 2) << "one entry per type and name";
        EXPECT_EQ(res->count_unloaded(res_type_filter(type_of<int>())), 1);
        EXPECT_EQ(res->count_unloaded(res_type_filter(text_type())), 1);
        const Lines lines = take_log();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "New register file: \"" + std::string(c.name) + "\", files total: 3");
    }
}

TEST_F(ResRootTest, AManagedRegisterIsRewrittenAtShutdown)
{
    // The register already lists old.txt. Loading a.txt also brings in sub/c.txt, which the
    // rewritten register lists too, and b.txt is found under data/.
    start({{"default.root", "SOURCE FILE \"\" REGISTER reg.txt MANAGE"},
           {"reg.txt", "TYPE " + k_text_type + " RES old.txt 0"}, {"a.txt", "uses sub/c.txt"}, {"data/b.txt", "b"},
           {"sub/c.txt", "c"}});
    load("a.txt");
    load("b.txt");
    // a.txt, loaded a second time, is still written only once.
    load("a.txt");
    stop();
    // At stop the managed register is rewritten with its names sorted and old.txt kept. b.txt is
    // listed by the path where it was found, and the temporary file is gone afterwards.
    EXPECT_EQ(read_all(folder / "reg.txt"), "TYPE " + k_text_type + "\r\n"
                                             "RES \"a.txt\" 0\r\n"
                                             "RES \"data/b.txt\" 0\r\n"
                                             "RES \"old.txt\" 0\r\n"
                                             "RES \"sub/c.txt\" 0\r\n"
                                             "\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "reg.txt.tmp"));

    start();
    // A resource inserted by hand is not counted in the register: the size stays at the four
    // entries read from the file.
    res->insert(ResDesc(type_of<int>(), ResID("made", 0)), ResRecord::from_resource(nullptr));
    EXPECT_EQ(res->register_size(), 4) << "what the file lists reads back";
    SharedPtr<TextLoader> second(new TextLoader);
    // A second loader lets int resources load from text files, so n.txt loads as an int and the
    // register gains a TYPE "int" group. The next start then reads five entries.
    res->add_loader(second, type_of<int>());
    folder.put("n.txt", "n");
    ResDesc other(type_of<int>(), ResID("n.txt", 0));
    res->load(other, 0);
    stop();
    const std::string text = read_all(folder / "reg.txt");
    EXPECT_NE(text.find("TYPE \"int\"\r\nRES \"n.txt\" 0\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RES \"sub/c.txt\" 0\r\n\r\n"), std::string::npos) << text;
    start();
    EXPECT_EQ(res->register_size(), 5);
}

TEST_F(ResRootTest, AnUnmanagedRegisterIsLeftAlone)
{
    const std::string register_text = "TYPE " + k_text_type + " RES old.txt 0";
    start({{"default.root", "SOURCE FILE \"\" REGISTER reg.txt"}, {"reg.txt", register_text}, {"a.txt", "a"}});
    load("a.txt");
    EXPECT_EQ(res->register_size(), 1);
    stop();
    // An unmanaged register is left byte for byte as it was, even though a.txt was loaded.
    EXPECT_EQ(read_all(folder / "reg.txt"), register_text);
}

TEST_F(ResRootTest, RegisterWritingFailuresAreLoggedAndLeaveTheOldFile)
{
    const std::string register_text = "TYPE " + k_text_type + " RES old.txt 0";
    // The register file sits inside the test folder but is named by an absolute path, and the
    // service refuses to write it.
    const std::string outside = folder / "outside.reg";
    // Each case breaks writing in one way. arrange runs after start, and log holds the expected
    // beginnings of the lines logged at stop.
    struct Case {
        const char* label;
        std::string root;
        std::function<void()> arrange;
        std::vector<std::string> log;
    };
    // A folder named reg.txt.tmp blocks the temporary file, so writing fails and the old reg.txt
    // must survive.
    const Case cases[] = {
        {"the temporary file cannot be made", "SOURCE FILE \"\" REGISTER reg.txt MANAGE",
         [this] { folder.make_folder("reg.txt.tmp"); },
         {"Register file \"reg.txt\" not written: failed to open file"}},
        {"no register file", "SOURCE FILE \"\" REGISTER none.txt MANAGE", [] {},
         {"Register file \"none.txt\" not written: no writable file found."}},
        {"read-only source", "SOURCE FILE \"\" READ_ONLY REGISTER reg.txt MANAGE", [] {},
         {"Register file \"reg.txt\" not written: no writable file found."}},
        {"a name outside the folders", "SOURCE FILE \"\" REGISTER \"" + outside + "\" MANAGE", [] {},
         {"Refused to write outside the resource folders: " + quoted(FilePath(outside).str()),
          "Register file " + quoted(FilePath(outside).str()) + " not written: no writable file found."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stop();
        // Removed before each start so that the folder made by the first case does not block the
        // cases after it.
        std::filesystem::remove_all(folder / "reg.txt.tmp");
        start({{"default.root", c.root}, {"reg.txt", register_text}, {"outside.reg", register_text}, {"a.txt", "a"}});
        c.arrange();
        load("a.txt");
        // Drops the lines logged by start and load, leaving only those logged at stop.
        take_log();
        stop();
        EXPECT_EQ(read_all(folder / "reg.txt"), register_text);
        EXPECT_EQ(read_all(outside), register_text);
        // A failed write creates no file for a register that did not exist.
        EXPECT_FALSE(std::filesystem::exists(folder / "none.txt"));
        const Lines lines = take_log();
        ASSERT_EQ(lines.size(), c.log.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.log[i], 0), 0u) << lines[i];
    }
}

} // namespace
} // namespace testing
} // namespace vek
