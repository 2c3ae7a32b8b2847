/*
 * Checks Res, the resource manager, through ResFixture, whose start lays out files and starts the
 * service, while take_log hands over the log lines gathered so far. Loads go through sources that
 * find files and loaders that build TextResource records, each logged as one line and indented two
 * spaces per dependency level. Failures are wrapped in ResourceFailedToLoad with the inner message
 * quoted, and TRY turns mere absence into a null result. Further tests cover cycles and the stacks
 * a failure must restore, the search-path list, write confinement, drop, reload and store, and the
 * register with preload, which has to survive whatever its progress callback does to the manager.
 * The last test ties the service to the Mainframe.
 */
#include "res/res.h"

#include "res/fileressource.h"
#include "res/reshandle.h"

#include "base/files.h"
#include "base/stringtstream.h"

#include "../base/errorcapture.h"
#include "resfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Builds the description as the log shows it: type name, quoted name and number.
std::string desc_text(const std::string& name, int number = 0)
{
    return k_text_type + " " + quoted(name) + " " + std::to_string(number);
}

// Builds the outer failure message, with the inner message quoted inside parentheses.
std::string failed_to_load(const std::string& name, const std::string& inner)
{
    return "resource " + desc_text(name) + " failed to load (" + quoted(inner) + ")";
}

struct ErrorCase {
    const char* label;
    // Changes the manager or the loader before the load of its case.
    std::function<void(Res&, TextLoader&)> arrange;
    int flags;
    // The inner message for a full load; "" when the load is absent.
    std::string inner;
};

using ResTest = ResFixture;

TEST_F(ResTest, RequestsWithoutTypeOrNameGiveNullAndNoLog)
{
    // An empty type or an empty ResID gives null without logging anything.
    start({{"a.txt", "x"}});
    for (ResDesc desc : {ResDesc(Type(), ResID("a.txt", 0)), ResDesc(text_type(), ResID())}) {
        EXPECT_FALSE(res->load(desc, 0));
    }
    EXPECT_EQ(take_log(), Lines());
}

TEST_F(ResTest, AKeptRecordIsFoundAgainWithoutLogOrFiles)
{
    start({{"a.txt", "x"}});
    const SharedPtr<ResRecord> first = load("a.txt");
    ASSERT_TRUE(first);
    EXPECT_EQ(take_log(), Lines{"Loading (" + desc_text("a.txt") + ")... OK."});
    std::filesystem::remove(folder / "a.txt");
    // The kept record is returned again even though its file is gone.
    EXPECT_EQ(load("a.txt"), first);
    EXPECT_EQ(first->m_use_count, 0);
    EXPECT_EQ(take_log(), Lines());
    // The loader was asked only once, so the second load never reached it.
    EXPECT_EQ(loader->asked.size(), 1u);
}

TEST_F(ResTest, FailuresReachTheCallerAsFailedToLoad)
{
    // Sources are collected first and removed afterwards, so the manager is not changed while
    // for_each_source walks it.
    const auto remove_sources = [](Res& r, TextLoader&) {
        std::vector<ResSource*> sources;
        r.for_each_source([&sources](ResSource* s) { sources.push_back(s); });
        for (ResSource* source : sources)
            r.remove_source(source);
    };
    // The working folder has no root file.
    const std::string not_found = "no loadable resource image (file or e.t.c) found: the root file " +
                                  quoted(api::current_dir().str() + "default.root") + " does not exist";
    // Without TRY each failure throws with its inner message; with TRY, missing sources, loaders
    // or files give null and the log line "absent", but a loader that fails still throws.
    const ErrorCase cases[] = {
        {"no sources", remove_sources, 0, "no resource sources registered"},
        {"no sources, try", remove_sources, Res::TRY, ""},
        {"no loaders", [](Res& r, TextLoader& l) { r.remove_loader(&l); }, 0,
         "no suitable resource loaders registered for " + k_text_type},
        {"no loaders, try", [](Res& r, TextLoader& l) { r.remove_loader(&l); }, Res::TRY, ""},
        {"no file", [](Res&, TextLoader&) {}, 0, not_found},
        {"no file, try", [](Res&, TextLoader&) {}, Res::TRY, ""},
        {"loader finds nothing", [](Res&, TextLoader& l) { l.find_nothing = true; }, 0, not_found},
        {"loader fails", [](Res&, TextLoader& l) { l.fail = true; }, 0, "loader trouble"},
        {"loader fails, try", [](Res&, TextLoader& l) { l.fail = true; }, Res::TRY, "loader trouble"},
    };
    start({{"here.txt", "x"}});
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh manager and loader for every case, so one case's arrangement does not carry
        // over.
        stop();
        start();
        c.arrange(*res, *loader);
        take_log();
        // Labels starting with "no file" ask for a name that was never laid out.
        const std::string name = std::string(c.label).rfind("no file", 0) == 0 ? "missing.txt" : "here.txt";
        ResDesc desc = text_desc(name);
        if (c.inner.empty()) {
            EXPECT_FALSE(res->load(desc, c.flags));
            EXPECT_EQ(take_log(), Lines{"Trying to load (" + desc_text(name) + ")... absent."});
            continue;
        }
        EXPECT_EQ(message_of<errors::ResourceFailedToLoad>([&] { res->load(desc, c.flags); }),
                  failed_to_load(name, c.inner));
        const char* start_text = (c.flags & Res::TRY) ? "Trying to load (" : "Loading (";
        EXPECT_EQ(take_log(), Lines{start_text + desc_text(name) + ")... failed (" + c.inner + ")."});
        // A failed load keeps no record.
        EXPECT_FALSE(res->find_record(desc));
    }
}

// Under this interceptor, a missing file gives null, while a load that fails in its loader gives
// the resource it had made, but no record is kept.
TEST_F(ResTest, HandledFailuresGiveWhatTheLoadHadMade)
{
    struct Handle : SimpleExceptionInterceptor<errors::ResourceFailedToLoad> {
        int handle(const errors::ResourceFailedToLoad&) override { return 2; }
    };
    start({{"a.txt", "broken"}});
    Handle handle;
    ResDesc missing = text_desc("missing.txt");
    EXPECT_FALSE(res->load(missing, 0));
    ResDesc broken = text_desc("a.txt");
    const SharedPtr<ResRecord> record = res->load(broken, 0);
    ASSERT_TRUE(text_of(record));
    EXPECT_EQ(text_of(record)->text, "broken");
    EXPECT_FALSE(res->find_record(broken)) << "a failed load keeps nothing";
}

TEST_F(ResTest, LaterLoadersAreAskedOnlyWhenEarlierOnesFindNothing)
{
    start({{"a.txt", "x"}});
    SharedPtr<TextLoader> second(new TextLoader);
    res->add_loader(second, text_type());

    loader->find_nothing = true;
    EXPECT_TRUE(load("a.txt"));
    EXPECT_EQ(loader->asked, Lines{"a.txt"});
    // The first loader found nothing, so the second was asked too and made the record.
    EXPECT_EQ(second->asked, Lines{"a.txt"});

    loader->fail = true;
    folder.put("c.txt");
    EXPECT_THROW(load("c.txt"), errors::ResourceFailedToLoad);
    // A loader that fails ends the load; the second loader is not asked for c.txt.
    EXPECT_EQ(second->asked, Lines{"a.txt"}) << "a failing loader ends the load";
}

TEST_F(ResTest, LoadFlags)
{
    start({{"data/found.txt", "uses dep.txt"}, {"dep.txt", "x"}, {"a.txt", "uses dep.txt"}});
    int emitted = 0;
    res->loaded.connect([&emitted](const ResDesc&, const ResRecord*) { ++emitted; }, this);

    ResDesc found = text_desc("found.txt");
    // FOUND_NAME writes the name found on disk back into desc, and NO_DEPENDENCIES skips the "uses
    // dep.txt" part.
    ASSERT_TRUE(res->load(found, Res::FOUND_NAME | Res::NO_DEPENDENCIES));
    EXPECT_EQ(found.m_id.m_name.str(), "data/found.txt");
    EXPECT_FALSE(res->find_record(text_desc("dep.txt"))) << "dependencies were not to be loaded";
    ResDesc again = text_desc("found.txt");
    ASSERT_TRUE(res->load(again, Res::FOUND_NAME));
    EXPECT_EQ(again.m_id.m_name.str(), "data/found.txt") << "a kept record gives its name too";
    ResDesc plain = text_desc("found.txt");
    res->load(plain, 0);
    // Without FOUND_NAME the name stays as asked.
    EXPECT_EQ(plain.m_id.m_name.str(), "found.txt");

    ResDesc unkept = text_desc("a.txt");
    const SharedPtr<ResRecord> record = res->load(unkept, Res::NO_KEEP);
    ASSERT_TRUE(record);
    EXPECT_FALSE(res->find_record(unkept));
    EXPECT_TRUE(res->find_record(text_desc("dep.txt"))) << "its dependencies are kept";
    // Only fresh loads emit: found.txt, then dep.txt and a.txt from the unkept load; the two hits
    // on the kept record emit nothing.
    EXPECT_EQ(emitted, 3);
    res->loaded.disconnect(this);
}

TEST_F(ResTest, DependencyLoadsAreLoggedOneStepDeeper)
{
    // sub/a.txt's "b.txt" is found in its own folder as sub/b.txt, while c.txt exists only at the
    // top, so lookup falls back to the usual paths.
    start({{"sub/a.txt", "uses b.txt uses c.txt"}, {"sub/b.txt", "uses c.txt"}, {"c.txt", "x"}});
    ASSERT_TRUE(load("sub/a.txt"));
    EXPECT_EQ(take_log(), (Lines{"Loading (" + desc_text("sub/a.txt") + ")... OK.",
                                 "  Loading (" + desc_text("b.txt") + ")... OK.",
                                 "    Loading (" + desc_text("c.txt") + ")... OK."}));
    // The handles of a resource look in its folder first.
    EXPECT_TRUE(res->find_record(text_desc("sub/b.txt")));
    EXPECT_TRUE(res->find_record(text_desc("c.txt")));
    // Only TRY makes a missing file give null instead of throwing.
    EXPECT_TRUE(load("e.txt", Res::TRY) == nullptr);
    EXPECT_EQ(take_log(), Lines{"Trying to load (" + desc_text("e.txt") + ")... absent."});
}

TEST_F(ResTest, ACycleIsReportedAtItsInnermostLoadAndLeavesNoState)
{
    start({{"a.txt", "uses b.txt"}, {"b.txt", "uses a.txt"}, {"c.txt", "uses sub/d.txt"}, {"sub/d.txt", "x"}});
    const Res::PathList paths = res->paths();
    const std::string a = desc_text("a.txt");
    const std::string b = desc_text("b.txt");
    // The innermost load of a.txt finds a.txt already in the chain {a, b} and reports the cycle;
    // each outer level wraps the message one level deeper.
    const std::string circular = "resource " + a + " causes circular dependency {" + a + " " + b + "}";
    const std::string inner_a = failed_to_load("a.txt", circular);
    const std::string inner_b = "resource " + b + " failed to load (" + quoted(inner_a) + ")";

    EXPECT_EQ(message_of<errors::ResourceFailedToLoad>([&] { load("a.txt"); }),
              failed_to_load("a.txt", inner_b));
    EXPECT_EQ(take_log(), (Lines{"Loading (" + a + ")... OK.", "  Loading (" + b + ")... OK.",
                                 "    Loading (" + a + ")... OK.", "    failed (" + circular + ").",
                                 "  failed (" + inner_a + ").", "failed (" + inner_b + ")."}));
    // Neither member of the cycle is kept.
    EXPECT_FALSE(res->find_record(text_desc("a.txt")));
    EXPECT_FALSE(res->find_record(text_desc("b.txt")));

    EXPECT_TRUE(load("c.txt"));
    EXPECT_EQ(take_log(), (Lines{"Loading (" + desc_text("c.txt") + ")... OK.",
                                 "  Loading (" + desc_text("sub/d.txt") + ")... OK."}));
    // A later load works with no indentation and the search paths are as before, so the failure
    // emptied the chain and restored every stack.
    EXPECT_EQ(res->paths(), paths);

    // The chain starts afresh from b.
    const std::string circular_b = "resource " + b + " causes circular dependency {" + b + " " + a + "}";
    const std::string inner_a_from_b = "resource " + a + " failed to load (" +
                                       quoted(failed_to_load("b.txt", circular_b)) + ")";
    EXPECT_EQ(message_of<errors::ResourceFailedToLoad>([&] { load("b.txt"); }),
              failed_to_load("b.txt", inner_a_from_b));
}

TEST_F(ResTest, AFailureAfterSomeDependenciesKeepsThemAndRestoresEveryStack)
{
    start({{"sub/a.txt", "uses b.txt broken"}, {"sub/b.txt", "x"}, {"c.txt", "uses sub/a.txt"}});
    const Res::PathList paths = res->paths();
    // sub/a.txt loads b.txt and then fails on "broken", which makes c.txt fail too.
    EXPECT_THROW(load("c.txt"), errors::ResourceFailedToLoad);
    EXPECT_TRUE(res->find_record(text_desc("sub/b.txt"))) << "inner loads that succeeded stay";
    EXPECT_FALSE(res->find_record(text_desc("c.txt")));
    EXPECT_EQ(res->paths(), paths);
    // Loading sub/a.txt again reports only its own failure, so nothing of the earlier chain
    // remains to look like a cycle.
    EXPECT_EQ(message_of<errors::ResourceFailedToLoad>([&] { load("sub/a.txt"); }),
              failed_to_load("sub/a.txt", "dependency trouble"))
        << "no cycle is reported";
    take_log();
    folder.put("d.txt", "x");
    load("d.txt");
    // No indentation is left over from the failed nested load.
    EXPECT_EQ(take_log(), Lines{"Loading (" + desc_text("d.txt") + ")... OK."}) << "the log is not indented";
}

TEST_F(ResTest, SearchOrderIsBaseFolderThenPrefixesInEverySource)
{
    start({{"x.txt", "root"}, {"data/x.txt", "data"}, {"data/y.txt", "data"}, {"base/x.txt", "base"},
           {"other/z.txt", "other"}});
    // A second source with its own folder is searched after the first.
    res->add_source(SharedPtr<ResSource>(new FileResSource(folder / "other/", true, false, "")));
    const Res::PathList paths = res->paths();
    EXPECT_EQ(paths, (Res::PathList{"", "data/"}));

    struct Case {
        const char* name;
        const char* base;
        const char* found;
    };
    // y.txt from the top is found under data/; from base/, x.txt is found there but y.txt still
    // under data/; z.txt exists only in the second source, whose folder is its own root.
    const Case cases[] = {
        {"x.txt", "", "x.txt"},
        {"y.txt", "", "data/y.txt"},
        {"x.txt", "base/", "base/x.txt"},
        {"y.txt", "base/", "data/y.txt"},
        {"z.txt", "base/", "z.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + c.base);
        std::string name = c.name;
        // The scope sets the base folder for this iteration and restores the paths when it ends.
        Res::BasePathScope scope(*res, c.base);
        EXPECT_TRUE(res->open(name, Buffer::READ));
        EXPECT_EQ(name, c.found);
    }
    EXPECT_EQ(res->paths(), paths);

    std::string absent = "none.txt";
    EXPECT_FALSE(res->open(absent, Buffer::READ));
    // A name that is not found stays unchanged.
    EXPECT_EQ(absent, "none.txt");
}

TEST_F(ResTest, BaseFoldersNestButOnlyTheInnermostIsSearched)
{
    start();
    res->push_path("a/");
    res->push_path("b/");
    // The base slot holds a single folder: pushing b/ hides a/, which comes back after a pop.
    EXPECT_EQ(res->paths(), (Res::PathList{"b/", "", "data/"}));
    res->pop_path();
    EXPECT_EQ(res->paths(), (Res::PathList{"a/", "", "data/"}));
    res->pop_path();
    EXPECT_EQ(res->paths(), (Res::PathList{"", "data/"}));

    LogCapture errors;
    // Popping past the bottom only logs an error and leaves the list alone.
    res->pop_path();
    EXPECT_EQ(res->paths(), (Res::PathList{"", "data/"}));
    EXPECT_EQ(errors.lines(), (Lines{"Resource paths stack underflow.", "  File engine/res/res, line 273."}));

    // add_path appends and insert_path puts a folder first; each returns a handle that remove_path
    // takes back.
    const auto added = res->add_path("data/skin/");
    const auto inserted = res->insert_path("first/");
    EXPECT_EQ(res->paths(), (Res::PathList{"first/", "", "data/", "data/skin/"}));
    res->remove_path(inserted);
    res->remove_path(added);
    EXPECT_EQ(res->paths(), (Res::PathList{"", "data/"}));
}

TEST_F(ResTest, WritingOpensRefuseNamesThatLeaveTheFolders)
{
    start({{"save/game.txt", "x"}});
    const std::string outside = folder / "outside.txt";
    struct Case {
        std::string name;
        int mode;
        bool opens;
    };
    // Reads may use ".." while staying inside; absolute paths outside, "../" escapes, nested ".."
    // and backslash separators are all refused for writing.
    const Case cases[] = {
        {"save/game.txt", Buffer::WRITE, true},
        {"save/new.txt", Buffer::CREATE | Buffer::WRITE, true},
        {"save/../save/game.txt", Buffer::READ, true},
        {outside, Buffer::CREATE | Buffer::WRITE, false},
        {"../outside.txt", Buffer::CREATE | Buffer::WRITE, false},
        {"save/../../outside.txt", Buffer::WRITE | Buffer::TRUNCATE, false},
        {"save\\..\\..\\outside.txt", Buffer::APPEND | Buffer::CREATE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        EXPECT_EQ(static_cast<bool>(res->open(name, c.mode)), c.opens);
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.path()).parent_path().parent_path() /
                                         "outside.txt"));
    // The four refused opens give four log lines.
    EXPECT_EQ(take_log().size(), 4u) << "each refusal is logged";
}

TEST_F(ResTest, DropWalksTheMatchingRecords)
{
    start({{"a.txt", "x"}, {"b.txt", "x"}});
    load("a.txt");
    load("b.txt");
    std::vector<std::string> signalled;
    res->dropped.connect([&](const ResDesc& d, const ResRecord* r) {
        signalled.push_back(d.m_id.m_name.str());
        EXPECT_TRUE(r);
    }, this);
    take_log();

    // A filter that matches nothing drops 0 records and logs only the summary.
    EXPECT_EQ(res->drop(res_type_filter(type_of<int>())), 0);
    EXPECT_EQ(take_log(), Lines{"Unload complete. Dropped 0 files."});
    // Each dropped record is logged and signalled with a non-null record, followed by one summary.
    EXPECT_EQ(res->drop(res_all_filter), 2);
    EXPECT_EQ(take_log(), (Lines{"Dropped (\"a.txt\" 0).", "Dropped (\"b.txt\" 0).",
                                 "Unload complete. Dropped 2 files."}));
    EXPECT_EQ(signalled, (Lines{"a.txt", "b.txt"}));
    std::vector<Type> types;
    res->for_each_type([&types](const Type& t) { types.push_back(t); });
    EXPECT_EQ(types, std::vector<Type>{text_type()}) << "empty per-type maps stay";
    res->dropped.disconnect(this);
}

TEST_F(ResTest, PredicatesMatch)
{
    start({{"a.txt", "x"}, {"b.txt", "x"}});
    // Records loaded while a tag is pushed carry it; b is loaded with no tag.
    res->push_tag("level");
    const SharedPtr<ResRecord> a = load("a.txt");
    res->pop_tag();
    res->pop_tag();
    const SharedPtr<ResRecord> b = load("b.txt");
    // b is marked in use so that the idle filter can tell it apart from a.
    b->m_use_count = 1;
    ResSource* source = nullptr;
    res->for_each_source([&source](ResSource* s) { source = s; });
    const ResID id("a.txt", 0);

    EXPECT_EQ(a->m_tag, StrCache("level"));
    EXPECT_TRUE(b->m_tag.empty());
    struct Case {
        const char* label;
        Res::Predicate predicate;
        bool a, b, unloaded;
    };
    // The last column passes a null record, as for a registered resource that is not loaded: type
    // filters still match, while record, source, tag and idle filters do not.
    const Case cases[] = {
        {"all", res_all_filter, true, true, true},
        {"type", res_type_filter(text_type()), true, true, true},
        {"other type", res_type_filter(type_of<int>()), false, false, false},
        {"record", res_record_filter(a.get()), true, false, false},
        {"source", res_source_filter(source), true, true, false},
        {"other source", res_source_filter(nullptr), false, false, false},
        {"tag", res_tag_filter(StrCache("level")), true, false, false},
        {"idle", res_idle_filter(res_all_filter), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.predicate(text_type(), &id, a.get()), c.a);
        EXPECT_EQ(c.predicate(text_type(), &id, b.get()), c.b);
        EXPECT_EQ(c.predicate(text_type(), &id, nullptr), c.unloaded);
    }
    // The use count set above is cleared again.
    b->m_use_count = 0;
}

TEST_F(ResTest, ReleasingTheLastUseDropsOnlyWhatTheLoaderLetsGo)
{
    start({{"a.txt", "x"}});
    {
        ResHandle<TextResource> handle(ResID("a.txt", 0));
        ASSERT_TRUE(handle.get());
    }
    // The last handle went away, but the loader keeps the record.
    EXPECT_TRUE(res->find_record(text_desc("a.txt"))) << "kept by its loader";
    take_log();

    // With keep off, releasing the last handle drops the record and logs the drop.
    loader->keep = false;
    {
        ResHandle<TextResource> handle(ResID("a.txt", 0));
        ASSERT_TRUE(handle.get());
        EXPECT_EQ(take_log(), Lines());
    }
    EXPECT_FALSE(res->find_record(text_desc("a.txt")));
    EXPECT_EQ(take_log(), (Lines{"Dropped (\"a.txt\" 0).", "Unload complete. Dropped 1 files."}));

    // A record whose loader is gone stays.
    ResHandle<TextResource> handle(ResID("a.txt", 0));
    ASSERT_TRUE(handle.get());
    res->remove_loader(loader.get());
    loader = nullptr;
    // Without its loader the record is not dropped on release.
    handle.release();
    EXPECT_TRUE(res->find_record(text_desc("a.txt")));
}

TEST_F(ResTest, DroppingAResourceThatHoldsTheLastUseOfAnother)
{
    start({{"a.txt", "uses b.txt"}, {"b.txt", "x"}, {"c.txt", "x"}});
    loader->keep = false;
    ResHandle<TextResource> a(ResID("a.txt", 0));
    ResHandle<TextResource> c(ResID("c.txt", 0));
    ASSERT_TRUE(a.get());
    ASSERT_TRUE(c.get());
    take_log();
    // Dropping a releases a's handle to b, its last use, so b is dropped in a second pass with its
    // own summary line.
    res->drop(res_record_filter(a.record()));
    EXPECT_FALSE(res->find_record(text_desc("b.txt"))) << "a's handle let b go";
    EXPECT_EQ(take_log(), (Lines{"Dropped (\"a.txt\" 0).", "Unload complete. Dropped 1 files.",
                                 "Dropped (\"b.txt\" 0).", "Unload complete. Dropped 1 files."}));
    // c's handle is unaffected.
    EXPECT_TRUE(c.get());
}

TEST_F(ResTest, ReloadReplacesTheResourceOfChangedFilesInPlace)
{
    start({{"a.txt", "old"}, {"gone.txt", "old"}, {"same.txt", "old"}});
    for (const char* name : {"a.txt", "gone.txt", "same.txt"})
        set_file_time(folder / name, 1000000);
    ResHandle<TextResource> handle(ResID("a.txt", 0));
    ASSERT_TRUE(handle.get());
    load("gone.txt");
    load("same.txt");
    SharedPtr<Resource> made(new TextResource("made"));
    res->insert(text_desc("made.txt"), ResRecord::from_resource(made));
    ResRecord* kept = handle.record();

    // a.txt changes content and time, gone.txt is removed, and same.txt changes content but keeps
    // its old time.
    folder.put("a.txt", "new");
    set_file_time(folder / "a.txt", 2000000);
    std::filesystem::remove(folder / "gone.txt");
    folder.put("same.txt", "new");
    set_file_time(folder / "same.txt", 1000000);
    take_log();

    // Only a.txt is reloaded: a changed time decides, a missing file keeps the old resource, and
    // made.txt has no loader.
    res->reload(res_all_filter);
    EXPECT_EQ(take_log(), Lines{"Reloading (" + desc_text("a.txt") + ") OK."});
    // The record is updated in place, so the handle keeps pointing at it and its use count stays
    // at 1.
    EXPECT_EQ(handle.record(), kept);
    EXPECT_EQ(handle.get()->text, "new");
    EXPECT_EQ(kept->m_time, 2000000);
    EXPECT_EQ(kept->m_use_count, 1);
    EXPECT_EQ(text_of(res->find_record(text_desc("gone.txt")))->text, "old");
    EXPECT_EQ(text_of(res->find_record(text_desc("same.txt")))->text, "old");
    EXPECT_EQ(text_of(res->find_record(text_desc("made.txt")))->text, "made");
}

TEST_F(ResTest, UpToDateAsksTheRecordsOwnSource)
{
    start({{"a.txt", "x"}});
    set_file_time(folder / "a.txt", 1000000);
    const SharedPtr<ResRecord> record = load("a.txt");
    const ResDesc desc = text_desc("a.txt");
    // A null record and a record made in code both count as up to date.
    EXPECT_TRUE(loader->is_up_to_date(nullptr, desc));
    EXPECT_TRUE(loader->is_up_to_date(ResRecord::from_resource(nullptr).get(), desc));
    EXPECT_TRUE(loader->is_up_to_date(record.get(), desc));
    set_file_time(folder / "a.txt", 1000001);
    // A file time that differs from the record's makes it out of date.
    EXPECT_FALSE(loader->is_up_to_date(record.get(), desc));
    std::filesystem::remove(folder / "a.txt");
    // A file that has gone counts as up to date, so reload keeps the old resource.
    EXPECT_TRUE(loader->is_up_to_date(record.get(), desc));
}

TEST_F(ResTest, StoreNeedsAKeptRecordAndALoaderThatWrites)
{
    start({{"data/a.txt", "x"}});
    const SharedPtr<ResRecord> record = load("a.txt");
    const ResDesc asked = text_desc("asked.txt");

    // With no record, or one the manager does not hold, store throws NotInManager.
    EXPECT_EQ(message_of<errors::ResourceRecordNotInManager>([&] { res->store(asked, nullptr); }),
              "resource " + desc_text("asked.txt") + " not in manager");
    EXPECT_THROW(res->store(asked, ResRecord::from_resource(nullptr)), errors::ResourceRecordNotInManager);
    // A held record still fails when the loader cannot store.
    EXPECT_EQ(message_of<errors::ResourceUnstorable>([&] { res->store(asked, record); }),
              "resource " + desc_text("asked.txt") + " can not be stored");
    loader->can_store = true;
    res->store(asked, record);
    // Each call gets the name the record was found under, data/a.txt, not the asked name.
    EXPECT_EQ(loader->stored, (Lines{"data/a.txt", "data/a.txt"})) << "called with the kept name";
}

TEST_F(ResTest, PreloadWalksTheRegister)
{
    // The register lists four names, one of which has no file.
    start({{"reg.txt", "TYPE " + k_text_type + "\r\nRES \"a.txt\" 0\r\nRES \"b.txt\" 0\r\nRES \"c.txt\" 0\r\n"
                       "RES \"gone.txt\" 0\r\n\r\n"},
           {"default.root", "SOURCE FILE \"\" REGISTER reg.txt"}, {"a.txt", "x"}, {"b.txt", "x"}, {"c.txt", "x"}});
    EXPECT_EQ(res->register_size(), 4);
    load("a.txt");
    // a.txt is loaded, so three of the four registered names are still unloaded.
    EXPECT_EQ(res->count_unloaded(res_all_filter), 3);
    EXPECT_TRUE(res->has_unloaded(res_all_filter));
    EXPECT_FALSE(res->has_unloaded(res_type_filter(type_of<int>())));
    take_log();

    std::vector<float> progress;
    res->preload(res_all_filter, [&progress](float f) {
        progress.push_back(f);
        return false;
    });
    // The progress function is called after each of the three unloaded names, with the share done
    // so far.
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    const Lines lines = take_log();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Files preloaded: 2 of 2");
    // gone.txt could not be loaded and leaves the register.
    EXPECT_EQ(res->register_size(), 3) << "what cannot be loaded leaves the register";
    EXPECT_EQ(res->count_unloaded(res_all_filter), 0);

    // An empty Progress is accepted, and with nothing left to load the summary reads 0 of 0.
    res->preload(res_all_filter, Res::Progress());
    EXPECT_EQ(take_log(), Lines{"Files preloaded: 0 of 0"});
}

TEST_F(ResTest, PreloadStopsWhenTheProgressSaysSo)
{
    start({{"reg.txt", "TYPE " + k_text_type + " RES a.txt 0 RES b.txt 0 RES c.txt 0"},
           {"default.root", "SOURCE FILE \"\" REGISTER reg.txt"}, {"a.txt", "x"}, {"b.txt", "x"}, {"c.txt", "x"}});
    int calls = 0;
    // The progress returns true on its second call, which stops the walk with one name still
    // unloaded.
    res->preload(res_all_filter, [&calls](float) { return ++calls == 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(res->count_unloaded(res_all_filter), 1);
    EXPECT_EQ(take_log().back(), "Files preloaded: 2 of 3");
}

// The progress function runs the main loop, whose drawing loads and drops
// resources and may even preload again: none of it may upset the walk.
TEST_F(ResTest, PreloadSurvivesWhatItsProgressFunctionDoes)
{
    const std::string reg = "TYPE " + k_text_type + " RES a.txt 0 RES b.txt 0 RES c.txt 0 RES gone.txt 0";
    start({{"reg.txt", reg}, {"default.root", "SOURCE FILE \"\" REGISTER reg.txt"},
           {"a.txt", "x"}, {"b.txt", "x"}, {"c.txt", "x"}});
    std::vector<float> progress;
    // After the third load the walk stands at "gone.txt", which a nested
    // preload finds missing and takes out of the register.
    res->preload(res_all_filter, [&](float f) {
        progress.push_back(f);
        if (progress.size() == 3)
            res->preload(res_all_filter, Res::Progress());
        return false;
    });
    // With four unloaded names each step adds 0.25; the nested preload removes gone.txt, yet the
    // outer walk still finishes.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(res->register_size(), 3);
    EXPECT_EQ(take_log().back(), "Files preloaded: 3 of 3");

    // Loaded by the progress function: skipped and no longer counted.
    // Dropped by it: left for the next preload.
    stop();
    start({{"reg.txt", reg}, {"default.root", "SOURCE FILE \"\" REGISTER reg.txt"},
           {"a.txt", "x"}, {"b.txt", "x"}, {"c.txt", "x"}});
    progress.clear();
    res->preload(res_all_filter, [&](float f) {
        progress.push_back(f);
        if (progress.size() == 1) {
            // c.txt is loaded by the callback and skipped by the walk; a.txt is dropped and left
            // for the next preload.
            load("c.txt");
            res->drop([](const Type&, const ResID* id, const ResRecord*) { return id->m_name.str() == "a.txt"; });
        }
        return false;
    });
    // The skipped c.txt shortens the walk, so it jumps from 0.5 to 1.0.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 1.0f}));
    EXPECT_EQ(take_log().back(), "Files preloaded: 2 of 2");
    EXPECT_EQ(res->register_size(), 3);
    // Only the dropped a.txt is still unloaded.
    EXPECT_EQ(res->count_unloaded(res_all_filter), 1);
}

TEST_F(ResTest, ListRegister)
{
    start({{"reg.txt", "TYPE " + k_text_type + " RES b.txt 2 RES a.txt 0"},
           {"default.root", "SOURCE FILE \"\" REGISTER reg.txt"}});
    StringTStream out;
    res->list_register(text_type(), out);
    res->list_register(type_of<int>(), out);
    // Entries are listed by name, whatever their order in the file, and a type without entries
    // writes a notice instead.
    EXPECT_EQ(out.str(), "\"a.txt\" 0\r\n\"b.txt\" 2\r\nNo resources of type \"int\" found.\r\n");
    std::vector<std::string> registered;
    res->for_each_registered([&](const ResDesc& d) { registered.push_back(d.m_id.m_name.str()); });
    EXPECT_EQ(registered, (Lines{"a.txt", "b.txt"}));
}

TEST_F(ResTest, RecordsMadeInCodeAndTheirDescriptions)
{
    start();
    const SharedPtr<ResRecord> made = ResRecord::from_resource(SharedPtr<Resource>(new TextResource("x")));
    // A record made in code has a time set, no uses and no loader.
    EXPECT_GT(made->m_time, 0);
    EXPECT_EQ(made->m_use_count, 0);
    EXPECT_FALSE(made->m_loader.valid());
    // A record that is not inserted has no description, so its type is empty.
    EXPECT_TRUE(res->find_desc(made.get()).m_type.empty());
    res->insert(text_desc("empty.cur"), made);
    EXPECT_EQ(res->find_desc(made.get()), text_desc("empty.cur"));
    EXPECT_EQ(res->find_record(text_desc("empty.cur")), made);

    int seen = 0;
    res->for_each_record(text_type(), [&](const ResDesc& d, ResRecord* r) {
        EXPECT_EQ(d, text_desc("empty.cur"));
        EXPECT_EQ(r, made.get());
        ++seen;
    });
    // The walk by type and the walk over all records each see the record once, giving 2.
    res->for_each_record([&](const ResDesc&, ResRecord*) { ++seen; });
    EXPECT_EQ(seen, 2);

    Res::RecordMap records;
    records[ResID("idle", 0)] = ResRecord::from_resource(nullptr);
    records[ResID("used", 0)] = ResRecord::from_resource(nullptr);
    records[ResID("used", 0)]->m_use_count = 1;
    // Only the record with no uses is purged, and the count removed is returned.
    EXPECT_EQ(purge_idle(records), 1);
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(ResTest, NamesAcrossSources)
{
    start({{"a.txt", "x"}, {"data/b.txt", "x"}, {"default.rinf", "KEY language DOMAIN { eng ger }"},
           {"two/default.rinf", "KEY language DOMAIN { ger fre } KEY device DOMAIN { ipad }"}});
    res->add_source(SharedPtr<ResSource>(new FileResSource(folder / "two/", false, false, "")));
    // Cutting "default.root" off the root path gives the folder of the first source.
    const std::string root = res->root().substr(0, res->root().size() - std::string("default.root").size());

    std::string name = "b.txt";
    EXPECT_TRUE(res->resolve(name));
    // resolve searches the usual paths and returns the full path of the file found.
    EXPECT_EQ(name, root + "data/b.txt");
    name = "none.txt";
    EXPECT_FALSE(res->resolve(name));

    std::string path = root + "data/x(de).png";
    EXPECT_TRUE(res->to_resource_name(path));
    // to_resource_name strips the root folder and the "(de)" condition.
    EXPECT_EQ(path, "data/x.png");
    path = "/elsewhere/x.png";
    EXPECT_FALSE(res->to_resource_name(path));

    res->add_path("data/skin/");
    std::string stripped = "data/skin/Main/X.png";
    res->strip_path(stripped);
    // strip_path removes the added "data/skin/" prefix and lowercases the rest.
    EXPECT_EQ(stripped, "main/x.png");

    std::map<StrCache, std::vector<StrCache>> domains{{StrCache("stale"), {}}};
    // The stale entry is gone; language merges both sources' values in the order first seen, and
    // device comes from the second source only.
    res->collect_domains(domains);
    EXPECT_EQ(domains, (std::map<StrCache, std::vector<StrCache>>{
                           {StrCache("language"), {StrCache("eng"), StrCache("ger"), StrCache("fre")}},
                           {StrCache("device"), {StrCache("ipad")}}}));
}

TEST_F(ResTest, StartsWithTheMainframeAndStopsWithIt)
{
    Mainframe::destroy();
    // Without a Mainframe the res service cannot start, and no instance is left behind.
    EXPECT_EQ(message_of<errors::MainframeNotInited>([] { init_res_service(0); }),
              "mainframe not inited for initialization of service \"res\"");
    EXPECT_EQ(Res::instance(), nullptr);

    start({{"a.txt", "x"}});
    EXPECT_EQ(res->name(), "res");
    // The root is default.root in the working folder, and the default paths are "" and "data/".
    EXPECT_EQ(res->root(), api::current_dir().str() + "default.root");
    EXPECT_EQ(res->paths(), (Res::PathList{"", "data/"}));
    ResHandle<TextResource> handle(ResID("a.txt", 0));
    ASSERT_TRUE(handle.get());
    stop();
    EXPECT_EQ(Res::instance(), nullptr);
    // Stopping the service takes its records along, so the handle now gives null.
    EXPECT_EQ(handle.get(), nullptr) << "the records went with the service";
}

} // namespace
} // namespace testing
} // namespace vek
