/*
 * Tests SkinDocument, the document read from skin text or its binary form, and how the skin
 * service loads and attaches such documents. Helpers at the top parse text, round-trip a document
 * through the binary form in a MemBuffer, and reduce it to a one-line summary that the checks
 * compare. The later tests use SkinServiceFixture. It writes files into a temporary working
 * folder, starts Mainframe with the resource and skin services, and shuts them down again.
 * Documents are then attached by name, and order, macros, caching, search paths, failures and
 * shutdown are checked through the captured skin log and the resource records.
 */
#include "skintest.h"

#include "skin/dictionary.h"
#include "skin/skin.h"
#include "skin/skindocument.h"

#include "res/res.h"

#include "mainframe/mainframe.h"

#include "base/filebuffer.h"
#include "base/ptrio.h"

#include "../base/logcapture.h"
#include "../base/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::describe;
using testing::structure_message;
using testing::syntax_message;

// Parses the whole text at once; parse errors leave as exceptions for the tests to catch.
SharedPtr<SkinDocument> read_document(const std::string& text)
{
    SharedPtr<SkinDocument> document(new SkinDocument);
    StringTStream stream(text.c_str());
    document->read_text(stream);
    return document;
}

// write_binary fills a read-write MemBuffer, and the bytes are copied into a string that outlives
// it.
std::string skindocument_to_binary(const SkinDocument& document)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    document.write_binary(stream);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Reads through read_image with the "sdb" extension. A false return records a test failure but
// still returns the document; structure errors leave as exceptions.
SharedPtr<SkinDocument> skindocument_from_binary(const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    SharedPtr<SkinDocument> document(new SkinDocument);
    if (!document->read_image(buffer, "sdb"))
        ADD_FAILURE() << "sdb not read";
    return document;
}

// Uses, defines and nodes of a document in one line.
std::string summary(const SkinDocument& document)
{
    // Each part ends in "; ", so empty lists add nothing. A document without a root reads "(no
    // root)", unlike an empty root, which describe turns into "".
    std::string text;
    for (const ResHandle<SkinDocument>& handle : document.uses())
        text += "uses " + handle.id().m_name.str() + "; ";
    for (const SkinDocument::Define& define : document.defines())
        text += std::string("define ") + define.name.c_str() + "=" + define.value + "; ";
    text += document.root() ? describe(*document.root()) : std::string("(no root)");
    return text;
}

TEST(SkinDocument, ReadsTheTextForm)
{
    struct Case {
        const char* text;
        const char* summary;
    };
    // The checks cover these points. Paths in #uses are lowercased and their backslashes become
    // slashes. Both comment styles are skipped. *.z stays an unresolved variable in the tree. Even
    // empty text gives a root.
    const Case cases[] = {
        {"# uses a.sdt # define w 10 x 1", "uses a.sdt; define w=10; {x =\"1\";}"},
        {"#uses \"Dir\\\\Sub\\\\A.SDT\" #define title \"Two words\"",
         "uses dir/sub/a.sdt; define title=Two words; "},
        {"// a comment\n#uses a.sdt /* and */ #uses b.sdb x { y *.z }",
         "uses a.sdt; uses b.sdb; {x {y =*.z;};}"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SharedPtr<SkinDocument> document = read_document(c.text);
        ASSERT_TRUE(document->root());
        EXPECT_EQ(summary(*document), c.summary);
    }
}

TEST(SkinDocument, TextFormErrors)
{
    // An unknown directive gets its own exception rather than a syntax error.
    EXPECT_EQ(testing::message_of<errors::UnknownDirective>([] { read_document("# include x.sdt"); }),
              "directive \"include\" is unknown");
    struct Case {
        const char* text;
        const char* message;
    };
    // A closing brace with no opening one is rejected, and so is a directive after any node. A
    // directive missing its argument runs into the end of the text.
    const Case cases[] = {
        {"x 1 } y 2", "unexpected data"},
        {"}", "unexpected data"},
        {"x 1 # define w 10", "unexpected directive"},
        {"# define w", "unexcepted end of file reached"},
        {"# uses", "unexcepted end of file reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(syntax_message([&] { read_document(c.text); }), c.message);
    }
}

TEST(SkinDocument, BinaryForm)
{
    // The first text holds every part the binary form must keep: uses, defines (one of them
    // empty), a condition, a mark, a function, a base and a valueless node. The second is empty.
    const char* texts[] = {
        "# uses a.sdt # uses \"dir/b.sdt\" # define w 10 # define h \"\" x (mac) 1 y <m> =cat(a #w) : .x { z }",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const SharedPtr<SkinDocument> document = read_document(text);
        const std::string bytes = skindocument_to_binary(*document);
        EXPECT_EQ(summary(*skindocument_from_binary(bytes)), summary(*document));
        // Every prefix cut short, from no bytes up to one short of the whole, must throw
        // errors::Structure rather than read as a smaller document.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_THROW(skindocument_from_binary(bytes.substr(0, length)), errors::Structure);
        }
        std::string other = bytes;
        // Setting the first byte to 1 is reported as an unsupported version.
        other[0] = 1;
        EXPECT_EQ(structure_message([&] { skindocument_from_binary(other); }), "unsupported version");
    }
    // A document without nodes reads, and has none.
    const SkinDocument empty;
    EXPECT_EQ(summary(*skindocument_from_binary(skindocument_to_binary(empty))), "(no root)");
}

TEST(SkinDocument, HasNoTextWriter)
{
    // Captures the error log to catch what write_text reports.
    testing::LogCapture errors("error");
    const SharedPtr<SkinDocument> document = read_document("# define w 10 x(mac) 1");
    StringTStream out;
    // write_text writes nothing and logs the error checked below.
    document->write_text(out);
    EXPECT_EQ(out.str(), "");
    ASSERT_FALSE(errors.lines().empty());
    EXPECT_EQ(errors.lines()[0], "Unimplemented code reached.");
}

TEST(SkinDocument, ReadsImagesByExtension)
{
    MemBuffer text(Buffer::READ, "x 1", 3);
    SkinDocument document;
    // Only "sdt", in lower case, is read as text. "SDT", "txt" and "" return false and leave the
    // document without a root.
    EXPECT_TRUE(document.read_image(text, "sdt"));
    EXPECT_EQ(summary(document), "{x =\"1\";}");
    for (const char* extension : {"SDT", "txt", ""}) {
        MemBuffer buffer(Buffer::READ, "x 1", 3);
        SkinDocument other;
        EXPECT_FALSE(other.read_image(buffer, extension)) << extension;
        EXPECT_EQ(summary(other), "(no root)");
    }
}

// A Mainframe with the resource and skin services started in a fresh working
// folder that the test lays out, and the "skin" log captured.
class SkinServiceFixture : public ::testing::Test {
protected:
    // The body runs after all members are built, so the temporary folder is entered once the
    // working-directory guard exists. The relative names used by start then land in that folder.
    SkinServiceFixture() { EXPECT_EQ(::chdir(m_folder.path().c_str()), 0); }
    // stop() runs before the members are destroyed, so the services go down while the folder still
    // exists.
    ~SkinServiceFixture() override { stop(); }

    // Files go in before the services start. The resource service must be up before
    // init_skin_service, which otherwise throws MasterServiceNotInited.
    void start(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [name, text] : files)
            m_folder.put(name, text);
        testing::ConfigGuard::desktop();
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
        m_skin = Skin::instance();
        ASSERT_NE(m_skin, nullptr);
    }

    // Guarded by Mainframe::instance(): after an explicit stop(), the destructor's call only
    // clears m_skin. Services go down in the reverse of their start order.
    void stop()
    {
        if (Mainframe::instance()) {
            shutdown_skin_service();
            shutdown_res_service();
            Mainframe::destroy();
        }
        m_skin = nullptr;
    }

    void attach(const char* name) { m_skin->attach(ResHandle<SkinDocument>(ResID(name, 0))); }

    // rfind from position 0 matches only at the start, so this keeps the log lines beginning with
    // "Attached (", in the order they were logged.
    std::vector<std::string> attached_lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_log.lines())
            if (line.rfind("Attached (", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Counts the resource service's records of one type, to see what is still loaded.
    int records_of(const Type& type)
    {
        int count = 0;
        Res::instance()->for_each_record(type, [&](const ResDesc&, ResRecord*) { ++count; });
        return count;
    }

    // Members are built in this order and destroyed in reverse. The working-directory guard comes
    // first and goes last, and the log capture exists before any test starts the services.
    testing::WorkingDirGuard m_working_dir;
    testing::ConfigGuard m_config;
    testing::TempDir m_folder;
    testing::LogCapture m_log{"skin"};
    Skin* m_skin = nullptr;
};

TEST_F(SkinServiceFixture, StartsAfterTheResourceService)
{
    start({});
    // The prefix comes after the ones before it.
    const Res::PathList& paths = Res::instance()->paths();
    // The skin service appends data/skin/ after the entries already there.
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.end()),
              (std::vector<std::string>{"", "data/", "data/skin/"}));
    EXPECT_TRUE(m_skin->is_constant_function("cat"));
    stop();

    // A Mainframe without the resource service is not enough. The skin service names res as the
    // missing master and leaves no instance.
    Mainframe::create();
    EXPECT_EQ(testing::message_of<errors::MasterServiceNotInited>([] { init_skin_service(); }),
              "master service \"res\" not inited for initialization of service \"skin\"");
    EXPECT_EQ(Skin::instance(), nullptr);
    Mainframe::destroy();
}

TEST_F(SkinServiceFixture, AttachesOnceUsedDocumentsFirst)
{
    // a uses b, and b's nodes read a's macro: x reads *.y, y reads #from_a, so x comes out as 1.
    start({{"a.sdt", "#uses b.sdt #define from_a 1 x *.y"},
           {"b.sdt", "#define from_b 2 y #from_a z #from_b"},
           {"c.sdt", "#uses b.sdt w 3"}});
    attach("a.sdt");
    // The second attach of a.sdt logs nothing, and c.sdt adds only itself because b.sdt is already
    // attached.
    attach("a.sdt");
    attach("c.sdt");
    EXPECT_EQ(attached_lines(),
              (std::vector<std::string>{"Attached (\"b.sdt\").", "Attached (\"a.sdt\").", "Attached (\"c.sdt\")."}));
    EXPECT_EQ(m_skin->attached().size(), 3u);
    EXPECT_EQ(m_skin->get_string("x"), "1");
    EXPECT_EQ(m_skin->get_string("z"), "2");
    EXPECT_EQ(m_skin->get_string("w"), "3");
    EXPECT_TRUE(m_skin->is_attached(ResHandle<SkinDocument>(ResID("b.sdt", 0))));
}

// Handles the resource service's report of a dependency cycle: the
// documents then load without their dependencies loaded first.
struct LoadCycles : SimpleExceptionInterceptor<errors::CircularResourceDependency> {
    int handle(const errors::CircularResourceDependency&) override { return 2; }
};

TEST_F(SkinServiceFixture, DocumentsThatUseEachOther)
{
    start({{"a.sdt", "#uses b.sdt x 1"}, {"b.sdt", "#uses a.sdt y 2"}});
    // The resource service refuses the cycle.
    EXPECT_THROW(attach("a.sdt"), errors::ResourceFailedToLoad);
    EXPECT_TRUE(m_skin->attached().empty());
    // Let through, each is attached once: the entry is made before the
    // documents it uses are attached.
    LoadCycles cycles;
    attach("a.sdt");
    // b.sdt first, then a.sdt, each once, although each names the other in #uses.
    EXPECT_EQ(attached_lines(), (std::vector<std::string>{"Attached (\"b.sdt\").", "Attached (\"a.sdt\")."}));
    EXPECT_EQ(m_skin->get_string("x"), "1");
    EXPECT_EQ(m_skin->get_string("y"), "2");
}

TEST_F(SkinServiceFixture, MacrosOfUsedDocumentsComeFirst)
{
    // b's define of m runs first, so a's #define m is the duplicate. The attach stops with that
    // error, and m keeps b's value.
    start({{"a.sdt", "#uses b.sdt #define m a"}, {"b.sdt", "#define m b"}});
    EXPECT_EQ(testing::message_of<errors::MacroAlreadyDefined>([&] { attach("a.sdt"); }),
              "macro \"m\" already defined");
    EXPECT_EQ(m_skin->get_macro("m"), "b");
}

TEST_F(SkinServiceFixture, FindsDocumentsInTheirForms)
{
    SkinDocument binary;
    {
        // A binary image of a one-node document is written before the service starts, twice under
        // data/skin/b. only.sdb has no text form beside it, while other.sdb is shadowed by a text
        // b/other.sdt at the top of the folder.
        const SharedPtr<SkinDocument> source = read_document("from binary");
        MemBuffer buffer(Buffer::READ | Buffer::WRITE);
        BStream stream(&buffer);
        source->write_binary(stream);
        m_folder.put("data/skin/b/only.sdb", std::string(buffer.data(), static_cast<std::size_t>(buffer.size())));
        m_folder.put("data/skin/b/other.sdb", std::string(buffer.data(), static_cast<std::size_t>(buffer.size())));
    }
    start({{"data/skin/win/window.sdt", "from text"}, {"plain.txt", "x 1"}, {"b/other.sdt", "from text"}});
    struct Case {
        const char* asked;
        const char* kept; // the record's name, "" when nothing loads
        const char* nodes;
    };
    // The search runs through "", data/ and data/skin/. So b/other.sdt is found as text at the
    // top, before the binary file under data/skin/b.
    const Case cases[] = {
        {"win/window.sdt", "data/skin/win/window.sdt", "{from =\"text\";}"},
        // Missing as text: the binary form, kept under the text name.
        {"b/only.sdt", "data/skin/b/only.sdt", "{from =\"binary\";}"},
        {"b/other.sdt", "b/other.sdt", "{from =\"text\";}"},
        // Never the other way round.
        {"b/missing.sdb", "", ""},
        // Another extension: a document without nodes.
        {"plain.txt", "plain.txt", "(no root)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ResDesc desc(type_of<SkinDocument>(), ResID(c.asked, 0));
        SharedPtr<ResRecord> record;
        // An empty kept marks a case that must fail to load.
        if (!*c.kept) {
            EXPECT_THROW(Res::instance()->load(desc, Res::FOUND_NAME), errors::ResourceFailedToLoad);
            continue;
        }
        // With FOUND_NAME, the load writes the name it found back into desc, which the next check
        // compares.
        record = Res::instance()->load(desc, Res::FOUND_NAME);
        ASSERT_TRUE(record);
        EXPECT_EQ(desc.m_id.m_name.str(), c.kept);
        const auto* document = dynamic_cast<const SkinDocument*>(record->m_resource.get());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(summary(*document), c.nodes);
    }
    // Attaching a document without nodes merges nothing.
    attach("plain.txt");
    EXPECT_TRUE(m_skin->root()->children().empty());
}

TEST_F(SkinServiceFixture, AttachingRefreshesTheCache)
{
    // x inherits b from a until direct.sdt gives x a b of its own; variant.sdt adds an a with
    // condition mac.
    start({{"base.sdt", "a { b 1 c 2 } x : .a { }"},
           {"direct.sdt", "x { b 3 }"},
           {"variant.sdt", "a(mac) { c 4 }"}});
    attach("base.sdt");
    EXPECT_EQ(m_skin->find_node("x.b", false), m_skin->root()->child("a")->child("b"));
    SkinNode* old_c = m_skin->find_node("a.c", false);
    ASSERT_NE(old_c, nullptr);
    attach("direct.sdt");
    // The cached inherited answer for x.b gives way to x's own b as soon as direct.sdt is
    // attached.
    EXPECT_EQ(m_skin->find_node("x.b", false), m_skin->root()->child("x")->child("b"));
    EXPECT_EQ(m_skin->get_string("x.b"), "3");
    // The variant outranks the node a lookup found, which goes.
    attach("variant.sdt");
    EXPECT_EQ(m_skin->root()->child("a")->condition(), StrCache("mac"));
    EXPECT_EQ(m_skin->find_node("a.c", false), m_skin->root()->child("a")->child("c"));
    EXPECT_EQ(m_skin->get_string("a.c"), "4");
    // b existed only in the first a, so nothing answers for a.b once the variant has replaced it.
    EXPECT_EQ(m_skin->find_node("a.b", false), nullptr);
}

TEST_F(SkinServiceFixture, LoadFailuresReachTheCaller)
{
    start({{"bad.sdt", "x 1 }"}});
    // A syntax error in the file and a missing file both come out of attach as
    // ResourceFailedToLoad, and neither leaves an entry in attached().
    EXPECT_THROW(attach("bad.sdt"), errors::ResourceFailedToLoad);
    EXPECT_THROW(attach("none.sdt"), errors::ResourceFailedToLoad);
    EXPECT_TRUE(m_skin->attached().empty());
    // Under HandleAll the failure is absorbed: attach returns, and still nothing is attached.
    testing::HandleAll handler;
    attach("none.sdt");
    EXPECT_TRUE(m_skin->attached().empty());
}

TEST_F(SkinServiceFixture, DeferredAttach)
{
    start({{"q.sdt", "q 1"}});
    SkinInitQueue queue;
    // skin_attach_deferred gives a task that attaches the document when the queue runs it.
    queue.add(SkinInitSlot::window, skin_attach_deferred("q.sdt"));
    queue.run();
    EXPECT_EQ(m_skin->get_string("q"), "1");
}

TEST_F(SkinServiceFixture, ShutdownDropsDocumentsAndDictionaries)
{
    start({{"a.sdt", "x 1"},
           {"loose.sdt", "y 2"},
           {"words.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><dictionary><ui><ok>OK</ok></ui></dictionary>"}});
    attach("a.sdt");
    // loose.sdt is loaded but not attached, yet it counts as a SkinDocument record alongside
    // a.sdt.
    ResDesc loose(type_of<SkinDocument>(), ResID("loose.sdt", 0));
    ASSERT_TRUE(Res::instance()->load(loose, 0));
    ResDesc words(type_of<Dictionary>(), ResID("words.xml", 0));
    const SharedPtr<ResRecord> dictionary = Res::instance()->load(words, 0);
    ASSERT_TRUE(dictionary);
    EXPECT_NE(dynamic_cast<Dictionary*>(dictionary->m_resource.get()), nullptr);
    EXPECT_EQ(records_of(type_of<SkinDocument>()), 2);
    EXPECT_EQ(records_of(type_of<Dictionary>()), 1);

    // shutdown() drops every SkinDocument and Dictionary record from the resource service.
    m_skin->shutdown();
    EXPECT_EQ(records_of(type_of<SkinDocument>()), 0);
    EXPECT_EQ(records_of(type_of<Dictionary>()), 0);
    // The tree stays until the service goes.
    EXPECT_EQ(m_skin->get_string("x"), "1");
}

TEST_F(SkinServiceFixture, StoringLeavesTheFileAlone)
{
    start({{"kept.sdt", "x 1 // as written"}});
    const std::string path = m_folder / "kept.sdt";
    // Both times are set to a fixed past value, so any rewrite of the file would show in st_mtime.
    utimbuf times{};
    times.actime = 1000000000;
    times.modtime = 1000000000;
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    ResHandle<SkinDocument> handle(ResID("kept.sdt", 0));
    ASSERT_NE(handle.get(), nullptr);
    // store() refuses this text document with ResourceUnstorable. The file keeps its bytes,
    // comment included, and its modification time.
    EXPECT_THROW(handle.store(), errors::ResourceUnstorable);
    EXPECT_EQ(testing::read_all(path), "x 1 // as written");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000);
}

} // namespace
} // namespace vek
