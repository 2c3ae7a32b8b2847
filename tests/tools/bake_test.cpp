// The baker: its files read back through the engine's own readers, its
// bytes repeated run to run, and bad entries refused with file and line.
#include "tools/bake/bakers.h"
#include "tools/bake/input.h"

#include "Art/bitmap.h"
#include "Art/font.h"
#include "Art/texture.h"
#include "audio/mixer.h"
#include "audio/pcm.h"
#include "sprite/imagesprite.h"
#include "sprite/spriteloader.h"
#include "sprite/spritelogic.h"
#include "sprite/textsprite.h"

#include "res/ressource.h"

#include "base/bstream.h"
#include "base/membuffer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

namespace {

using namespace vek;

// The fixture baked once for the Baked tests. It makes ten files: the font gives its .fnb and its
// page fonts/small_0.png, and each of the eight other entries gives one file at its own path. The
// textures, backdrop and parts that the sprite, scene and tree entries name are not among them.
// Tree parts read name:texture:x:y:w:h:condition, with "-" for none. Tree events read
// when:name:value:ms, and sprite events read event:var=value:ms.
const char* const k_fixture =
    "// One entry of each kind.\n"
    "font \"fonts/small.fnb\" size 12\n"
    "\n"
    "picture \"things/knife.png\" style icon size \"(48, 40)\" color \"#a0522d\" label \"Knife\"\n"
    "sprite \"things/knife.spr\" texture \"things/knife.png\" size \"(48, 40)\" pivot \"(10, 30)\"\n"
    "sprite \"things/chest.spr\" texture \"things/knife.png\" size \"(48, 40)\" vars \"lid:3 state:2\" base_bit 8"
    " events \"open:state=1:600 shut:lid=2:100\"\n"
    "sound \"sound/ui/click.ogg\" synth blip pitch 880 ms 120 seed 17\n"
    "music \"music/title.ogg\" mood calm seconds 2 seed 3\n"
    "scene \"locations/loc1/scene.spr\" backdrop \"locations/loc1/back.png\" parts \"locations/loc1/parts\""
    " zones \"troll pass10 stick1 stick2 bag heap cup\" vars \"troll:2 snow:3 zoom:2\""
    " texts \"cost_p1 cost_p2\" font \"fonts/small.fnb\" zooms \"zoom:bag,cup\"\n"
    "tree \"map/map.spr\" texture \"map/back.png\" size \"(400, 300)\" position \"(2, 96)\" base_bit 8"
    " vars \"gate:3 lit:2:off,on\" parts \"room1:map/r1.png:100:50:60:40:- gate_2:map/g2.png:100:80:60:20:gate=2"
    " room1/lamp:map/l.png:200:50:20:20:gate=1,lit=1\" clickable \"room1\"\n"
    "tree \"story/0/slide0.spr\" size \"(100, 100)\" inherit 40 click none vars \"state:3\""
    " events \"state=0:phase:1:400 state=1:swap:0:200 state=1:phase:3:600\"\n";

// Bakes the text as if read from "fixture.bake", so error messages begin "fixture.bake:N: ".
// Returns each baked file's bytes under its path.
std::map<std::string, std::string> bake_text(const std::string& text)
{
    // A fresh baker for each call, so nothing baked earlier carries into this bake.
    bake::Baker baker;
    std::map<std::string, std::string> files;
    // Parsing comes first, and a bad entry throws before any file is made. The map is keyed by
    // path, so the order the baker returns files in does not matter to callers.
    for (bake::File& file : baker.bake(bake::parse(text, "fixture.bake")))
        files[file.path] = file.bytes;
    return files;
}

// The message of the error the bake stops with; empty when it does not.
std::string bake_error(const std::string& text)
{
    // Only bake::Error is caught. Any other exception reaches gtest and fails the test, instead of
    // counting as a refused entry.
    try {
        bake_text(text);
    } catch (const bake::Error& e) {
        // what() carries the "file:line: " prefix that BadEntriesStopNamingFileAndLine checks for.
        return e.what();
    }
    return std::string();
}

// Reads the baked bytes with the engine's own PNG reader, through a read-only memory buffer and a
// byte stream. The result is the reader's own, so false means the engine could not load the file.
bool read_png(Bitmap& bitmap, const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    return bitmap.read_png(stream);
}

// The pixel's alpha, 0 to 255, as the engine's bitmap reports it. The picture tests count "drawn"
// and "clear" pixels by it.
int alpha_at(const Bitmap& bitmap, int x, int y)
{
    return bitmap.get_pixel({x, y}).a;
}

// Shares one bake of k_fixture across all its tests, since baking the font and the scene each time
// would be slow. The tests only read the shared files and never change them.
class Baked : public ::testing::Test {
protected:
    // The map lives on the heap behind a static pointer, so it is built once before the suite's
    // first test and freed after its last.
    static void SetUpTestSuite() { s_files = new std::map<std::string, std::string>(bake_text(k_fixture)); }
    static void TearDownTestSuite()
    {
        delete s_files;
        s_files = nullptr;
    }
    // An unknown path gives an empty string instead of throwing. The test then fails in the
    // engine's reader with a plain assertion, not with an exception.
    const std::string& file(const std::string& path)
    {
        // Static, so the returned reference stays valid after the call.
        static const std::string none;
        const auto found = s_files->find(path);
        return found == s_files->end() ? none : found->second;
    }
    static std::map<std::string, std::string>* s_files;
};

// Null outside the suite, and set only between SetUpTestSuite and TearDownTestSuite.
std::map<std::string, std::string>* Baked::s_files = nullptr;

// Reads the baked font back with the engine's font reader. It then checks the metrics, the glyph
// set and the placement of each glyph on its page.
TEST_F(Baked, TheFontReadsInItsBinaryFormAndItsPageHoldsEachGlyph)
{
    // Ten files from k_fixture: the font's .fnb and page, plus one file for each of its eight
    // other entries.
    EXPECT_EQ(s_files->size(), 10u);
    const std::string& bytes = file("fonts/small.fnb");
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    Font font;
    // "fnb" selects the binary form. Nothing may be left over afterwards, or the baker wrote bytes
    // the reader does not expect.
    ASSERT_TRUE(font.read(&buffer, "fnb"));
    EXPECT_EQ(buffer.remaining(), 0);
    // The page is named beside the font, which resolves it from its own folder.
    EXPECT_EQ(font.texture().id().m_name.str(), "small_0.png");
    // The line height, given size 12, must fall between 12 and 18 pixels.
    EXPECT_GE(font.line_height(), 12);
    EXPECT_LE(font.line_height(), 18);
    // These code points all need glyphs: space, "A", "g", "~", and three Latin-1 letters. Each
    // failing code is printed.
    for (const int code : {0x20, 0x41, 0x67, 0x7E, 0xC0, 0xE9, 0xFF})
        EXPECT_TRUE(font.has_glyph(code)) << code;
    // These have none: two control codes, three Latin-1 signs that are not letters, and the euro
    // sign, which lies beyond Latin-1.
    for (const int code : {0x1F, 0x7F, 0xA9, 0xD7, 0xF7, 0x20AC})
        EXPECT_FALSE(font.has_glyph(code)) << code;
    // DejaVu kerns "A" before "V" closer.
    EXPECT_LT(font.kerning().at({'A', 'V'}), 0);
    // Offsets run down from the line's top: letters stand on one baseline,
    // a descender goes below it and stays in the line.
    const auto bottom = [&font](int code) {
        const Font::Glyph& g = font.glyphs().at(code);
        return g.yoffset + g.height;
    };
    // "H" and "x" end on the same row, the baseline. "H" is taller, so its top is higher and its
    // yoffset smaller.
    EXPECT_EQ(bottom('H'), bottom('x'));
    EXPECT_LT(font.glyphs().at('H').yoffset, font.glyphs().at('x').yoffset);
    // "g" reaches below the baseline but still ends within line_height.
    EXPECT_GT(bottom('g'), bottom('x'));
    EXPECT_LE(bottom('g'), font.line_height());
    EXPECT_GE(font.glyphs().at('H').yoffset, 0);

    Bitmap page;
    ASSERT_TRUE(read_png(page, file("fonts/small_0.png")));
    // The page keeps its alpha channel, because the glyphs are drawn as alpha over a clear ground.
    ASSERT_EQ(page.format(), Bitmap::BF_RGBA8);
    EXPECT_TRUE(page.fits(2048));
    for (const auto& entry : font.glyphs()) {
        const Font::Glyph& g = entry.second;
        // Glyphs with no width, such as the space, take no room on the page and have nothing to
        // check.
        if (g.width == 0)
            continue;
        // Each glyph's rectangle must lie inside the page before its pixels are read.
        ASSERT_LE(g.x + g.width, page.size().x) << entry.first;
        ASSERT_LE(g.y + g.height, page.size().y) << entry.first;
        // The strongest alpha inside the glyph's rectangle must pass 128. A glyph whose rectangle
        // points at empty page fails here.
        int ink = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x)
                ink = std::max(ink, alpha_at(page, x, y));
        EXPECT_GT(ink, 128) << "glyph " << entry.first << " has no ink on the page";
    }
    // Glyphs sit on the page apart: the column left of "A" stays clear.
    const Font::Glyph& a = font.glyphs().at('A');
    for (int y = a.y; y < a.y + a.height; ++y)
        EXPECT_EQ(alpha_at(page, a.x - 1, y), 0);
}

// Loads the knife sprite through the engine's sprite loader, wrapped as a resource image the way
// the engine hands file bytes to it.
TEST_F(Baked, TheSpriteFileLoadsAsAnImageSpriteOfItsTexture)
{
    const std::string& bytes = file("things/knife.spr");
    SharedPtr<ResImage> image(new ResImage);
    image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size())));
    SpriteLoader loader;
    // The ResID is the .spr path with 0 as its second value, the same form the assertions below
    // compare against.
    SharedPtr<Resource> loaded = loader.create(ResDesc(type_of<Sprite>(), ResID("things/knife.spr", 0)), image);
    auto* sprite = dynamic_cast<ImageSprite*>(loaded.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture().id(), ResID("things/knife.png", 0));
    EXPECT_EQ(sprite->size(), Vector2<float>(48, 40));
    EXPECT_EQ(sprite->pivot(), Vector2<float>(10, 30));
    // The entry gives no placement key, so the sprite gets placement_full.
    EXPECT_EQ(sprite->placement(), placement_full);
}

// Loads baked sprite bytes the way the previous test does. The result is null when the loaded
// resource is not a Sprite, so callers must check it before use.
SharedPtr<Sprite> load_sprite(const std::string& bytes, const char* name)
{
    SharedPtr<ResImage> image(new ResImage);
    image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size())));
    SpriteLoader loader;
    SharedPtr<Resource> loaded = loader.create(ResDesc(type_of<Sprite>(), ResID(name, 0)), image);
    return SharedPtr<Sprite>(dynamic_cast<Sprite*>(loaded.get()));
}

// The file's root: an image sprite showing the texture over the size.
void expect_picture(const SharedPtr<Sprite>& sprite, const char* texture, Vector2<float> size)
{
    ASSERT_TRUE(sprite);
    auto* image = dynamic_cast<ImageSprite*>(sprite.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->texture().id(), ResID(texture, 0));
    EXPECT_EQ(sprite->size(), size);
}

// A sprite's variables sit from its base bit up, clear of the state bits its
// owner sets; each event comes once, near the end of its time, after its
// variable takes the value, and not before.
TEST_F(Baked, ASpriteWithEventsSendsEachOnceItsVariableHoldsItsValue)
{
    // The chest entry: vars lid:3 and state:2 from bit 8, and events open when state=1 after 600
    // ms and shut when lid=2 after 100 ms.
    SharedPtr<Sprite> sprite = load_sprite(file("things/chest.spr"), "things/chest.spr");
    ASSERT_TRUE(sprite);
    std::vector<std::pair<std::string, int>> heard;
    int now = 0;
    // &heard is the connection's key, and the same key disconnects it at the end.
    sprite->get_logic().events.connect(
        [&](SpriteLogic::Event event) { heard.emplace_back(event.name.c_str(), now); }, &heard);
    // Ticks every 40 ms up to and including end, and leaves now one step past it. Event times are
    // therefore seen only to within 40 ms.
    const auto run_to = [&](int end) {
        for (; now <= end; now += 40)
            sprite->tick({-1, now});
    };
    // The owner's own bits change no variable.
    sprite->set_state_bits(0xff, 0x2b);
    EXPECT_EQ(sprite->get_var(StrCache("state")), 0);
    EXPECT_EQ(sprite->get_var(StrCache("lid")), 0);
    // With state 0 and lid 0 no event's condition holds, so two seconds pass in silence.
    run_to(2000);
    EXPECT_TRUE(heard.empty());

    sprite->set_var(StrCache("state"), 1);
    // Setting a variable changes only its own bits, so the owner's 0x2b survives.
    EXPECT_EQ(sprite->state() & 0xff, 0x2b);
    const int set_at = now;
    run_to(set_at + 3000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, "open");
    // The event is set for 600 ms after the change. With 40 ms ticks it must arrive no sooner than
    // 500 ms and at most one tick after 600, that is by 640. It arrives only once, even though
    // state stays 1 for three seconds.
    EXPECT_GE(heard[0].second, set_at + 500);
    EXPECT_LE(heard[0].second, set_at + 640);

    heard.clear();
    // lid=2 is a state lid:3 has, so shut comes 100 ms later. Open is not repeated, since state is
    // still 1.
    sprite->set_var(StrCache("lid"), 2);
    run_to(now + 1000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, "shut");
    sprite->get_logic().events.disconnect(&heard);
}

// The zones are found by name and hit at their own place, never at the
// backdrop's; each state of a variable has a child active in that state only.
TEST_F(Baked, TheSceneHasAClickableChildPerZoneAndAStateChildPerValue)
{
    // The fixture scene: zones troll, pass10, stick1, stick2, bag, heap and cup, and vars troll:2,
    // snow:3 and zoom:2. Bag and cup are in zoom's close-up.
    SharedPtr<Sprite> scene = load_sprite(file("locations/loc1/scene.spr"), "locations/loc1/scene.spr");
    // The entry gives no size, and the backdrop comes out 1024 by 768.
    ASSERT_NO_FATAL_FAILURE(expect_picture(scene, "locations/loc1/back.png", {1024, 768}));
    // Picking the scene's centre finds nothing, because the backdrop itself is never a hit.
    EXPECT_EQ(scene->pick(scene->world_center()), nullptr) << "the backdrop is hit";
    // The location screen draws the scene as it stands: the backdrop covers
    // the screen from its top left corner.
    RectF backdrop;
    float angle = 0;
    // The world rectangle at the origin shows the scene is drawn unmoved, and the angle is only
    // filled in by the call.
    scene->get_world_rect(backdrop, angle);
    EXPECT_EQ(backdrop.x, 0);
    EXPECT_EQ(backdrop.y, 0);
    EXPECT_EQ(backdrop.width, 1024);
    EXPECT_EQ(backdrop.height, 768);
    // Only the main view's zones are listed. Bag and cup sit on the close-up panel, which is
    // hidden while zoom is 0.
    for (const char* zone : {"troll", "pass10", "stick1", "stick2", "heap"}) {
        SCOPED_TRACE(zone);
        Sprite* found = scene->find(StrCache(zone), false);
        ASSERT_NE(found, nullptr);
        auto* image = dynamic_cast<ImageSprite*>(found);
        ASSERT_NE(image, nullptr);
        // A zone's texture is the parts folder, then its name, then ".png".
        EXPECT_EQ(image->texture().id(), ResID(std::string("locations/loc1/parts/") + zone + ".png", 0));
        // Picking at the zone's own centre returns that zone, so zones lie above the backdrop and
        // do not cover each other there.
        EXPECT_EQ(scene->pick(found->world_center()), found);
        // Inside the backdrop.
        const RectI r = found->get_rect_int();
        const RectI all = scene->get_rect_int();
        EXPECT_TRUE(r.x >= all.x && r.y >= all.y && r.x + r.width <= all.x + all.width &&
                    r.y + r.height <= all.y + all.height);
    }
    struct Var {
        const char* name;
        int states;
    };
    // Each variable gets one child per state, named name_value. For troll that gives troll_0 and
    // troll_1, which are distinct from the zone named troll.
    for (const Var var : {Var{"troll", 2}, Var{"snow", 3}}) {
        for (int value = 0; value < var.states; ++value) {
            scene->set_var(StrCache(var.name), value);
            EXPECT_EQ(scene->get_var(StrCache(var.name)), value) << var.name;
            for (int other = 0; other < var.states; ++other) {
                const std::string child = std::string(var.name) + "_" + std::to_string(other);
                Sprite* found = scene->find(StrCache(child.c_str()), false);
                ASSERT_NE(found, nullptr) << child;
                // After set_var, only the child whose value matches is active, and the rest are
                // inactive.
                EXPECT_EQ(found->is_active(true), other == value) << child << " in state " << value;
                // A state's picture is never taken for a zone.
                EXPECT_EQ(scene->pick(found->world_center()), nullptr) << child;
            }
        }
    }
    // The texts the game fills in, in the scene's font, never hit; they
    // stand under the zones, the first in the first zone's column, and
    // above the variables' states.
    const RectI first_zone = scene->find(StrCache("troll"), false)->get_rect_int();
    const RectI lowest_zone = scene->find(StrCache("heap"), false)->get_rect_int();
    const RectI first_state = scene->find(StrCache("troll_0"), false)->get_rect_int();
    for (const char* name : {"cost_p1", "cost_p2"}) {
        auto* text = dynamic_cast<TextSprite*>(scene->find(StrCache(name), false));
        ASSERT_NE(text, nullptr) << name;
        // The text is a "{&name}" placeholder that the game fills in.
        EXPECT_EQ(text->text(), std::string("{&") + name + "}");
        EXPECT_EQ(text->font().id(), ResID("fonts/small.fnb", 0));
        EXPECT_EQ(scene->pick(text->world_center()), nullptr) << name;
        const RectI r = text->get_rect_int();
        EXPECT_GE(r.y, lowest_zone.y + lowest_zone.height) << name;
        EXPECT_LE(r.y + r.height, first_state.y) << name;
    }
    // The first text starts in the first zone's column, at its x.
    EXPECT_EQ(scene->find(StrCache("cost_p1"), false)->get_rect_int().x, first_zone.x);
    // Setting one variable leaves the other as it was.
    scene->set_var(StrCache("snow"), 2);
    scene->set_var(StrCache("troll"), 1);
    EXPECT_EQ(scene->get_var(StrCache("snow")), 2);
}

// A part with a place stands centred on it at its own size, wherever the
// grid would have put it; a close-up's zone keeps its place on the panel.
TEST(BakeScene, PlacedPartsStandWhereTheyAreGiven)
{
    // Places give the centre, then the width and height, so the rectangle's corner is the centre
    // minus half the size. Door at 700,400 sized 140 by 220 starts at 630,290. The panel zoom_view
    // at 512,380 sized 900 by 400 starts at 62,180. Cup at 300,380 sized 80 by 60 starts at
    // 260,350, even on the panel.
    const std::map<std::string, std::string> files = bake_text(
        "scene \"locations/loc2/scene.spr\" backdrop \"locations/loc2/back.png\" parts \"locations/loc2/parts\""
        " zones \"door heap cup\" vars \"lit:2 zoom:2\" zooms \"zoom:cup\""
        " places \"door:700:400:140:220 lit_0:700:300:40:40 lit_1:700:300:60:60 zoom_view:512:380:900:400"
        " cup:300:380:80:60\"\n");
    SharedPtr<Sprite> scene = load_sprite(files.at("locations/loc2/scene.spr"), "locations/loc2/scene.spr");
    struct Expected {
        const char* name;
        RectI rect;
    };
    for (const Expected& e : {Expected{"door", {630, 290, 140, 220}}, Expected{"lit_0", {680, 280, 40, 40}},
                              Expected{"lit_1", {670, 270, 60, 60}}, Expected{"zoom_view", {62, 180, 900, 400}},
                              Expected{"cup", {260, 350, 80, 60}}}) {
        Sprite* found = scene->find(StrCache(e.name), false);
        ASSERT_NE(found, nullptr) << e.name;
        const RectI r = found->get_rect_int();
        EXPECT_EQ(std::make_tuple(r.x, r.y, r.width, r.height),
                  std::make_tuple(e.rect.x, e.rect.y, e.rect.width, e.rect.height))
            << e.name;
    }
    // The door's given centre hits the door.
    EXPECT_EQ(scene->pick({700, 400}), scene->find(StrCache("door"), false));
    // The unplaced zone takes the grid's first cell, not a placed part's.
    const RectI heap = scene->find(StrCache("heap"), false)->get_rect_int();
    // Heap has no place, so it goes to the grid's first cell at 32,136. The placed door and cup
    // take no grid cell before it.
    EXPECT_EQ(std::make_tuple(heap.x, heap.y), std::make_tuple(32, 136));
}

// A close-up's zones stand on its panel, below the gold counter: shown and
// hit only while its variable is 1, and then over the main view's zones.
TEST_F(Baked, ACloseUpShowsItsZonesOnlyWhileOpen)
{
    // The fixture's close-up comes from zooms "zoom:bag,cup", and its panel is named after the
    // variable with "_view".
    SharedPtr<Sprite> scene = load_sprite(file("locations/loc1/scene.spr"), "locations/loc1/scene.spr");
    Sprite* panel = scene->find(StrCache("zoom_view"), false);
    ASSERT_NE(panel, nullptr);
    const RectI main = scene->find(StrCache("troll"), false)->get_rect_int();
    // The main view's zones start at y 130 or lower down, below the gold counter.
    EXPECT_GE(main.y, 130) << "a zone under the gold counter";
    // Opening and then closing again checks that closing hides the panel's zones once more.
    for (int open : {0, 1, 0}) {
        SCOPED_TRACE(open);
        scene->set_var(StrCache("zoom"), open);
        EXPECT_EQ(panel->is_active(true), open == 1);
        for (const char* zone : {"bag", "cup"}) {
            Sprite* found = scene->find(StrCache(zone), false);
            ASSERT_NE(found, nullptr) << zone;
            // Bag and cup hang under the panel, so they show and hide with it.
            EXPECT_EQ(found->parent(), panel) << zone;
            // Picking a close-up zone finds it only while zoom is 1. While closed, nothing is hit
            // there.
            EXPECT_EQ(scene->pick(found->world_center()), open ? found : nullptr) << zone;
            const RectI r = found->get_rect_int();
            const RectI p = panel->get_rect_int();
            EXPECT_TRUE(r.x >= p.x && r.y >= p.y && r.x + r.width <= p.x + p.width &&
                        r.y + r.height <= p.y + p.height) << zone;
        }
    }
    // The panel covers the main view's zones and is itself never hit.
    const RectI p = panel->get_rect_int();
    // The panel reaches from the left of the main zone troll to beyond its right, and starts above
    // it.
    EXPECT_TRUE(p.x <= main.x && p.y <= main.y && p.x + p.width >= main.x + main.width);
    scene->set_var(StrCache("zoom"), 1);
    // A point 4 pixels inside the panel's lower right corner, with the close-up open, hits
    // nothing, so the panel itself is not a hit.
    EXPECT_EQ(scene->pick({float(p.x + p.width - 4), float(p.y + p.height - 4)}), nullptr);
}

// A tree's parts stand where the entry puts them, show in their states only
// and are hit only when clickable; the variables keep their values by number
// and by name.
TEST_F(Baked, ATreeHasItsPartsShownInTheirStatesOnly)
{
    // The map tree: map/back.png at 400 by 300, placed at 2,96, with vars gate:3 and lit:2:off,on
    // from bit 8.
    SharedPtr<Sprite> tree = load_sprite(file("map/map.spr"), "map/map.spr");
    ASSERT_NO_FATAL_FAILURE(expect_picture(tree, "map/back.png", {400, 300}));
    EXPECT_EQ(tree->position(), Vector2<float>(2, 96));

    Sprite* room = tree->find(StrCache("room1"), false);
    ASSERT_NE(room, nullptr);
    // Centred on its point, from the picture's top left.
    EXPECT_EQ(room->world_center(), Vector2<float>(102, 146));
    EXPECT_EQ(tree->pick(room->world_center()), room);
    Sprite* gate = tree->find(StrCache("gate_2"), false);
    // The part room1/lamp is found by its last name, "lamp".
    Sprite* lamp = tree->find(StrCache("lamp"), false);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(dynamic_cast<ImageSprite*>(gate)->texture().id(), ResID("map/g2.png", 0));

    // The gate_2 part shows only when gate is 2. The lamp needs gate=1 and lit=1, and lit=1 is
    // named "on".
    struct Case {
        int gate;
        const char* lit;
        bool gate_shown, lamp_shown;
    };
    const Case cases[] = {
        {0, "off", false, false}, {2, "off", true, false}, {1, "off", false, false}, {1, "on", false, true},
        {2, "on", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gate) + " " + c.lit);
        tree->set_var(StrCache("gate"), c.gate);
        // set_var_by_name turns the value's name into its number: "off" is 0 and "on" is 1.
        tree->set_var_by_name(StrCache("lit"), StrCache(c.lit));
        EXPECT_EQ(tree->get_var(StrCache("gate")), c.gate);
        EXPECT_EQ(tree->get_var_name(StrCache("lit")), StrCache(c.lit));
        EXPECT_EQ(gate->is_active(true), c.gate_shown);
        EXPECT_EQ(lamp->is_active(true), c.lamp_shown);
        // room1's condition is "-", so it is shown in every case.
        EXPECT_TRUE(room->is_active(true));
        // Only the clickable part is ever hit.
        EXPECT_EQ(tree->pick(gate->world_center()), nullptr);
    }
    // The variables lie above the bits the sprite's owner sets, which leave
    // them be.
    ASSERT_NE(tree->own_logic(), nullptr);
    EXPECT_EQ(tree->own_logic()->base_bit(), 8);
    tree->set_var(StrCache("gate"), 2);
    // Setting all eight low bits and then clearing them leaves gate at 2, because its bits start
    // at base_bit 8.
    for (const int bits : {0xff, 0}) {
        tree->set_state_bits(0xff, bits);
        EXPECT_EQ(tree->get_var(StrCache("gate")), 2);
        EXPECT_TRUE(gate->is_active(true));
    }
    // A part hung under another stands at its own place and hides with it.
    EXPECT_EQ(lamp->parent(), room);
    // A hung part's point is still measured from the tree's picture, not from its parent: 2+200,
    // 96+50, which is 202,146.
    EXPECT_EQ(lamp->world_center(), Vector2<float>(202, 146));
    // Hiding room1 makes the lamp under it inactive, while gate_2, which hangs under no part,
    // stays active.
    room->set_hidden(true);
    EXPECT_FALSE(lamp->is_active(true));
    EXPECT_TRUE(gate->is_active(true));
}

// The events of a tree come the given time after their state begins, once,
// and again when the state begins anew.
TEST_F(Baked, ATreesEventsComeAfterTheirStateBegins)
{
    // The slide tree: vars state:3, inherit 40, click none, and events phase 1 at 400 ms in state
    // 0, then swap 0 at 200 ms and phase 3 at 600 ms in state 1.
    SharedPtr<Sprite> slide = load_sprite(file("story/0/slide0.spr"), "story/0/slide0.spr");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->inherit(), 40);
    EXPECT_EQ(slide->clickability(), Sprite::Clickability::none);
    std::vector<std::pair<std::string, int>> heard;
    std::vector<int> when;
    int clock = 0;
    slide->get_logic().events.connect(
        [&](SpriteLogic::Event event) {
            heard.emplace_back(event.name.c_str(), event.value);
            when.push_back(clock);
            // Each event names the sprite it came from.
            EXPECT_EQ(event.sprite, slide.get());
        },
        &heard);
    // Ticks every 50 ms up to and including until, leaving clock one step past it. After
    // run(1000), clock is 1050.
    const auto run = [&](int until) {
        for (; clock <= until; clock += 50)
            slide->tick({-1, clock});
    };
    // state already starts at 0. Setting 2 first makes the change to 0 a fresh start of state 0,
    // which begins its timer at clock 0.
    slide->set_var(StrCache("state"), 2);
    slide->set_var(StrCache("state"), 0);
    run(1000);
    ASSERT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"phase", 1}}));
    // 400 is a whole number of 50 ms ticks, so the event lands exactly at 400.
    EXPECT_EQ(when[0], 400);
    slide->set_var(StrCache("state"), 1);
    // left is 1050, the first tick after state 1 begins. Its two events come 200 and 600 ms later,
    // in the order of their times.
    const int left = clock;
    run(3000);
    ASSERT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"phase", 1}, {"swap", 0}, {"phase", 3}}));
    EXPECT_EQ(when[1] - left, 200);
    EXPECT_EQ(when[2] - left, 600);
    // A state begun again sends its event again.
    slide->set_var(StrCache("state"), 2);
    slide->set_var(StrCache("state"), 0);
    run(4000);
    EXPECT_EQ(heard.back(), (std::pair<std::string, int>{"phase", 1}));
    EXPECT_EQ(heard.size(), 4u);
    slide->get_logic().events.disconnect(&heard);
}

// Decodes each baked sound with the engine's own decoder and checks its rate, channels, length and
// loudness.
TEST_F(Baked, SoundsDecodeAsTheEngineDecodesThem)
{
    struct Case {
        const char* path;
        int channels;
        double seconds;
    };
    // The frame counts follow from 44100 Hz: the click's 0.12 s is 5292 frames in mono, and the
    // music's 2 s is 88200 frames in stereo.
    const Case cases[] = {
        {"sound/ui/click.ogg", 1, 0.12},
        // A loop lasts exactly its seconds.
        {"music/title.ogg", 2, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string& bytes = file(c.path);
        ASSERT_EQ(sound_format(bytes.data(), bytes.size()), 1);
        Pcm pcm;
        ASSERT_EQ(decode_pcm(bytes.data(), bytes.size(), pcm), MIXER_OK);
        EXPECT_EQ(pcm.rate, 44100);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.frames(), std::llround(c.seconds * 44100));
        // The peak sample must pass 0.2, so the sound can be heard, and stay below 1.0, so it does
        // not reach full scale.
        float peak = 0;
        for (float s : pcm.samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(peak, 1.0f);
    }
}

TEST(BakePictures, EachStyleHasItsSizeAndSomethingDrawn)
{
    struct Case {
        const char* entry;
        int width;
        int height;
    };
    // Each style's default size, or the size that comes from its keys. A button stacks four states
    // of 48 pixels by default, so 192 by 192. With two states of (100, 30) it is 100 by 60. A gem
    // with four variants lies side by side, 256 by 64.
    const Case cases[] = {
        {"style scene label \"Hut\"", 1024, 768},
        {"style backdrop size \"(64, 48)\"", 64, 48},
        {"style panel label \"Notes\"", 256, 128},
        // States stack downwards, variants side by side.
        {"style button label \"Play\"", 192, 4 * 48},
        {"style button label \"Play\" states 2 size \"(100, 30)\"", 100, 60},
        {"style icon label \"Knife\" symbol \"K\"", 64, 64},
        {"style portrait label \"Shaman\" color \"#7a9a3c\"", 128, 128},
        // Drawn as the scene draws the speaker, in the thing's own colours.
        {"style portrait label \"Shaman\" shape figure size \"(160, 200)\"", 160, 200},
        {"style plate label \"Progress\"", 144, 48},
        {"style gem kind 5 variants 4", 4 * 64, 64},
        {"style gem kind 14", 64, 64},
        {"style tile pattern cell index 3", 64, 64},
        {"style tile pattern plate index 2", 64, 64},
        {"style tile pattern chain index 1", 64, 64},
        {"style tile pattern liana", 64, 64},
        {"style tile pattern gloom index 9", 64, 64},
        {"style tile pattern border index 11", 64, 64},
        {"style tile pattern road index 15", 64, 64},
        {"style cursor shape wait", 32, 32},
        {"style cursor size \"(48, 48)\"", 48, 48},
        {"style logo label \"Quorvale\"", 1024, 768},
        {"style ring size \"(150, 150)\"", 150, 150},
        {"style place place cave", 1024, 768},
        {"style thing shape chest", 96, 96},
        {"style thing shape bag", 96, 96},
        {"style thing shape photo size \"(130, 150)\"", 130, 150},
        {"style logo label \"Quorvale\" size \"(560, 200)\"", 560, 200},
        {"style sign shape tick", 64, 64},
        {"style sign shape swap_v size \"(120, 120)\"", 120, 120},
        {"style button states 1 sign clock size \"(180, 120)\"", 180, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each entry is baked on its own as one picture at "p.png".
        const auto files = bake_text(std::string("picture \"p.png\" ") + c.entry + "\n");
        Bitmap bitmap;
        ASSERT_TRUE(read_png(bitmap, files.at("p.png")));
        EXPECT_EQ(bitmap.size(), Vector2<int>(c.width, c.height));
        // At least one pixel must have some alpha, so the picture is not empty.
        int drawn = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                drawn += alpha_at(bitmap, x, y) > 0;
        EXPECT_GT(drawn, 0);
    }
}

// A PNG has an alpha channel only when some pixel is translucent, so that
// the engine draws the rest unblended; the colours are the same either way.
TEST(BakePictures, APngHasAlphaOnlyWithATranslucentPixel)
{
    using bake::Canvas;
    using bake::Rgba;
    // An opaque colour that the cases paint with, alone or over other layers.
    const Rgba colour{0.2f, 0.4f, 0.6f, 1};
    struct Case {
        const char* what;
        std::function<void(Canvas&)> paint;
        unsigned format;
    };
    // Each case paints a 5 by 3 canvas. The format the engine reads back depends only on whether
    // some pixel ends with alpha below 255.
    const Case cases[] = {
        {"every pixel opaque", [&](Canvas& c) { c.fill_by([&](float, float) { return colour; }); }, Bitmap::BF_RGB8},
        {"opaque over a translucent layer",
         [&](Canvas& c) {
             // A translucent layer painted under an opaque one leaves every pixel opaque, so the
             // PNG still has no alpha.
             c.fill_by([&](float, float) { return Rgba{1, 1, 1, 0.3f}; });
             c.fill_by([&](float, float) { return colour; });
         },
         Bitmap::BF_RGB8},
        {"the last pixel left clear",
         [&](Canvas& c) { c.fill_by([&](float x, float y) { return x > 4 && y > 2 ? Rgba{} : colour; }); },
         Bitmap::BF_RGBA8},
        {"one pixel a step short of opaque",
         [&](Canvas& c) {
             // One pixel in the top row at alpha 254 is enough for RGBA8.
             c.fill_by([&](float x, float y) { return x > 2 && y < 1 ? Rgba{0.2f, 0.4f, 0.6f, 254 / 255.0f} : colour; });
         },
         Bitmap::BF_RGBA8},
        {"nothing drawn", [](Canvas&) {}, Bitmap::BF_RGBA8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(5, 3);
        c.paint(canvas);
        Bitmap bitmap;
        ASSERT_TRUE(read_png(bitmap, bake::png_bytes(canvas)));
        EXPECT_EQ(bitmap.format(), c.format);
        ASSERT_EQ(bitmap.size(), Vector2<int>(5, 3));
        // The canvas's own 8-bit pixels. Whatever the format, the bitmap read back must match them
        // in all four channels, so RGB8 reads back with the alpha equal to the canvas's 255.
        const std::vector<unsigned char> rgba = canvas.rgba8();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const auto p = bitmap.get_pixel({x, y});
                // The canvas pixels go row by row, four bytes each, so pixel x,y starts at 4 times
                // (5y + x).
                const unsigned char* q = &rgba[std::size_t(4 * (5 * y + x))];
                EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}), std::vector<int>({q[0], q[1], q[2], q[3]}))
                    << x << ", " << y;
            }
    }
    // As baked: whole-screen pictures lose the channel, cut-out shapes keep it.
    const std::pair<const char*, unsigned> baked[] = {
        {"style backdrop size \"(64, 48)\"", Bitmap::BF_RGB8},
        {"style scene size \"(64, 48)\" label \"Hut\"", Bitmap::BF_RGB8},
        {"style place place cave size \"(64, 48)\"", Bitmap::BF_RGB8},
        {"style ring size \"(64, 64)\"", Bitmap::BF_RGBA8},
        {"style thing shape chest", Bitmap::BF_RGBA8},
    };
    for (const auto& b : baked) {
        SCOPED_TRACE(b.first);
        Bitmap bitmap;
        ASSERT_TRUE(read_png(bitmap, bake_text(std::string("picture \"p.png\" ") + b.first + "\n").at("p.png")));
        EXPECT_EQ(bitmap.format(), b.second);
    }
}

// A ring is a rim alone: what lies under its middle and its corners shows
// through, the rim itself is opaque.
TEST(BakePictures, ARingsMiddleAndCornersStayClear)
{
    // A 150 by 150 ring centred at 75,75.
    const auto files = bake_text("picture \"p.png\" style ring size \"(150, 150)\"\n");
    Bitmap bitmap;
    ASSERT_TRUE(read_png(bitmap, files.at("p.png")));
    // Within 60 pixels of the middle, and the corners.
    for (int y = 15; y < 135; ++y)
        for (int x = 15; x < 135; ++x)
            if ((x - 75) * (x - 75) + (y - 75) * (y - 75) <= 60 * 60) {
                ASSERT_EQ(alpha_at(bitmap, x, y), 0) << x << ", " << y;
            }
    // Each corner, two pixels in, lies outside the ring's circle and must be clear.
    for (const Vector2<int>& corner : {Vector2<int>(2, 2), Vector2<int>(147, 2), Vector2<int>(2, 147),
                                       Vector2<int>(147, 147)})
        EXPECT_EQ(alpha_at(bitmap, corner.x, corner.y), 0) << corner.x << ", " << corner.y;
    // Across the rim at the four sides.
    for (const Vector2<int>& rim : {Vector2<int>(75, 5), Vector2<int>(5, 75), Vector2<int>(145, 75),
                                    Vector2<int>(75, 145)})
        EXPECT_EQ(alpha_at(bitmap, rim.x, rim.y), 255) << rim.x << ", " << rim.y;
}

// A backdrop's bands are drawn into it, each in its own colour, and the gaps
// between them keep the backdrop's: one opaque picture, one layer to fill.
TEST(BakePictures, ABackdropsBandsAreDrawnIntoIt)
{
    // Bands read x,width,#rrggbb,label and are separated by ";". Red covers x 10 to 90, and blue
    // covers x 110 to 190, on a black backdrop 200 wide.
    const auto files = bake_text("picture \"p.png\" style backdrop size \"(200, 100)\" color \"#000000\" "
                                 "bands \"10,80,#ff0000,Red;110,80,#0000ff,Blue land\"\n");
    Bitmap bitmap;
    ASSERT_TRUE(read_png(bitmap, files.at("p.png")));
    ASSERT_EQ(bitmap.format(), Bitmap::BF_RGB8) << "opaque, so baked without alpha";
    // The picture is RGB8, so each pixel is three bytes, red first. Pixel x,y starts at (y × width
    // + x) × 3.
    const auto* pixels = static_cast<const unsigned char*>(bitmap.data());
    auto pixel = [&](int x, int y) { return pixels + (y * bitmap.size().x + x) * 3; };
    // Near the top of each band, clear of the light in its middle and its name.
    EXPECT_GT(pixel(50, 3)[0], 200);
    EXPECT_LT(pixel(50, 3)[2], 60);
    EXPECT_GT(pixel(150, 3)[2], 200);
    EXPECT_LT(pixel(150, 3)[0], 60);
    // The gaps are the backdrop's own dark top.
    for (int x : {5, 100, 195})
        EXPECT_LT(pixel(x, 3)[0] + pixel(x, 3)[2], 40) << x;
}

// Every shape of a location's look, in a square box and a wide one: clear
// at the box's corners so the backdrop shows round it, solid in its middle,
// the same bytes each bake. A soft effect is seen without covering; "none"
// is nothing at all and "area" a faint hit area over the box's ellipse.
TEST(BakePictures, EveryThingStandsClearInItsBoxAndRepeats)
{
    // Solid shapes must reach alpha 200 in the box's middle. Soft ones need only 60, and must
    // never be fully opaque anywhere.
    const char* const solid[] = {
        "figure", "spirit", "creature", "bat", "moth", "bird", "heap", "stone", "rocks", "stick", "branches",
        "liana", "mushroom", "flower", "tree", "ice", "water", "fire", "smoke", "door", "door_open", "gate",
        "gate_open", "arch", "ladder", "ladder_broken", "grating", "pillar", "altar", "tombstone", "sign", "wall",
        "hole", "chest", "chest_open", "box", "table", "bed", "cupboard", "shelf", "drawer", "chair", "pot",
        "bottle", "key", "lock", "chain", "coins", "gem", "ball", "mask", "paper", "book", "picture",
        "tambourine", "staff", "net", "lamp", "radio", "cage", "bones", "medallion", "shield", "sword", "idol",
        "star", "lever", "wheel", "basket", "cloth", "plate", "machine", "crack", "sparkle", "panel"};
    const char* const soft[] = {"glow", "light", "dark", "mist"};
    std::vector<std::pair<std::string, int>> cases; // shape, the least peak alpha in the middle
    for (const char* shape : solid)
        cases.emplace_back(shape, 200);
    for (const char* shape : soft)
        cases.emplace_back(shape, 60);
    cases.emplace_back("none", 0);
    cases.emplace_back("area", 0);
    for (const auto& c : cases)
        for (const Vector2<int> size : {Vector2<int>(96, 96), Vector2<int>(150, 60)}) {
            const std::string entry = "picture \"p.png\" style thing shape " + c.first + " size \"(" +
                                      std::to_string(size.x) + ", " + std::to_string(size.y) + ")\"\n";
            SCOPED_TRACE(entry);
            const std::string bytes = bake_text(entry).at("p.png");
            // Baking the same entry twice must give the same bytes.
            EXPECT_TRUE(bytes == bake_text(entry).at("p.png"));
            Bitmap bitmap;
            ASSERT_TRUE(read_png(bitmap, bytes));
            ASSERT_EQ(bitmap.size(), size);
            // All four corner pixels stay clear, so the backdrop shows round the shape.
            for (const Vector2<int>& corner :
                 {Vector2<int>(0, 0), Vector2<int>(size.x - 1, 0), Vector2<int>(0, size.y - 1), size - Vector2<int>(1, 1)})
                EXPECT_EQ(alpha_at(bitmap, corner.x, corner.y), 0) << corner.x << ", " << corner.y;
            int middle = 0, anywhere = 0;
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) {
                    const int a = alpha_at(bitmap, x, y);
                    anywhere = std::max(anywhere, a);
                    // The middle is the central half of the box on each axis. For 96 wide, |2x −
                    // 96| < 48 keeps x from 25 to 71. For 60 high, y runs from 16 to 44.
                    if (std::abs(2 * x - size.x) < size.x / 2 && std::abs(2 * y - size.y) < size.y / 2)
                        middle = std::max(middle, a);
                }
            if (c.first == "none") {
                EXPECT_EQ(anywhere, 0);
            } else if (c.first == "area") {
                // Too faint to see, yet the pointer's hit test finds it.
                EXPECT_EQ(alpha_at(bitmap, size.x / 2, size.y / 2), 1);
                EXPECT_LE(anywhere, 1);
                EXPECT_EQ(alpha_at(bitmap, size.x / 2, 1), alpha_at(bitmap, size.x / 2, size.y / 2));
            } else {
                EXPECT_GE(middle, c.second);
                if (c.second < 200) {
                    EXPECT_LT(anywhere, 255) << "a soft effect covers nothing fully";
                }
            }
        }
    // A given colour replaces the shape's own; a label is drawn on it.
    const auto plain = bake_text("picture \"p.png\" style thing shape ball\n").at("p.png");
    EXPECT_FALSE(plain == bake_text("picture \"p.png\" style thing shape ball color \"#20a040\"\n").at("p.png"));
    EXPECT_FALSE(plain == bake_text("picture \"p.png\" style thing shape ball label \"Ball\"\n").at("p.png"));
}

// Every place covers its whole picture, repeats its bytes, and its seed
// moves what stands in it.
TEST(BakePictures, EveryPlaceIsOpaqueAndItsSeedVariesIt)
{
    for (const char* place : {"snow", "cave", "castle", "home", "store", "hut", "secret"}) {
        SCOPED_TRACE(place);
        const std::string entry = std::string("picture \"p.png\" style place place ") + place;
        // A place picture without a size is 1024 by 768, and two bakes of it must be identical.
        const std::string bytes = bake_text(entry + "\n").at("p.png");
        EXPECT_TRUE(bytes == bake_text(entry + "\n").at("p.png"));
        // Small, to keep the test quick.
        const std::string small = entry + " size \"(256, 192)\"";
        const std::string seed0 = bake_text(small + "\n").at("p.png");
        // With no seed, the bytes equal those with seed 0. Seed 1 and a given colour each change
        // them.
        EXPECT_TRUE(seed0 == bake_text(small + " seed 0\n").at("p.png")) << "the seed's default is 0";
        EXPECT_FALSE(seed0 == bake_text(small + " seed 1\n").at("p.png"));
        EXPECT_FALSE(seed0 == bake_text(small + " color \"#402060\"\n").at("p.png"));
        Bitmap bitmap;
        ASSERT_TRUE(read_png(bitmap, bytes));
        ASSERT_EQ(bitmap.size(), Vector2<int>(1024, 768));
        // Counts pixels that are not fully opaque, which must be none.
        int clear = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                clear += alpha_at(bitmap, x, y) != 255;
        EXPECT_EQ(clear, 0);
    }
}

// The label is drawn: a labelled panel differs from a bare one, and a
// label too wide for the picture is shrunk to stay inside it.
TEST(BakePictures, LabelsAreDrawnInsideThePicture)
{
    // The same black scene with and without a long label, compared column by column on the red
    // channel.
    const auto bare = bake_text("picture \"p.png\" style scene size \"(200, 60)\" color \"#000000\"\n");
    const auto named = bake_text(
        "picture \"p.png\" style scene size \"(200, 60)\" color \"#000000\" label \"A very long name for a place\"\n");
    Bitmap a, b;
    ASSERT_TRUE(read_png(a, bare.at("p.png")));
    ASSERT_TRUE(read_png(b, named.at("p.png")));
    int changed_columns = 0;
    for (int x = 0; x < 200; ++x) {
        bool changed = false;
        for (int y = 0; y < 60; ++y)
            changed = changed || a.get_pixel({x, y}).r != b.get_pixel({x, y}).r;
        changed_columns += changed;
        // The frame's band at the sides stays clear of text.
        if (x < 8 || x >= 192) {
            EXPECT_FALSE(changed) << x;
        }
    }
    // More than 100 of the 200 columns change, so the label is drawn across a wide span and not
    // shrunk away.
    EXPECT_GT(changed_columns, 100);
}

// A picture named ".jpg" is a JPEG of the same drawing, laid on black: the
// engine reads it back at its size, close to the PNG of the same entry.
TEST(BakePictures, AJpgPictureIsTheDrawingOnBlack)
{
    const std::string keys = " style logo size \"(320, 240)\" label \"Quorvale\" color \"#24406a\"\n";
    // One bake makes both files from the same keys, so they differ only in encoding.
    const auto files = bake_text("picture \"p.jpg\"" + keys + "picture \"p.png\"" + keys);
    Bitmap jpg, png;
    MemBuffer buffer(Buffer::READ, files.at("p.jpg").data(), static_cast<int>(files.at("p.jpg").size()));
    BStream stream(&buffer);
    // Read with the engine's JPEG reader through a memory buffer, as read_png does for PNGs.
    ASSERT_TRUE(jpg.read_jpg(stream));
    ASSERT_TRUE(read_png(png, files.at("p.png")));
    ASSERT_EQ(jpg.size(), Vector2<int>(320, 240));
    long difference = 0;
    int clear = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const auto a = jpg.get_pixel({x, y});
            const auto b = png.get_pixel({x, y});
            // The logo is opaque, so laying it on black changes nothing, and the two pictures can
            // be compared channel by channel.
            clear += b.a != 255;
            difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    EXPECT_EQ(clear, 0) << "a logo covers its whole picture";
    // JPEG's loss: a few levels a channel on average.
    EXPECT_LT(difference / (320 * 240 * 3), 4);
}

TEST(Bake, TwoBakesOfTheSameInputAreByteIdentical)
{
    // The fixture plus four more entries: a gem picture, two synthesised sounds and a piece of
    // music.
    const std::string text = std::string(k_fixture) +
                              "picture \"g.png\" style gem kind 6 variants 4 color \"#4060e0\"\n"
                              "sound \"s.ogg\" synth noise pitch 3000 ms 200 seed 5\n"
                              "sound \"t.ogg\" synth swoosh pitch 2000 ms 300 seed 5\n"
                              "music \"m.ogg\" mood tense seconds 1 seed 9\n";
    const auto first = bake_text(text);
    const auto second = bake_text(text);
    // 14 files: ten from the fixture and one for each added entry.
    EXPECT_EQ(first.size(), 14u);
    for (const auto& file : first) {
        ASSERT_EQ(second.count(file.first), 1u) << file.first;
        // The two bakes must hold the same paths with byte-for-byte identical contents.
        EXPECT_TRUE(file.second == second.at(file.first)) << file.first;
    }
    // The seed is what varies a sound: another seed, other bytes.
    const auto reseeded = bake_text("sound \"s.ogg\" synth noise pitch 3000 ms 200 seed 6\n");
    EXPECT_FALSE(reseeded.at("s.ogg") == first.at("s.ogg"));
}

TEST(Bake, BadEntriesStopNamingFileAndLine)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"picture", "without its path"},
        {"sketch \"a.png\"", "\"sketch\" is no kind"},
        {"picture \"a.png\" style icon colour \"#ffffff\"", "picture has no key \"colour\""},
        {"picture \"a.png\" style icon label", "key \"label\" without a value"},
        {"picture \"a.png\" style icon label \"A\" label \"B\"", "key \"label\" given twice"},
        {"picture \"a.png\" label \"A\"", "picture needs style"},
        {"picture \"a.png\" style mural", "style \"mural\" is none of"},
        {"picture \"a.png\" style icon color \"#12345\"", "color \"#12345\" is no colour"},
        {"picture \"a.png\" style icon size \"(0, 10)\"", "size \"(0, 10)\" is no size"},
        {"picture \"a.png\" style icon size \"64\"", "size \"64\" is no size"},
        {"picture \"a.png\" style button states 5", "states 5 is not in 1..4"},
        {"picture \"a.png\" style gem kind x", "kind \"x\" is no whole number"},
        {"picture \"a.png\" style icon states 2", "picture style icon has no key \"states\""},
        {"picture \"a.png\" style tile", "picture needs pattern"},
        {"picture \"a.png\" style sign", "picture needs shape"},
        {"picture \"a.png\" style sign shape tick label \"V\"", "picture style sign takes no label"},
        {"picture \"a.png\" style backdrop size \"(100, 50)\" bands \"0,20,#ff0000\"",
         "bands \"0,20,#ff0000\" is no \"x,width,#rrggbb,label\""},
        {"picture \"a.png\" style backdrop size \"(100, 50)\" bands \"90,20,#ff0000,A\"",
         "band \"90,20,#ff0000,A\" leaves the picture"},
        {"picture \"a.png\" style backdrop size \"(100, 50)\" bands \"0,20,red,A\"", "is no colour"},
        {"picture \"a.png\" style icon bands \"0,20,#ff0000,A\"", "picture style icon has no key \"bands\""},
        {"picture \"a.png\" style button sign star", "sign \"star\" is none of"},
        {"picture \"a.png\" style icon sign tick", "picture style icon has no key \"sign\""},
        {"picture \"a.png\" style tile pattern road index 32", "index 32 is not in 0..31"},
        {"picture \"a.png\" style thing", "picture needs shape"},
        {"picture \"a.png\" style thing shape teapot", "shape \"teapot\" is none of"},
        {"picture \"a.png\" style thing shape door place snow", "picture style thing has no key \"place\""},
        {"picture \"a.png\" style place", "picture needs place"},
        {"picture \"a.png\" style place place moon", "place \"moon\" is none of"},
        {"picture \"a.png\" style place place snow seed -1", "seed -1 is not in 0..2147483647"},
        {"picture \"a.png\" style place place snow label \"Pass\"", "picture style place has no key \"label\""},
        {"picture \"a.png\" style icon seed 2", "picture style icon has no key \"seed\""},
        {"picture \"a.gif\" style icon", "\"a.gif\" is no relative path ending \".png\" or \".jpg\""},
        {"picture \"../a.png\" style icon", "\"../a.png\" is no relative path"},
        {"picture \"/tmp/a.png\" style icon", "\"/tmp/a.png\" is no relative path"},
        {"picture \"a.png\" style icon label \"open", "fixture.bake:3: "},
        {"font \"f.fnb\"", "font needs size"},
        {"font \"f.fnb\" size 200", "size 200 is not in 6..96"},
        {"font \"f.fnb\" size 12 face \"NoSuchFace.ttf\"", "NoSuchFace.ttf: no typeface"},
        {"sprite \"s.spr\" size \"(4, 4)\"", "sprite needs texture"},
        {"sprite \"s.spr\" texture \"a.png\"", "sprite needs size"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" pivot \"centre\"", "pivot \"centre\" is no point"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid\"", "sprite variable \"lid\" is no name:states"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" base_bit 32", "base_bit 32 is not in 0..31"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"a:256 b:256 c:256\" base_bit 16",
         "more than 32 bits"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" events \"open:lid=1:500\"", "sprite events need vars"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" events \"open:lid=1\"",
         "\"open:lid=1\" is no event:var=value:ms"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" events \"open:lid=x:500\"",
         "is no event:var=value:ms"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" events \":lid=1:500\"",
         "is no event:var=value:ms"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" events \"open:lid=1:0\"",
         "is no event:var=value:ms"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" events \"open:door=1:500\"",
         "names no variable of the sprite"},
        {"sprite \"s.spr\" texture \"a.png\" size \"(4, 4)\" vars \"lid:2\" events \"open:lid=2:500\"",
         "waits for a state the variable lacks"},
        {"scene \"s.spr\" parts \"p\"", "scene needs backdrop"},
        {"scene \"s.spr\" backdrop \"b.png\"", "scene needs parts"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" vars \"snow\"", "\"snow\" is no name:states"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" vars \"snow:1\"", "\"snow:1\" is no name:states"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" vars \":2\"", "\":2\" is no name:states"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" vars \"a:2 a:3\"", "\"a\" comes twice"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a a\"", "\"a\" comes twice"},
        // A zone named as a variable's state picture would be found in its place.
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a_1\" vars \"a:2\"", "\"a_1\" comes twice"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" vars \"a:256 b:256 c:256 d:256 e:2\"",
         "more than 32 bits"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" texts \"cost\"", "scene texts need font"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"cost\" texts \"cost\" font \"f.fnb\"",
         "\"cost\" comes twice"},
        {"scene \"s.spr\" backdrop \"b.png\" size \"(400, 200)\" parts \"p\" zones \"a b c\" vars \"d:2 e:2 f:2\"",
         "do not fit"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" vars \"z:2\" zooms \"z\"",
         "is no \"variable:zone,zone\""},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" vars \"z:2\" zooms \"y:a\"",
         "\"y\", none of the scene's vars"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" vars \"z:2\" zooms \"z:b\"",
         "none of the scene's zones"},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" places \"a:10:10:5\"",
         "\"a:10:10:5\" is no \"name:x:y:w:h\""},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" places \"a:10:10:0:5\"",
         "is no \"name:x:y:w:h\""},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" places \"a:10:10:5:5:9\"",
         "is no \"name:x:y:w:h\""},
        {"scene \"s.spr\" backdrop \"b.png\" parts \"p\" zones \"a\" places \"a:1:1:5:5 a:2:2:5:5\"",
         "places names \"a\" twice"},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"b/a:p.png:1:1:2:2:-\"", "\"b/a\" hangs under no earlier part"},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"a:p.png:1:1:2:2:- a/a:p.png:1:1:2:2:-\"", "\"a\" comes twice"},
        {"tree \"t.spr\" texture \"a.png\"", "tree needs size"},
        {"tree \"t.spr\" size \"(4, 4)\" vars \"a\"", "\"a\" is no name:states[:names]"},
        {"tree \"t.spr\" size \"(4, 4)\" vars \"a:1\"", "\"a\" states: \"1\" is no number in 2..256"},
        {"tree \"t.spr\" size \"(4, 4)\" vars \"a:3:x,y\"", "\"a\" names 2 values of its 3"},
        {"tree \"t.spr\" size \"(4, 4)\" vars \"a:2 a:2\"", "\"a\" comes twice"},
        {"tree \"t.spr\" size \"(4, 4)\" vars \"a:256 b:256 c:256 d:256 e:2\"", "more than 32 bits"},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"a:p.png:1:1:2:2\"", "\"a:p.png:1:1:2:2\" is no name:texture"},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"a:p.png:1:1:2:2:- a:q.png:1:1:2:2:-\"", "\"a\" comes twice"},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"a:p.png:1:1:0:2:-\"", "\"a\" width: \"0\""},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"a:p.png:1:1:2:2:b=1\"", "\"b=1\" names no variable"},
        {"tree \"t.spr\" size \"(4, 4)\" vars \"b:2\" parts \"a:p.png:1:1:2:2:b=2\"",
         "condition \"b=2\": \"2\" is no number in 0..1"},
        {"tree \"t.spr\" size \"(4, 4)\" parts \"a:p.png:1:1:2:2:-\" clickable \"c\"", "clickable \"c\" is no part"},
        {"tree \"t.spr\" size \"(4, 4)\" events \"-:phase:1\"", "\"-:phase:1\" is no when:name:value:ms"},
        {"tree \"t.spr\" size \"(4, 4)\" events \"-:phase:1:0\"", "ms: \"0\" is no number"},
        {"tree \"t.spr\" size \"(4, 4)\" click some", "click \"some\" is none of"},
        {"sound \"s.ogg\" synth bell", "synth \"bell\" is none of"},
        {"sound \"s.ogg\" ms 5", "ms 5 is not in 10..10000"},
        {"music \"m.ogg\" mood sad", "mood \"sad\" is none of"},
        // The font's page is a file of its own.
        {"picture \"fonts/small_0.png\" style icon",
         "\"fonts/small_0.png\" is made already by fixture.bake:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string message =
            bake_error(std::string("font \"fonts/small.fnb\" size 8\n// fine so far\n") + c.line + "\n");
        // rfind from position 0 finds the prefix only at the start, so the message must begin with
        // the file and line.
        EXPECT_EQ(message.rfind("fixture.bake:3: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// Gives each test a fresh folder under the system's temporary directory, named by the process id.
// The folder is emptied before the test and removed after it.
class BakeFolder : public ::testing::Test {
protected:
    BakeFolder() : m_root(std::filesystem::temp_directory_path() / ("bake_test_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ~BakeFolder() override { std::filesystem::remove_all(m_root); }

    // A path inside the test's folder.
    std::string path(const std::string& name) const { return (m_root / name).string(); }
    // Writes through a temporary stream that closes at the end of the statement. It makes no
    // folders, so the name's folder must already exist.
    void put(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    // The whole file read as bytes, or an empty string if it cannot be opened.
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The program's exit code, with what it printed in `output`.
    int run(const std::string& arguments, std::string& output) const
    {
        // BAKE_EXE is the program's path, given when the test is built. Standard output and error
        // both go into output.txt, so output holds everything the program printed.
        const std::string command = std::string(BAKE_EXE) + " " + arguments + " >" + path("output.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        output = read("output.txt");
        // A program stopped by a signal has no exit code and gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path m_root;
};

TEST_F(BakeFolder, WritesOnlyFilesWhoseBytesChanged)
{
    // The folders out/a do not exist yet, so the write must create them. true means the file was
    // written.
    EXPECT_TRUE(bake::write_if_changed(path("out/a/b.txt"), "one"));
    const auto written = std::filesystem::last_write_time(path("out/a/b.txt"));
    // Moves the time back an hour, so a rewrite of the same bytes would show as a changed time.
    std::filesystem::last_write_time(path("out/a/b.txt"), written - std::chrono::hours(1));
    // The same bytes: nothing is written, the call returns false, and the old time stays.
    EXPECT_FALSE(bake::write_if_changed(path("out/a/b.txt"), "one"));
    EXPECT_EQ(std::filesystem::last_write_time(path("out/a/b.txt")), written - std::chrono::hours(1));
    EXPECT_TRUE(bake::write_if_changed(path("out/a/b.txt"), "two"));
    EXPECT_EQ(read("out/a/b.txt"), "two");
    // No "b.txt.part" is left beside the written file.
    EXPECT_FALSE(std::filesystem::exists(path("out/a/b.txt.part")));
}

TEST_F(BakeFolder, TheProgramBakesEveryInputAndStopsOnABadOneBeforeWriting)
{
    put("one.bake", "sound \"sound/a.ogg\" ms 20\n");
    put("two.bake", "picture \"ui/p.png\" style panel size \"(16, 16)\"\n");
    std::string output;
    // Two inputs, each with one entry, make two files, and both are written the first time.
    ASSERT_EQ(run(path("one.bake") + " " + path("two.bake") + " --out " + path("out"), output), 0) << output;
    EXPECT_EQ(output, "bake: 2 files, 2 written, 0 removed\n");
    EXPECT_TRUE(std::filesystem::exists(path("out/sound/a.ogg")));
    EXPECT_TRUE(std::filesystem::exists(path("out/ui/p.png")));
    ASSERT_EQ(run(path("one.bake") + " " + path("two.bake") + " --out " + path("out"), output), 0) << output;
    // A second run with the same inputs writes nothing, since no bytes changed.
    EXPECT_EQ(output, "bake: 2 files, 0 written, 0 removed\n");
    // A file no entry makes any more goes, and with it a stray one.
    put("out/ui/stray.png", "x");
    ASSERT_EQ(run(path("one.bake") + " --out " + path("out"), output), 0) << output;
    // Baking one.bake alone removes two files: ui/p.png, which only two.bake made, and the stray
    // file.
    EXPECT_EQ(output, "bake: 1 files, 0 written, 2 removed\n");
    EXPECT_TRUE(std::filesystem::exists(path("out/sound/a.ogg")));
    EXPECT_FALSE(std::filesystem::exists(path("out/ui/p.png")));
    // Restores both files before the bad input is tried.
    ASSERT_EQ(run(path("one.bake") + " " + path("two.bake") + " --out " + path("out"), output), 0) << output;

    put("bad.bake", "sound \"sound/b.ogg\" ms 20\n\nsound \"sound/c.ogg\" pitch high\n");
    EXPECT_EQ(run(path("bad.bake") + " --out " + path("out"), output), 1);
    EXPECT_EQ(output, "bake: " + path("bad.bake") + ":3: pitch \"high\" is no whole number\n");
    EXPECT_FALSE(std::filesystem::exists(path("out/sound/b.ogg")));

    // An input that cannot be read exits with 1 and names the file.
    EXPECT_EQ(run(path("missing.bake") + " --out " + path("out"), output), 1);
    EXPECT_EQ(output, "bake: " + path("missing.bake") + ": cannot be read\n");
    // Without --out the program exits with 2.
    EXPECT_EQ(run(path("one.bake"), output), 2);
}

} // namespace
