/*
 * Checks how ResHandle<TextResource> binds to the records of the service that ResFixture starts,
 * in a temporary folder holding the files each test lays out. The checks cover use counts through
 * copying, renaming, assignment and stream reads, rebinding after a drop, equality by ID or by
 * shared record, base folders, records made in code, store, and the text and binary stream forms.
 * Most tests read use counts through uses(), which separates "no record" from "record held but
 * unused".
 */
#include "res/reshandle.h"

#include "res/res.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include "../base/errorcapture.h"
#include "resfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// A second resource kind, to show handles of different types side by side.
class OtherResource : public Resource {};

using Handle = ResHandle<TextResource>;
using ResHandleTest = ResFixture;

// Looks up the record for the name with number 0; -1 means the service holds no record at all,
// while 0 means a record exists but no handle uses it.
int uses(const char* name)
{
    const SharedPtr<ResRecord> record = Res::instance()->find_record(text_desc(name));
    return record ? record->m_use_count : -1;
}

// The steps run in order on one shared vector, and each expected pair depends on the state the
// earlier steps left. Counts fall to 0 rather than -1 because the loader keeps unused records by
// default.
TEST_F(ResHandleTest, UseCountsFollowEveryBindingAndUnbinding)
{
    start({{"a.txt", "a"}, {"b.txt", "b"}});
    struct Step {
        const char* label;
        std::function<void(std::vector<Handle>&)> run;
        int a_uses;
        int b_uses;
    };
    // The ID "A.TXT" matches "a.txt", so renaming to it keeps the binding and the count stays 3.
    // Changing only the number unbinds, so the count drops to 2.
    const Step steps[] = {
        {"two handles load one name", [](std::vector<Handle>& h) { h[0].get(); h[1].get(); }, 2, -1},
        {"copy of a bound handle", [](std::vector<Handle>& h) { h.push_back(h[0]); }, 3, -1},
        {"same name again", [](std::vector<Handle>& h) { h[2].set_name("A.TXT"); }, 3, -1},
        {"other number", [](std::vector<Handle>& h) { h[2].set_number(1); }, 2, -1},
        {"other name", [](std::vector<Handle>& h) { h[1].set_name("b.txt"); h[1].get(); }, 1, 1},
        {"assigned a bound handle", [](std::vector<Handle>& h) { h[2] = h[1]; }, 1, 2},
        {"assigned itself", [](std::vector<Handle>& h) {
             Handle& self = h[2];
             h[2] = self;
         }, 1, 2},
        {"assigned an unbound handle", [](std::vector<Handle>& h) { h[2] = Handle(); }, 1, 1},
        {"read from text", [](std::vector<Handle>& h) {
             // The text names the same ID that h[1] already holds, yet b's count still falls to 0.
             // Reading a handle from a stream unbinds it even when the ID does not change.
             StringTStream in("\"b.txt\" 0");
             h[1].read_text(in);
         }, 1, 0},
        {"read from binary", [](std::vector<Handle>& h) {
             MemBuffer buffer(Buffer::READ | Buffer::WRITE);
             BStream out(&buffer);
             h[0].write(out);
             buffer.seek(0, Buffer::FROM_START);
             BStream in(&buffer);
             h[0].read(in);
         }, 0, 0},
        {"bound again, then destroyed", [](std::vector<Handle>& h) { h[0].get(); h.erase(h.begin()); }, 0, 0},
    };
    // Two unbound copies of one handle, so nothing is loaded until the first step calls get().
    std::vector<Handle> handles(2, Handle(ResID("a.txt", 0)));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.run(handles);
        EXPECT_EQ(uses("a.txt"), step.a_uses);
        EXPECT_EQ(uses("b.txt"), step.b_uses);
    }
}

TEST_F(ResHandleTest, AHandleTakesOverOneThatOnlyItsOldRecordKeptAlive)
{
    start({{"a.txt", "uses b.txt"}, {"b.txt", "b"}});
    // Unused records are now released, so a's record goes away once nothing uses it.
    loader->keep = false;
    Handle handle(ResID("a.txt", 0));
    ASSERT_TRUE(handle.get());
    // The source handle lives inside a's resource. The assignment must take its own hold on b
    // before letting go of a, because releasing a destroys that source.
    handle = handle.get()->uses[0];
    EXPECT_EQ(uses("a.txt"), -1) << "a went with its last use";
    EXPECT_EQ(uses("b.txt"), 1);
    EXPECT_EQ(handle.get()->text, "b");
}

TEST_F(ResHandleTest, AnEmptyNameLoadsNothingAndLogsNothing)
{
    start({{"a.txt", "a"}});
    Handle handle;
    EXPECT_EQ(handle.get(), nullptr);
    // Constructed with only a number, so the name stays empty and get() still loads nothing.
    Handle numbered(3);
    EXPECT_EQ(numbered.get(), nullptr);
    EXPECT_EQ(numbered.id().m_number, 3);
    EXPECT_EQ(take_log(), Lines());
}

TEST_F(ResHandleTest, ABoundHandleDoesNotLookItsRecordUpAgain)
{
    start({{"a.txt", "first"}});
    Handle handle(ResID("a.txt", 0));
    ASSERT_TRUE(handle.get());
    const SharedPtr<ResRecord> first = res->find_record(text_desc("a.txt"));
    // Puts a new record under the same description. The bound handle keeps the record it already
    // points at, and only a fresh handle sees the new one.
    res->insert(text_desc("a.txt"), ResRecord::from_resource(SharedPtr<Resource>(new TextResource("second"))));
    EXPECT_EQ(handle.get()->text, "first");
    EXPECT_EQ(Handle(ResID("a.txt", 0)).get()->text, "second");
}

TEST_F(ResHandleTest, ADroppedRecordIsLoadedAgainOnTheNextUse)
{
    start({{"a.txt", "a"}});
    Handle handle(ResID("a.txt", 0));
    ASSERT_TRUE(handle.get());
    // Dropping every record leaves the handle with a null record(), and the next get() loads a.txt
    // again.
    res->drop(res_all_filter);
    EXPECT_EQ(handle.record(), nullptr);
    ASSERT_TRUE(handle.get());
    EXPECT_EQ(uses("a.txt"), 1);
}

TEST_F(ResHandleTest, ComparisonIgnoresTypes)
{
    start({{"a.txt", "a"}});
    const ResHandle<OtherResource> other(ResID("a.txt", 0));
    Handle text(ResID("a.txt", 0));
    // Handles of different resource types compare equal when their names match. Name case is
    // ignored, but the number counts.
    EXPECT_TRUE(text == other);
    EXPECT_TRUE(text == Handle(ResID("A.txt", 0)));
    EXPECT_FALSE(text == Handle(ResID("a.txt", 1)));
    text.get();
    EXPECT_TRUE(text == other) << "equal names, one bound";

    Handle renamed;
    // Binds to a.txt's record under an unrelated ID. Sharing one live record is enough for
    // equality, whatever the IDs say.
    renamed.assign(WeakPtr<ResRecord>(res->find_record(text_desc("a.txt"))), ResID("elsewhere", 9));
    EXPECT_TRUE(renamed == text) << "the same live record";
    EXPECT_FALSE(renamed == Handle(ResID("elsewhere", 8)));
}

TEST_F(ResHandleTest, ABaseFolderIsSearchedFirstAndPoppedWhateverHappens)
{
    // The sub/ copy of x.txt shadows the root one. bad.txt contains "broken", so its dependency
    // load throws.
    start({{"x.txt", "root"}, {"sub/x.txt", "sub"}, {"sub/bad.txt", "broken"}});
    // Compared after each get() to show the base folder is pushed for the load and popped again,
    // even when the load throws.
    const Res::PathList paths = res->paths();
    Handle handle(ResID("x.txt", 0));
    handle.set_base_path(FilePath("sub/"));
    EXPECT_EQ(handle.get()->text, "sub");
    EXPECT_EQ(res->paths(), paths);

    Handle copy = handle;
    EXPECT_EQ(copy.base_path(), "sub/");
    Handle bad(ResID("bad.txt", 0));
    bad.set_base_path(FilePath("sub/"));
    EXPECT_THROW(bad.get(), errors::ResourceFailedToLoad);
    // A failed load leaves the handle unbound.
    EXPECT_EQ(bad.record(), nullptr);
    EXPECT_EQ(res->paths(), paths);
    Handle missing(ResID("none.txt", 0));
    missing.set_base_path(FilePath("sub/"));
    EXPECT_THROW(missing.get(), errors::ResourceFailedToLoad);
    EXPECT_EQ(res->paths(), paths);
}

TEST_F(ResHandleTest, RecordsMadeInCode)
{
    start();
    // A record built around a resource without going through any loader.
    const SharedPtr<ResRecord> made = ResRecord::from_resource(SharedPtr<Resource>(new TextResource("made")));
    {
        Handle handle;
        handle.assign(made, ResID());
        EXPECT_EQ(made->m_use_count, 1);
        EXPECT_EQ(handle.get()->text, "made") << "an empty name still gives what it holds";
        handle.clear();
        EXPECT_EQ(made->m_use_count, 0);
        EXPECT_EQ(handle.get(), nullptr);
    }
    {
        // The resource is not an OtherResource, so get() yields null. The assignment still takes a
        // use, which leaving the scope gives back.
        ResHandle<OtherResource> wrong_kind;
        wrong_kind.assign(made, ResID("m", 0));
        EXPECT_EQ(wrong_kind.get(), nullptr);
    }
    EXPECT_EQ(made->m_use_count, 0);
}

TEST_F(ResHandleTest, StoreGoesToTheServiceOnlyWithARecordOrWithoutAName)
{
    start({{"a.txt", "a"}});
    // Makes the loader's store report success.
    loader->can_store = true;
    Handle named(ResID("a.txt", 0));
    named.store();
    EXPECT_TRUE(loader->stored.empty()) << "nothing is held";
    named.get();
    named.store();
    EXPECT_EQ(loader->stored, Lines{"a.txt"});
    EXPECT_THROW(Handle().store(), errors::ResourceRecordNotInManager);
}

TEST_F(ResHandleTest, StreamForms)
{
    start();
    // The text form lowercases the name and turns backslashes into slashes. The binary form is
    // checked byte for byte.
    const Handle handle(ResID("Dir\\A.png", 10));
    StringTStream text;
    handle.write_text(text);
    EXPECT_EQ(text.str(), "\"dir/a.png\" 10");

    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream out(&buffer);
    handle.write(out);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(buffer.size())),
              std::string("\0\0\x09\0\0\0dir/a.png\x0A\0\0\0", 19));

    StringTStream in("\"x.png\" 1h");
    // Reading text replaces the ID but keeps the base path and the handle's type.
    Handle read(5);
    read.set_base_path(FilePath("keep/"));
    read.read_text(in);
    EXPECT_EQ(read.id(), ResID("x.png", 1));
    EXPECT_EQ(read.base_path(), "keep/");
    EXPECT_EQ(read.type(), text_type());
}

TEST(ResHandleBase, IsRegisteredAsAnAbstractClass)
{
    const Type& type = type_of<ResHandleBase>();
    ASSERT_NE(TypeRegistry::find_class(type), nullptr);
    // The class is registered, but creating it through rtti fails with this message.
    EXPECT_EQ(message_of<errors::TypeIsAbstract>([&] { rtti::create(type); }),
              "type \"vek::ResHandleBase\" is abstract");
}

} // namespace
} // namespace testing
} // namespace vek
