/*
 * Checks the basic services of Field through a fixture that owns one field, m_field: the grid of
 * cells and its conversions between points and cells (52 px per cell), the view, the light map and
 * the clock, and the object list filed by layer. Piece is a test Item whose layers the test sets.
 * Its detach, flush and update hooks are written to a journal the fixture owns, so the order in
 * which the field calls them can be compared as strings. Two tests create and destroy the
 * Mainframe singleton themselves to see which field-owned tasks are dropped.
 */
#include "../pieces/piecefixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ScriptedDraws;

// An item whose layers the test sets; it logs its hooks in a shared journal.
class Piece : public Item {
public:
    // The journal is held by pointer and not owned by the piece.
    Piece(std::vector<std::string>& journal, std::string name) : m_journal(&journal), m_name(std::move(name)) {}

    int layer() const override { return own_layer; }
    bool has_prize() const override { return !prize_layers.empty(); }
    // A non-empty prize_layers replaces the base class's layers entirely. With none set,
    // Item::layers fills out, which ObjectsAreFiledUnderTheirLayers shows to be own_layer alone.
    void layers(std::set<int>& out) const override
    {
        if (prize_layers.empty())
            Item::layers(out);
        else
            out = prize_layers;
    }
    void on_detach() override { m_journal->push_back("detach " + m_name); }
    // Logs before calling on_flush and the base flush, so the journal records the flush ahead of
    // anything the callback does.
    void flush_events() override
    {
        m_journal->push_back("flush " + m_name);
        if (on_flush)
            on_flush();
        Item::flush_events();
    }
    void update(int dt) override
    {
        m_journal->push_back("update " + m_name + " " + std::to_string(dt));
        if (on_update)
            on_update();
    }

    // The default of 7 matches add's default, so pieces made directly with new also land in layer
    // 7.
    int own_layer = 7;
    std::set<int> prize_layers;
    std::function<void()> on_update;
    std::function<void()> on_flush;

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
};

class FieldTest : public testing::PieceFixture {
protected:
    // Hands a raw pointer to add_object; from then on the field's object list keeps the piece
    // alive. The returned pointer is valid only while the piece stays listed or another SharedPtr
    // holds it.
    Piece* add(const std::string& name, int layer = 7)
    {
        auto* piece = new Piece(m_journal, name);
        piece->own_layer = layer;
        m_field.add_object(piece);
        return piece;
    }

    std::vector<Item*> layer(int n) const { return m_field.layer_objects(n); }

    std::vector<std::string> m_journal;
};

TEST_F(FieldTest, ANewFieldIsAnEmptyBoardInFullLight)
{
    Field field;
    EXPECT_EQ(field.size(), Vector2<int>(0, 0));
    EXPECT_EQ(field.cell_at(Vector2<int>(0, 0)), nullptr);
    EXPECT_EQ(field.gravity(), Vector2<int>(0, 1));
    // The default view (-512, -384) puts the field origin at the view's centre, since view_centre
    // adds (512, 384) to the view position.
    EXPECT_EQ(field.view(), Vector2<float>(-512, -384));
    EXPECT_EQ(field.clock(), 0);
    EXPECT_EQ(field.active_rect(), Rect<int>(0, 0, 0, 0));
    for (float value : field.light().values)
        EXPECT_EQ(value, 1.0f);
}

TEST_F(FieldTest, TheDeviceChoosesZoomAndLightMap)
{
    struct Case {
        const char* device;
        float zoom;
        Vector2<int> light;
    };
    // The iphone zooms 1.6 and has a 15 x 12 light map; the other devices keep zoom 1 and 22 x 17.
    // In each case values holds width times height entries.
    const Case cases[] = {{"iphone", 1.6f, {15, 12}}, {"desktop", 1.0f, {22, 17}}, {"ipad", 1.0f, {22, 17}}};
    // The device setting is global, so it is saved here and set back after the loop; later tests
    // then get fields built for the original device.
    const StrCache before = config_value(config_device.name());
    for (const Case& c : cases) {
        config_device.set(StrCache(c.device));
        Field field;
        EXPECT_EQ(field.zoom(), c.zoom) << c.device;
        EXPECT_EQ(Vector2<int>(field.light().width, field.light().height), c.light) << c.device;
        EXPECT_EQ(field.light().values.size(), static_cast<std::size_t>(c.light.x * c.light.y)) << c.device;
    }
    config_device.set(before);
}

TEST_F(FieldTest, CellsOutsideTheGridAndHolesAreNone)
{
    // Twelve scripted zero draws. taken() == 2 below shows that each created cell takes exactly
    // one draw and each refused create_cell takes none.
    ScriptedDraws draws(std::vector<int>(12, 0));
    m_field.make_board(Vector2<int>(4, 3));
    m_field.create_cell(Vector2<int>(1, 2));
    m_field.create_cell(Vector2<int>(3, 0));
    // Outside the grid, or a cell already there: nothing.
    m_field.create_cell(Vector2<int>(4, 0));
    m_field.create_cell(Vector2<int>(-1, 0));
    Cell* placed = m_field.cell_at(Vector2<int>(1, 2));
    m_field.create_cell(Vector2<int>(1, 2));
    EXPECT_EQ(m_field.cell_at(Vector2<int>(1, 2)), placed);
    EXPECT_EQ(draws.taken(), 2u);

    ASSERT_NE(placed, nullptr);
    // Cells are placed 52 px per grid step, so (1, 2) sits at (52, 104).
    EXPECT_EQ(placed->position(), Vector2<float>(52, 104));
    // (0, 0) is inside the grid, but no cell was made there, so a hole reads as nullptr just like
    // a point off the grid.
    for (const Vector2<int> p : {Vector2<int>(-1, 0), Vector2<int>(4, 0), Vector2<int>(0, 3), Vector2<int>(0, -1),
                                 Vector2<int>(0, 0)})
        EXPECT_EQ(m_field.cell_at(p), nullptr) << p.x << ", " << p.y;

    std::vector<Vector2<int>> visited;
    m_field.for_each_cell([&](const Vector2<int>& p) { visited.push_back(p); });
    // for_each_cell walks row by row, so (3, 0) in row 0 comes before (1, 2).
    EXPECT_EQ(visited, (std::vector<Vector2<int>>{{3, 0}, {1, 2}}));
    visited.clear();
    // The rectangle reaches past the 4 x 3 grid, and only its part inside the grid is walked. Of
    // the two cells, only (1, 2) has y >= 1.
    m_field.for_each_cell_in(Rect<int>(0, 1, 9, 9), [&](const Vector2<int>& p) { visited.push_back(p); });
    EXPECT_EQ(visited, (std::vector<Vector2<int>>{{1, 2}}));
    EXPECT_EQ(m_field.active_rect(), Rect<int>(0, 0, 4, 3));
}

TEST_F(FieldTest, PointsAndCells)
{
    struct Case {
        Vector2<float> point;
        Vector2<int> cell;
    };
    // Points go to the nearest cell, with halves rounded away from zero. 26 / 52 = 0.5 gives 1 and
    // -26 / 52 gives -1; 25.9 gives 0, 77.9 / 52 = 1.498 gives 1, and 130 / 52 = 2.5 gives 3.
    const Case cases[] = {
        {{26, -26}, {1, -1}}, {{25.9f, 0}, {0, 0}}, {{-26, 0}, {-1, 0}}, {{-25.9f, 77.9f}, {0, 1}}, {{104, 130}, {2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_field.point_to_cell(c.point), c.cell) << c.point.x << ", " << c.point.y;
    // The reverse conversion is a plain product: (2, -1) times 52 is (104, -52).
    EXPECT_EQ(m_field.cell_to_point(Vector2<int>(2, -1)), Vector2<float>(104, -52));
    EXPECT_EQ(m_field.cell_size(), 52.0f);
}

TEST_F(FieldTest, ScreenAndField)
{
    m_field.set_view_position(Vector2<float>(10, -20));
    // Screen to field adds the view position: (5, 5) + (10, -20) = (15, -15). Field to screen
    // rounds the difference with halves away from zero, so 0.5 gives 1, -0.5 gives -1 and 0.4
    // gives 0.
    EXPECT_EQ(m_field.screen_to_field(Vector2<int>(5, 5)), Vector2<float>(15, -15));
    EXPECT_EQ(m_field.field_to_screen(Vector2<float>(10.5f, -20.5f)), Vector2<int>(1, -1));
    EXPECT_EQ(m_field.field_to_screen(Vector2<float>(10.4f, -20.4f)), Vector2<int>(0, 0));

    // With no screen rects added, no point is covered.
    EXPECT_FALSE(m_field.is_in_screen_rects(Vector2<float>(10, -20)));
    m_field.add_screen_rect(Rect<int>(0, 0, 100, 50));
    m_field.add_screen_rect(Rect<int>(500, 500, 10, 10));
    struct Case {
        Vector2<float> point;
        bool covered;
    };
    // Each point reaches the screen by subtracting the view (10, -20). (109, 29) becomes (99, 49),
    // inside 100 x 50, while (110, -20) becomes (100, 0) and (10, 30) becomes (0, 50), so the
    // right and bottom edges are excluded. (515, 485) becomes (505, 505), inside the second rect,
    // and (520, 485) becomes (510, 505), just past it.
    const Case cases[] = {
        {{10, -20}, true},  {{109, 29}, true},  {{110, -20}, false}, {{10, 30}, false},
        {{9, -20}, false},  {{515, 485}, true}, {{520, 485}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_field.is_in_screen_rects(c.point), c.covered) << c.point.x << ", " << c.point.y;
}

TEST_F(FieldTest, TheViewGivesItsCentreOverTheBoard)
{
    m_field.make_board(Vector2<int>(20, 10));
    m_field.set_view_position(Vector2<float>(0, 0));
    // view_centre is the view position plus (512, 384), divided by the board's pixel size. With
    // view (0, 0) on a 1040 x 520 board that gives 512 / 1040 and 384 / 520.
    EXPECT_FLOAT_EQ(m_field.view_centre().x, 512.0f / (20 * 52));
    EXPECT_FLOAT_EQ(m_field.view_centre().y, 384.0f / (10 * 52));
    // (-512 + 512) / 1040 = 0 and (136 + 384) / 520 = 1, so the centre lies on the board's left
    // edge and bottom edge.
    m_field.set_view_position(Vector2<float>(-512, 136));
    EXPECT_FLOAT_EQ(m_field.view_centre().x, 0.0f);
    EXPECT_FLOAT_EQ(m_field.view_centre().y, 1.0f);
}

// The light map covers the visible rectangle around the view's centre.
TEST_F(FieldTest, LightWithinTheVisibleRectangle)
{
    m_field.set_view_position(Vector2<float>(0, 0));
    // The centre (512, 384) is cell (10, 7); the map is 22 x 17.
    EXPECT_EQ(m_field.visible_rect(), Rect<int>(-1, -1, 22, 17));
    // set_light fills the whole map. Cells off the map read full light 1.0: (-2, 0), (21, 0) and
    // (0, 16) lie just outside -1..20 and -1..15.
    m_field.set_light(0.25f);
    EXPECT_EQ(m_field.light_at(Vector2<int>(-1, -1)), 0.25f);
    EXPECT_EQ(m_field.light_at(Vector2<int>(20, 15)), 0.25f);
    EXPECT_EQ(m_field.light_at(Vector2<int>(-2, 0)), 1.0f);
    EXPECT_EQ(m_field.light_at(Vector2<int>(21, 0)), 1.0f);
    EXPECT_EQ(m_field.light_at(Vector2<int>(0, 16)), 1.0f);
}

TEST_F(FieldTest, TheClockTakesAtMostFortyMillisecondsATick)
{
    struct Case {
        int dt;
        int clock;
    };
    // Non-positive ticks add nothing, and longer ticks add only 40. So 0 and -5 keep the clock at
    // 0 and 100 adds 40; then 1, 40 and 39 are added in full, giving 41, 81 and 120.
    const Case cases[] = {{0, 0}, {-5, 0}, {100, 40}, {1, 41}, {40, 81}, {39, 120}};
    for (const Case& c : cases) {
        m_field.advance_clock(c.dt);
        EXPECT_EQ(m_field.clock(), c.clock) << c.dt;
    }
}

TEST_F(FieldTest, TheBoardChangedFlagIsShiftedOnce)
{
    // shift_board_changed moves the current flag into board_changed_before and clears the current
    // flag, so one mark is seen for exactly one shift after it.
    m_field.mark_board_changed();
    EXPECT_TRUE(m_field.board_changed());
    m_field.shift_board_changed();
    EXPECT_FALSE(m_field.board_changed());
    EXPECT_TRUE(m_field.board_changed_before());
    m_field.shift_board_changed();
    EXPECT_FALSE(m_field.board_changed_before());
}

TEST_F(FieldTest, ObjectsAreFiledUnderTheirLayers)
{
    Piece* a = add("a");
    Piece* b = add("b", 0);
    auto* prize = new Piece(m_journal, "prize");
    prize->prize_layers = {6, 10};
    m_field.add_object(prize);
    EXPECT_EQ(layer(7), (std::vector<Item*>{a}));
    EXPECT_EQ(layer(0), (std::vector<Item*>{b}));
    EXPECT_EQ(layer(6), (std::vector<Item*>{prize}));
    EXPECT_EQ(layer(10), (std::vector<Item*>{prize}));
    EXPECT_TRUE(layer(3).empty());

    // a moves to layer 0 behind b; the prize leaves 6 but keeps its place in 10.
    Piece* c = add("c", 10);
    a->own_layer = 0;
    prize->prize_layers = {8, 10};
    // refile_objects reads every object's layers again. An object joining a layer is appended
    // after those already there, while one that stays in a layer keeps its place.
    m_field.refile_objects();
    EXPECT_TRUE(layer(7).empty());
    EXPECT_EQ(layer(0), (std::vector<Item*>{b, a}));
    EXPECT_TRUE(layer(6).empty());
    EXPECT_EQ(layer(8), (std::vector<Item*>{prize}));
    EXPECT_EQ(layer(10), (std::vector<Item*>{prize, c}));

    // Without a prize only its own layer counts.
    prize->prize_layers.clear();
    // Layer 10 is where the prize already sat, so it keeps its place before c.
    prize->own_layer = 10;
    m_field.refile_objects();
    EXPECT_TRUE(layer(8).empty());
    EXPECT_EQ(layer(10), (std::vector<Item*>{prize, c}));
}

TEST_F(FieldTest, RemovingDetachesAndUnfiles)
{
    Piece* a = add("a");
    // The SharedPtr keeps b alive after the field lets it go, so b's field() can still be read.
    const SharedPtr<Item> held(add("b"));
    Piece* c = add("c");
    m_field.remove_object(held.get());
    // Removal calls on_detach once and clears the item's field pointer.
    EXPECT_EQ(m_journal, (std::vector<std::string>{"detach b"}));
    EXPECT_EQ(held->field(), nullptr);
    EXPECT_EQ(layer(7), (std::vector<Item*>{a, c}));
    EXPECT_EQ(m_field.objects().size(), 2u);
    // Not on the field: nothing.
    m_field.remove_object(held.get());
    EXPECT_EQ(m_journal.size(), 1u);

    m_journal.clear();
    c->set_dead(true);
    // remove_dead_objects detaches and unfiles only the items marked dead.
    m_field.remove_dead_objects();
    EXPECT_EQ(m_journal, (std::vector<std::string>{"detach c"}));
    EXPECT_EQ(layer(7), (std::vector<Item*>{a}));
    ASSERT_EQ(m_field.objects().size(), 1u);
    EXPECT_EQ(m_field.objects().front().get(), a);
}

TEST_F(FieldTest, EveryObjectInListOrderEvenWhenOneRemovesItself)
{
    Piece* a = add("a");
    add("b");
    Piece* c = add("c");
    // Each removal happens inside the piece's own update. The journal shows the detach at once,
    // and the loop still goes on to b and then c.
    a->on_update = [&] { m_field.remove_object(a); };
    c->on_update = [&] { m_field.remove_object(c); };
    m_field.tick_objects(16);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"update a 16", "detach a", "update b 16", "update c 16",
                                                   "detach c"}));
    EXPECT_EQ(m_field.objects().size(), 1u);
}

TEST_F(FieldTest, FlushingDeliversEveryWaitThenDropsTheDead)
{
    Piece* a = add("a");
    Piece* b = add("b");
    b->set_dead(true);
    m_field.flush_objects();
    // Every object is flushed first; only after that is the dead one detached.
    EXPECT_EQ(m_journal, (std::vector<std::string>{"flush a", "flush b", "detach b"}));
    ASSERT_EQ(m_field.objects().size(), 1u);
    EXPECT_EQ(m_field.objects().front().get(), a);
}

// The field's tasks go before the deliveries and again after them, and
// with the field; others stay.
TEST_F(FieldTest, FlushingAndDestructionDropTheFieldsTasks)
{
    // The test builds its own Mainframe, and the Destroy guard tears it down on any exit from the
    // test.
    Mainframe::create();
    struct Destroy {
        ~Destroy() { Mainframe::destroy(); }
    } destroy;
    Mainframe& mainframe = *Mainframe::instance();
    int ran = 0;
    const auto task = [&ran] { ++ran; };
    auto field = std::make_unique<Field>();
    // Tasks tagged with the field as the fourth argument are the ones dropped below; the task
    // tagged with &other is kept.
    mainframe.add_task(task, 0, 0, field.get());
    auto* piece = new Piece(m_journal, "a");
    // Its delivery adds one more.
    piece->on_flush = [&] { mainframe.add_task(task, 0, 0, field.get()); };
    field->add_object(piece);
    field->flush_objects();
    // After the flush, neither the task added before it nor the one added during delivery is left,
    // so the Mainframe has nothing to run.
    EXPECT_FALSE(mainframe.is_running());

    mainframe.add_task(task, 0, 0, field.get());
    int other = 0;
    mainframe.add_task([&other] { ++other; }, 0, 0, &other);
    // Destroying the field drops its pending task. The task tagged with &other runs on each of the
    // three steps, so other reaches 3 while ran stays 0.
    field.reset();
    for (int step = 0; step < 3; ++step)
        mainframe.step(false);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(other, 3);
}

TEST_F(FieldTest, ObjectsOutlivingTheFieldForgetIt)
{
    SharedPtr<Item> kept;
    {
        Field field;
        auto* piece = new Piece(m_journal, "kept");
        field.add_object(piece);
        // A second owner keeps the piece alive past the end of the block, where the field is
        // destroyed.
        kept = SharedPtr<Item>(piece);
    }
    EXPECT_EQ(kept->field(), nullptr);
}

TEST_F(FieldTest, PrizesOfTheMission)
{
    // Mission 2 has two prizes: the first has a sprite and the event wood, the second has no
    // sprite. Indexes outside 0..count-1 give nullptr.
    m_field.set_map_id(2);
    ASSERT_EQ(m_field.prize_count(), 2);
    ASSERT_NE(m_field.prize(0), nullptr);
    EXPECT_EQ(m_field.prize(0)->event, StrCache("wood"));
    EXPECT_NE(m_field.prize(0)->sprite, nullptr);
    EXPECT_EQ(m_field.prize(1)->sprite, nullptr);
    EXPECT_EQ(m_field.prize(-1), nullptr);
    EXPECT_EQ(m_field.prize(2), nullptr);
    // Mission 203 has no prizes, so index 0 is already out of range.
    m_field.set_map_id(203);
    EXPECT_EQ(m_field.prize_count(), 0);
    EXPECT_EQ(m_field.prize(0), nullptr);
}

TEST_F(FieldTest, TheExplosionLog)
{
    // Each log is a set: the repeated chain 3 is kept once, and the negative kind is stored as
    // given.
    m_field.add_exploded_kind(-1);
    m_field.add_exploded_kind(2);
    m_field.add_plate_explosion(1);
    m_field.add_chain_explosion(3);
    m_field.add_chain_explosion(3);
    EXPECT_EQ(m_field.explosions().kinds, (std::set<int>{-1, 2}));
    EXPECT_EQ(m_field.explosions().plates, (std::set<int>{1}));
    EXPECT_EQ(m_field.explosions().chains, (std::set<int>{3}));
    EXPECT_FALSE(m_field.explosions().gloom);
    m_field.mark_gloom_changed();
    EXPECT_TRUE(m_field.explosions().gloom);
}

} // namespace
} // namespace vek
