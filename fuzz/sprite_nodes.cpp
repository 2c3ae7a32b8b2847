// Saved sprite nodes, timers, logics and sprites read from any bytes. The
// first byte chooses the reader: 0 a tree of nodes through a counted
// pointer, 1 a timer, 2 a logic, 3 a sprite tree (every sprite kind among
// them), 4 an image sprite through a counted pointer, 5 an image sprite
// through its own read (as a holder reads a member), 6 a sound sprite, 7 an
// extern sprite, 8 a camera sprite, 9 a spline controller, 10 any other
// controller, each through a counted pointer, 11 and 12 a text sprite as 4
// and 5, its text then laid out in a font made here, 13 a deformer through
// a counted pointer, set on an image sprite with a grid and a timer.
//
// Checks beside the sanitizers: a tree that read without error can be
// ticked, copied and released (no loop, no dangling link), and a sprite tree
// also drawn, picked and hit; a timer or a logic that read without error
// writes a form that reads back to itself; a spline controller that read
// without error drives every property of a sprite, splits into components
// and writes a form that reads back to itself; any other controller that
// read without error writes a form that reads back to itself and runs on an
// image sprite among named siblings, its keys edited and, for an effect
// controller, its effect applied in every manner.
#include "fuzz.h"
#include "written.h"

#include "../tests/engine/Art/fonts.h"
#include "../tests/engine/Art/nullartist.h"

#include "sprite/controllers/animationcontroller.h"
#include "Art/artist.h"
#include "sprite/camerasprite.h"
#include "sprite/canvassprite.h"
#include "sprite/controllers/effectcontroller.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/externsprite.h"
#include "sprite/framesprite.h"
#include "sprite/controllers/fxcontrollers.h"
#include "sprite/imagesprite.h"
#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/lensdeformer.h"
#include "sprite/controllers/sckmap.h"
#include "sprite/controllers/sckspline.h"
#include "sprite/soundsprite.h"
#include "sprite/sprite.h"
#include "sprite/spritebase.h"
#include "sprite/spritecontroller.h"
#include "sprite/spritelogic.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"
#include "sprite/textsprite.h"
#include "sprite/traildeformer.h"
#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "res/resrecord.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

// Puts the selector byte 0 in front, so run hands the seed to read_tree<SpriteBase> and then
// exercise; the rest is the tree as a counted pointer writes it.
std::string tree_form(const SharedPtr<SpriteBase>& root)
{
    return std::string(1, '\0') + written([&](BStream& s) { s.write_shared(root); });
}

// Runs a read tree through the calls a live one gets; nothing here checks a result, so any fault
// is left to the sanitizers.
void exercise(const SharedPtr<SpriteBase>& root)
{
    // A loaded tree is taken out of whatever held it.
    root->set_parent(nullptr);
    // Time 40 comes twice, so a tick at an unchanged time runs as well as the forward steps up to
    // 5000.
    for (int t : {0, 40, 40, 1000, 5000})
        root->tick({-1, t});
    // One tick whose first field is 0 rather than the -1 the others use.
    root->tick({0, 3});
    root->is_finished();
    root->visit([](SpriteBase*) {}, 7);
    // The clone is ticked apart from the original and released when this returns, after the
    // original's temporary nodes are dropped.
    SharedPtr<SpriteBase> copy(clone(root.get()));
    copy->tick({-1, 60});
    root->drop_temporary();
}

// Draws into a back end that keeps nothing.
using testing::NullArtist;

// Adds to exercise the calls only sprites have: drawing, picking and hit tests, moving, lookups
// and merging.
void exercise_sprite(const SharedPtr<Sprite>& root)
{
    exercise(root);
    NullArtist artist;
    // Drawing happens only when the artist opens a scene, and the scene is closed again right
    // after.
    if (artist.begin_scene()) {
        root->draw(artist);
        artist.end_scene();
    }
    // Besides two points on the positive side, one point with a negative x.
    for (Vector2<float> p : {Vector2<float>(0, 0), Vector2<float>(10, 10), Vector2<float>(-5, 3)}) {
        root->pick(p);
        root->hit_test(p);
    }
    root->random_point();
    root->move_by(Vector2<float>(1, 2));
    root->vertices();
    root->find(StrCache("a"), true);
    SharedPtr<Sprite> other(new Sprite);
    // Merges the read tree into a new sprite that is dropped straight after, so merging from read
    // data runs too.
    other->merge_from(root);
}

// Reads an object with its own read from the bytes after the selector, and only a clean read goes
// on to the round trip.
template <class T>
void read_back(const std::string& bytes)
{
    ErrorCount errors;
    IntrusivePtr<T> object(new T);
    // The first byte is run's selector, so the buffer starts one in and is one shorter; run's
    // minimum size of 2 leaves it at least one byte.
    MemBuffer buffer(Buffer::READ, bytes.data() + 1, static_cast<int>(bytes.size() - 1));
    BStream stream(&buffer);
    object->read(stream);
    if (errors.count == 0) {
        // Read back, the written form is written again unchanged (flags
        // read as any non-zero byte come back as 1, older versions as the
        // current one).
        const std::string again = written([&](BStream& s) { object->write(s); });
        // A fresh object reads the rewritten form without error and must write it back byte for
        // byte.
        IntrusivePtr<T> copy(new T);
        MemBuffer copy_buffer(Buffer::READ, again.data(), static_cast<int>(again.size()));
        BStream copy_stream(&copy_buffer);
        expect_no_error("reading a written form", [&] { copy->read(copy_stream); });
        VEK_FUZZ_CHECK(written([&](BStream& s) { copy->write(s); }) == again);
    }
}

// A tree through a counted pointer, exercised when it read without error.
template <class T, class F>
void read_tree(const std::string& bytes, F&& use)
{
    // The counter covers the whole read; use is called only when no error was counted and a root
    // came back.
    ErrorCount errors;
    SharedPtr<T> root;
    {
        // Buffer and stream live only for the read, so use gets the tree with no stream left open
        // behind it.
        MemBuffer buffer(Buffer::READ, bytes.data() + 1, static_cast<int>(bytes.size() - 1));
        BStream stream(&buffer);
        stream.read_shared(root);
    }
    if (errors.count == 0 && root)
        use(root);
}

// An object reading its own form, outside any reference to it: a parent
// its form names is not held by anything once read.
template <class T, class F>
void read_own(const std::string& bytes, F&& use)
{
    // The object exists before the read, so unlike read_tree there is no null case: only a counted
    // error skips use.
    ErrorCount errors;
    SharedPtr<T> object(new T);
    {
        MemBuffer buffer(Buffer::READ, bytes.data() + 1, static_cast<int>(bytes.size() - 1));
        BStream stream(&buffer);
        object->read(stream);
    }
    if (errors.count == 0)
        use(object);
}

// A small font with kerning held in code, so that read text sprites lay
// their text out without the resource service.
ResHandle<Font> held_font()
{
    // Built on the first call and kept for every later run, so each text sprite is given the same
    // font record.
    static SharedPtr<ResRecord> record;
    if (!record) {
        auto* font = new Font;
        testing::InfoFile file = testing::sample_info();
        // Five code points get the same glyph values, added to the sample info before it is turned
        // to text and read as a font.
        for (int code : {int('a'), int('b'), int(' '), 0x3002, 0xFF0C})
            file.glyphs.push_back({code, 0, 0, 6, 12, 1, -2, 7});
        testing::read_font(*font, testing::info_text(file), "fnt");
        record = ResRecord::from_resource(SharedPtr<Resource>(font));
    }
    // Each call makes a new handle on the one record, under the name held.fnt.
    ResHandle<Font> handle;
    handle.assign(record, ResID("held.fnt", 0));
    return handle;
}

void exercise_text(const SharedPtr<TextSprite>& text)
{
    // The held font takes the place of any font name that was read, so layout runs without loading
    // a file.
    text->set_font(held_font());
    // The resolver doubles the name and reports success on even lengths: "ab" gives "abab" and
    // true, "a" gives "aa" and false, so both outcomes come up.
    text->set_resolver([](const std::string& name, std::string& value) {
        value = name + name;
        return name.size() % 2 == 0;
    });
    exercise_sprite(text);
    text->get_display_text();
    // Fits to a width of 300 with factors 1, 0.5 and -1, then to a width of -1.
    for (float factor : {1.0f, 0.5f, -1.0f})
        text->fit_to_text(300, factor);
    text->fit_to_text(-1, 1);
}

// A loaded deformer bends a moving grid sprite; its properties are read
// and written back.
void exercise_deformer(const SharedPtr<SpriteDeformer>& deformer)
{
    // The sprite is 64 by 32 with its pivot centred, a 3 by 2 grid and a timer, so the deformer
    // has vertices to move as it ticks.
    SharedPtr<ImageSprite> sprite(new ImageSprite);
    sprite->set_size(Vector2<float>(64, 32));
    sprite->center_pivot();
    sprite->set_grid({3, 2});
    sprite->set_timer(new SpriteTimer);
    sprite->set_deformer(deformer);
    // Moves the sprite before each tick: at t = 40 the position is (40, 20), and at t = 5 it is
    // (5, 2), since t / 2 divides integers.
    for (int t : {0, 5, 20, 40, 400, 1000}) {
        sprite->set_position(Vector2<float>(float(t), float(t / 2)));
        sprite->tick({-1, t});
        sprite->vertices();
    }
    std::vector<int> ids;
    deformer->collect_ids(ids);
    // Every property id the deformer reports is read out and set back with the same values.
    for (int id : ids) {
        const int count = deformer->element_count(id);
        // Only float properties of 1 to 65536 (1 << 16) elements are used, which bounds the vector
        // made next; a count of 0 or another element type is skipped.
        if (count <= 0 || count > 1 << 16 || deformer->element_type(id) != type_of<float>())
            continue;
        std::vector<float> values(static_cast<std::size_t>(count));
        deformer->property(PropertyOwner::op_get, id, values.data());
        deformer->property(PropertyOwner::op_set, id, values.data());
    }
    sprite->vertices();
    // The clone is taken after the properties were set back and is asked for its vertices too.
    SharedPtr<ImageSprite> copy(clone(sprite.get()));
    copy->vertices();
    // The deformed sprite then gets the full sprite pass, drawing and picking included.
    exercise_sprite(sprite);
}

void exercise_spline(const SharedPtr<SCKSpline>& controller)
{
    // The read controller's shared form must read back without error and write the same bytes
    // again.
    const std::string form = written([&](BStream& s) { s.write_shared(controller); });
    SharedPtr<SCKSpline> again;
    {
        MemBuffer buffer(Buffer::READ, form.data(), static_cast<int>(form.size()));
        BStream stream(&buffer);
        expect_no_error("reading a written form", [&] { stream.read_shared(again); });
    }
    VEK_FUZZ_CHECK(again && written([&](BStream& s) { s.write_shared(again); }) == form);

    // Taken out of the tree it was read in before any copy is made of it.
    controller->set_parent(nullptr);
    const int property = controller->property();
    // Five property ids: the one the controller was read with, then position, colour, alpha and
    // visibility; the read one may repeat one of the four.
    for (int id : {property, int(SP_POSITION), int(SP_COLOR), int(SP_ALPHA), int(SP_VISIBLE)}) {
        SharedPtr<Sprite> sprite(new Sprite);
        auto* timer = new SpriteTimer;
        timer->set_period(200);
        sprite->set_timer(timer);
        // Each pass uses a fresh copy with the id changed, so the read controller keeps the
        // property it was read with.
        SharedPtr<SCKSpline> copy(new SCKSpline(*controller));
        copy->set_property(id);
        sprite->add_controller(copy);
        // Ticks reach 400, twice the timer's period of 200.
        for (int t : {0, 40, 150, 400})
            sprite->tick({-1, t});
        // Asks for the first and the last component, by the count the copy gives.
        copy->component(0);
        copy->component(copy->component_count() - 1);
        TypedArray value;
        copy->key_value(0.5f, value);
        copy->nearest_key(0.5f);
        // The key nearest time 0 moves to 0.5, then the sprite restarts and ticks once more at
        // 500.
        copy->move_key(copy->nearest_key(0), 0.5f);
        sprite->restart(true);
        sprite->tick({-1, 500});
    }
}


// The effect every effect controller applies here: a sprite with a child,
// a controller and a timer, held in code so that no file is read.
ResHandle<Sprite> held_effect()
{
    // Made once, by the lambda on the first call; every later call shares the record.
    static const SharedPtr<ResRecord> s_record = [] {
        SharedPtr<Sprite> effect(new Sprite);
        effect->add_child(SharedPtr<Sprite>(new Sprite));
        // A plain controller, a child and a timer with a period of 30 give the effect parts to run
        // when it is applied.
        effect->add_controller(SharedPtr<SpriteBase>(new SpriteController));
        auto* timer = new SpriteTimer;
        timer->set_period(30);
        effect->set_timer(timer);
        return ResRecord::from_resource(effect);
    }();
    ResHandle<Sprite> handle;
    // Every call hands out a new handle on the same record, named "effect".
    handle.assign(s_record, ResID("effect", 0));
    return handle;
}

// Reads the keys every way the interface offers, then edits them: the key nearest 0.5 moves to
// 0.75.
void exercise_keys(KeyController& keys)
{
    std::set<float> times;
    keys.key_times(times);
    std::map<float, KeyValue> exported;
    keys.export_keys(exported);
    TypedArray value;
    keys.key_value(0.5f, value);
    const float nearest = keys.nearest_key(0.5f);
    keys.move_key(nearest, 0.75f);
    keys.value_type();
    // A key is set at 0.25 only when one was exported; the one used is at the earliest time, since
    // std::map keeps its keys in order.
    if (!exported.empty())
        keys.set_key(0.25f, exported.begin()->second);
    // Key controllers that are also property controllers have their first and last components
    // asked for.
    if (auto* property = dynamic_cast<SCProperty*>(&keys)) {
        property->component(0);
        property->component(property->component_count() - 1);
    }
}

void exercise_controller(const SharedPtr<SpriteBase>& controller)
{
    // The same round trip as for spline controllers, through the base pointer.
    const std::string form = written([&](BStream& s) { s.write_shared(controller); });
    SharedPtr<SpriteBase> again;
    {
        MemBuffer buffer(Buffer::READ, form.data(), static_cast<int>(form.size()));
        BStream stream(&buffer);
        expect_no_error("reading a written form", [&] { stream.read_shared(again); });
    }
    VEK_FUZZ_CHECK(again && written([&](BStream& s) { s.write_shared(again); }) == form);

    controller->set_parent(nullptr);
    // An effect controller gets the effect held in code before it is cloned, so no file is looked
    // up for it.
    if (auto* effect = dynamic_cast<EffectController*>(controller.get()))
        effect->set_effect(held_effect());
    // A root holding named siblings, one of them the sprite that carries
    // a copy of the controller.
    SharedPtr<Sprite> root(new Sprite);
    // Asks the root for its logic before any child is added.
    root->get_logic();
    auto* timer = new SpriteTimer;
    timer->set_period(200);
    timer->set_cyclic(SpriteTimer::Cyclic::pingpong);
    root->set_timer(timer);
    // Two siblings named "a" and "b"; the carrier below is named "a" as well, so that name appears
    // twice under the root.
    for (const char* name : {"a", "b"}) {
        SharedPtr<Sprite> sibling(new Sprite);
        sibling->set_name(StrCache(name));
        root->add_child(sibling);
    }
    SharedPtr<ImageSprite> carrier(new ImageSprite);
    carrier->set_name(StrCache("a"));
    carrier->add_child(SharedPtr<Sprite>(new Sprite));
    root->add_child(carrier);
    // The carrier holds a clone, so the read controller itself stays outside the tree.
    SharedPtr<SpriteBase> copy(clone(controller.get()));
    carrier->add_controller(copy);
    // Ticks run to 1000 on a ping-pong timer of period 200, across several periods forward and
    // back.
    for (int t : {0, 40, 150, 190, 260, 400, 1000})
        root->tick({-1, t});
    if (auto* keys = dynamic_cast<KeyController*>(copy.get()))
        exercise_keys(*keys);
    if (auto* effect = dynamic_cast<EffectController*>(copy.get())) {
        // Manners 0 to 4 are tried; the even ones, 0, 2 and 4, are applied recursively and the odd
        // ones not.
        for (int manner = 0; manner <= 4; ++manner) {
            effect->set_manner(static_cast<EffectController::ApplyManner>(manner));
            effect->set_recursive(manner % 2 == 0);
            effect->apply_effect(*carrier);
        }
    }
    // The callback does nothing, so only the walk over the carrier's handles runs.
    carrier->collect_resources([](ResHandleBase&) {});
    root->restart(true);
    root->tick({-1, 2000});
    // The copy comes off the carrier last, after a restart and a late tick.
    carrier->remove_controller(copy.get());
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    // Sprite randomness comes from a source that returns 12345 every time, so it does not vary
    // between runs of one input.
    set_sprite_random_source([] { return 12345; });
    // A selector and at least one byte of body are needed, since every reader skips the first
    // byte.
    if (size < 2)
        return;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first byte is used as it stands, not reduced, so values above 13 reach default and do
    // nothing.
    switch (data[0]) {
    case 0:
        read_tree<SpriteBase>(bytes, exercise);
        break;
    case 1:
        read_back<SpriteTimer>(bytes);
        break;
    case 2:
        read_back<SpriteLogic>(bytes);
        break;
    case 3:
        read_tree<Sprite>(bytes, exercise_sprite);
        break;
    case 4:
        // Each lambda passes the typed pointer on to exercise_sprite, which takes a pointer to
        // Sprite.
        read_tree<ImageSprite>(bytes, [](const SharedPtr<ImageSprite>& image) { exercise_sprite(image); });
        break;
    case 5:
        // The image form read by the object itself rather than through a counted pointer.
        read_own<ImageSprite>(bytes, [](const SharedPtr<ImageSprite>& image) { exercise_sprite(image); });
        break;
    case 6:
        read_tree<SoundSprite>(bytes, [](const SharedPtr<SoundSprite>& sound) {
            exercise_sprite(sound);
            // The sound sprite is hidden and shown again, then its resources are walked.
            sound->set_hidden(true);
            sound->set_hidden(false);
            sound->collect_resources([](ResHandleBase&) {});
        });
        break;
    case 7:
        read_tree<ExternSprite>(bytes, [](const SharedPtr<ExternSprite>& sprite) { exercise_sprite(sprite); });
        break;
    case 8:
        read_tree<CameraSprite>(bytes, [](const SharedPtr<CameraSprite>& camera) { exercise_sprite(camera); });
        break;
    case 9:
        read_tree<SCKSpline>(bytes, exercise_spline);
        break;
    case 10:
        read_tree<SpriteController>(bytes, exercise_controller);
        break;
    case 11:
        read_tree<TextSprite>(bytes, exercise_text);
        break;
    case 12:
        read_own<TextSprite>(bytes, exercise_text);
        break;
    case 13:
        read_tree<SpriteDeformer>(bytes, exercise_deformer);
        break;
    default:
        break;
    }
}

// Each seed starts with the selector byte of the case in run that reads it; the tree seeds grow,
// as more is added to the same roots between writes.
void write_seeds(Seeds& seeds)
{
    sprite_types_anchor();
    SharedPtr<SpriteBase> root(new SpriteBase);
    seeds.add("empty_node", tree_form(root));

    // This timer goes on the root, is written alone as the timer seed and is copied into later
    // sprites.
    auto* timer = new SpriteTimer;
    timer->set_period(500);
    timer->set_cyclic(SpriteTimer::Cyclic::pingpong);
    timer->set_period_spread(40);
    timer->set_start_offset(100);
    root->set_timer(timer);
    root->set_state_condition(3, 1);
    SharedPtr<SpriteBase> child(new SpriteBase);
    auto* follower = new SpriteTimer;
    follower->set_parameter(0);
    child->set_timer(follower);
    // The child is marked temporary, so the tree seed holds a temporary node.
    child->set_temporary(true);
    root->add_controller(child);
    root->add_controller(SharedPtr<SpriteBase>(new SpriteBase));
    SharedPtr<SpriteBase> grandchild(new SpriteBase);
    child->add_controller(grandchild);
    seeds.add("tree", tree_form(root));

    // Timer and logic seeds use the object's own write, as read_back reads them with read and not
    // read_shared.
    seeds.add("timer", std::string(1, '\1') + written([&](BStream& s) { timer->write(s); }));
    seeds.add("default_timer", std::string(1, '\1') + written([](BStream& s) { SpriteTimer().write(s); }));

    SpriteLogic logic;
    // The logic gets a one-bit variable with two value names, a 32-bit one with none, and one
    // parameter.
    logic.set_base_bit(4);
    SpriteLogic::Variable open;
    open.name = StrCache("open");
    open.width = 1;
    open.value_names = {StrCache("no"), StrCache("yes")};
    logic.add_variable(open);
    SpriteLogic::Variable mood;
    mood.name = StrCache("mood");
    mood.width = 32;
    logic.add_variable(mood);
    logic.add_parameter({0, StrCache("angle"), 30});
    seeds.add("logic", std::string(1, '\2') + written([&](BStream& s) { logic.write(s); }));
    sprite_anchor();
    SharedPtr<Sprite> sprite_root(new Sprite);
    sprite_root->set_name(StrCache("a"));
    sprite_root->set_clickability(Sprite::Clickability::full);
    // Each sprite gets its own copy of the timer rather than the one the node root holds.
    sprite_root->set_timer(new SpriteTimer(*timer));
    // Puts selector 3 in front, for read_tree<Sprite> and exercise_sprite.
    auto sprite_form = [](const SharedPtr<Sprite>& root) {
        return std::string(1, '\3') + written([&](BStream& s) { s.write_shared(root); });
    };
    seeds.add("sprite", sprite_form(sprite_root));
    SharedPtr<Sprite> sprite_child(new Sprite);
    // The same bits are passed as mask and as value, 0x80 among them beside the named flags.
    sprite_child->set_inherit_bits(IF_TRANSFORMATION | IF_COLOR | 0x80, IF_TRANSFORMATION | IF_COLOR | 0x80);
    sprite_child->set_shape(SpriteShape::ellipse);
    sprite_child->set_group(2);
    sprite_child->get_logic().add_variable(open);
    sprite_root->add_child(sprite_child);
    SharedPtr<Sprite> temporary_child(new Sprite);
    temporary_child->set_temporary(true);
    temporary_child->set_timer(new SpriteTimer(*timer));
    sprite_child->add_child(temporary_child);
    sprite_root->set_deformer(SharedPtr<SpriteDeformer>(new SpriteDeformer));
    SharedPtr<SpriteController> controller(new SpriteController);
    controller->set_momentary(true);
    sprite_child->add_controller(controller);
    sprite_root->set_rotation(0.5f);
    sprite_root->set_scale(Vector2<float>(2, -1));
    // sprite_tree is the sprite seed plus a child with a temporary grandchild and a momentary
    // controller, a deformer, a rotation and a scale.
    seeds.add("sprite_tree", sprite_form(sprite_root));
    image_sprite_anchor();
    SharedPtr<ImageSprite> image(new ImageSprite);
    image->set_texture_name("pics/tree.png");
    image->set_secondary_texture_name("pics/glow.png");
    image->set_region(placement_projective, {4, 2}, {64, 64});
    image->set_grid({3, 2});
    image->set_shape(SpriteShape::visible);
    image->set_clickability(Sprite::Clickability::full);
    image->set_render_state(k_secondary_combine);
    sprite_root->add_child(image);
    seeds.add("image_sprite_tree", sprite_form(sprite_root));
    // The one image is written both ways: selector 4 as a counted pointer and 5 by its own write,
    // the forms read_tree and read_own take.
    seeds.add("image_sprite", std::string(1, '\4') + written([&](BStream& s) { s.write_shared(image); }));
    seeds.add("image_sprite_own", std::string(1, '\5') + written([&](BStream& s) { image->write(s); }));
    frame_sprite_anchor();
    canvas_sprite_anchor();
    camera_sprite_anchor();
    extern_sprite_anchor();
    sound_sprite_anchor();
    SharedPtr<FrameSprite> frame(new FrameSprite);
    frame->set_solid(true);
    sprite_root->add_child(frame);
    SharedPtr<CanvasSprite> canvas(new CanvasSprite);
    canvas->set_texture_name("pics/panel.png");
    canvas->set_stretch({0, 0}, {32, 32});
    canvas->add_child(SharedPtr<Sprite>(new FrameSprite));
    sprite_root->add_child(canvas);
    SharedPtr<CameraSprite> camera(new CameraSprite);
    camera->set_size(Vector2<float>(512, 384));
    camera->set_color(Color(1, 1, 1, 0.5f));
    camera->add_child(SharedPtr<Sprite>(new FrameSprite));
    sprite_root->add_child(camera);
    SharedPtr<ExternSprite> pattern_user(new ExternSprite);
    pattern_user->set_pattern_name("sprites/leaf.spr");
    sprite_root->add_child(pattern_user);
    SharedPtr<SoundSprite> sound(new SoundSprite);
    // A main sample and two variants, the second with 1 in its id.
    sound->set_sample(ResHandle<Sample>(ResID("sfx/drip.ogg", 0)));
    sound->set_variant_samples({ResHandle<Sample>(ResID("sfx/a.ogg", 0)), ResHandle<Sample>(ResID("sfx/b.ogg", 1))});
    sound->set_loop(true);
    sound->set_panoramic(true);
    sound->set_perpetual(true);
    sound->set_tag(7);
    sprite_root->add_child(sound);
    // This seed holds every sprite kind added so far under one root.
    seeds.add("sprite_kinds_tree", sprite_form(sprite_root));
    seeds.add("sound_sprite", std::string(1, '\6') + written([&](BStream& s) { s.write_shared(sound); }));
    seeds.add("extern_sprite", std::string(1, '\7') + written([&](BStream& s) { s.write_shared(pattern_user); }));
    // '\10' is octal for 8, the camera case; '\7' and '\6' are 7 and 6.
    seeds.add("camera_sprite", std::string(1, '\10') + written([&](BStream& s) { s.write_shared(camera); }));
    text_sprite_anchor();
    SharedPtr<TextSprite> text(new TextSprite);
    text->set_font_name("fonts/held.fnt");
    // The text mixes braced parts, a byte above 0x7F, a blank line and spaces at both ends.
    text->set_text("ab {&name} a\xE9" "b,\n\n  ba{#word}{/note}  ");
    text->set_halign(align_center);
    text->set_valign(align_end);
    text->set_size({40, 60});
    // '\13' and '\14' are octal for 11 and 12, the text sprite read through a counted pointer and
    // by its own write.
    seeds.add("text_sprite", std::string(1, '\13') + written([&](BStream& s) { s.write_shared(text); }));
    seeds.add("text_sprite_own", std::string(1, '\14') + written([&](BStream& s) { text->write(s); }));
    sprite_root->add_child(text);
    seeds.add("text_sprite_tree", sprite_form(sprite_root));
    SharedPtr<LensDeformer> lens(new LensDeformer);
    lens->set_radius(40);
    lens->set_warp(0.75f);
    SharedPtr<TrailDeformer> trail(new TrailDeformer);
    trail->set_length(300);
    trail->set_interval(15);
    trail->set_measure(TrailDeformer::measure_y);
    SharedPtr<MorphDeformer> morph(new MorphDeformer);
    SharedPtr<ImageSprite> morphed(new ImageSprite);
    morphed->set_grid({2, 2});
    // The morph deformer sits on a 2 by 2 grid sprite while its target 4 is set, and is taken off
    // it before it goes on the frame.
    morphed->set_deformer(morph);
    morph->set_target_world(4, Vector2<float>(20, 10));
    const auto deformer_form = [](const SharedPtr<SpriteDeformer>& deformer) {
        // '\15' is octal for 13, the deformer case.
        return std::string(1, '\15') + written([&](BStream& s) { s.write_shared(deformer); });
    };
    seeds.add("lens_deformer", deformer_form(lens));
    seeds.add("trail_deformer", deformer_form(trail));
    seeds.add("morph_deformer", deformer_form(morph));
    morphed->set_deformer(SharedPtr<SpriteDeformer>());
    sprite_root->set_deformer(trail);
    canvas->set_deformer(lens);
    frame->set_deformer(morph);
    // The deformed tree has the trail on the root, the lens on the canvas and the morph on the
    // frame.
    seeds.add("deformed_tree", sprite_form(sprite_root));
    seeds.add("empty_logic", std::string(1, '\2') + written([](BStream& s) { SpriteLogic().write(s); }));

    // Controllers of the animation kinds in a tree, and spline controllers
    // of every kind, two of them sharing one spline.
    sck_spline_anchor();
    interpolate_controllers_anchor();
    SharedPtr<Sprite> animated(new Sprite);
    animated->set_timer(new SpriteTimer(*timer));
    std::vector<SharedPtr<SCKSpline>> splines;
    // Four spline kinds, 0 to 3: kind 1 drives colour and the rest position, and only kind 2
    // drives a single component.
    for (int kind = 0; kind <= 3; ++kind) {
        SharedPtr<SCKSpline> spline(new SCKSpline);
        spline->set_spline_type(kind);
        spline->set_property(kind == 1 ? SP_COLOR : SP_POSITION);
        spline->set_component(kind == 2 ? 1 : -1);
        // The keys carry 3, 2 and 5 values, so one spline holds keys of unlike sizes.
        spline->set_key(0, VectorD<float>{0, 1, 2}, -1);
        spline->set_key(0.5f, VectorD<float>{10, 5}, 0.25f);
        spline->set_key(1, VectorD<float>{3, 4, 5, 6, 7}, -1);
        // Start chaos is 0, 0.25, 0.5 and 0.75 by kind; kinds 0 and 2 are proportional, only 3 is
        // additive and only 0 has an aspiration.
        spline->set_start_chaos(kind * 0.25f);
        spline->set_finish_chaos(0.5f);
        spline->set_proportional(kind % 2 == 0);
        spline->set_additive(kind == 3);
        spline->set_aspiration(kind == 0 ? 100 : 0);
        animated->add_controller(spline);
        splines.push_back(spline);
        // '\x09' selects case 9, exercise_spline.
        seeds.add("spline_controller_" + std::to_string(kind),
                  std::string(1, '\x09') + written([&](BStream& s) { s.write_shared(spline); }));
    }
    animated->add_controller(SharedPtr<SpriteBase>(new SCKSpline(*splines[0])));
    SharedPtr<AlphaController> alpha(new AlphaController);
    alpha->set_end_value(0.5f);
    animated->add_controller(alpha);
    animated->add_controller(SharedPtr<SpriteBase>(new ShiftController));
    animated->add_controller(SharedPtr<SpriteBase>(new SpinController));
    // The animated sprite holds the four splines, a copy of the first, and alpha, shift and spin
    // controllers.
    seeds.add("animated_sprite", sprite_form(animated));

    // The keyed and small controllers, each alone and all in one tree.
    sck_map_anchor();
    event_controller_anchor();
    effect_controller_anchor();
    animation_controllers_anchor();
    fx_controllers_anchor();
    SharedPtr<SCKMap> map(new SCKMap);
    map->set_property(SP_POSITION);
    TypedArray at_zero;
    const float origin[] = {0, 0};
    // The map's first key is two floats at time 0 and its second, at 0.5, a texture handle, so one
    // map holds keys of two value types.
    at_zero.assign_raw(type_of<float>(), origin, 2);
    map->set_key(0, KeyValue(at_zero, -1));
    ResHandle<Texture> texture;
    texture.set_name("pics/frame.png");
    TypedArray textures;
    textures.assign_raw(type_of<ResHandle<Texture>>(), &texture, 1);
    map->set_key(0.5f, KeyValue(textures, -1));
    SharedPtr<EventController> events(new EventController);
    events->set_event(0, 1);
    events->set_event(0.5f, 2);
    events->set_event(1, 3);
    SharedPtr<EffectController> effect(new EffectController);
    ResHandle<Sprite> effect_file;
    effect_file.set_name("fx/flash.spr");
    // The effect names a file; exercise_controller sets the effect held in code in its place.
    effect->set_effect(effect_file);
    effect->set_effect_time(0.3f);
    effect->set_manner(EffectController::ApplyManner::copy);
    effect->set_recursive(true);
    SharedPtr<AlphaKey3Controller> fade(new AlphaKey3Controller);
    fade->set_values(0, 1, 0);
    SharedPtr<AnimationController> frames(new AnimationController);
    frames->set_start_frame(2);
    frames->set_count(8);
    SharedPtr<BeamController> beam(new BeamController);
    // The beam names "a" and "b", the names exercise_controller gives the siblings.
    beam->set_from_name(StrCache("a"));
    beam->set_to_name(StrCache("b"));
    SharedPtr<ShakeController> shake(new ShakeController);
    shake->set_shift_amplitude({10, 4});
    shake->set_roll_amplitude(0.5f);
    shake->set_fleeting(true);
    SharedPtr<SplashController> splash(new SplashController);
    SharedPtr<StatusController> status(new StatusController);
    status->set_start_time_coeff(0.25f);
    // Each of the nine controllers is written alone under selector 10, for exercise_controller,
    // and all go on one sprite for the controlled_sprite seed.
    const std::vector<std::pair<const char*, SharedPtr<SpriteController>>> controllers = {
        {"map", map},         {"events", events}, {"effect", effect}, {"alpha_key", fade},  {"frames", frames},
        {"beam", beam},       {"shake", shake},   {"splash", splash}, {"status", status},
    };
    SharedPtr<Sprite> keyed(new Sprite);
    keyed->set_timer(new SpriteTimer(*timer));
    for (const auto& controller : controllers) {
        seeds.add(std::string("controller_") + controller.first,
                  std::string(1, '\x0a') + written([&](BStream& s) { s.write_shared(controller.second); }));
        keyed->add_controller(controller.second);
    }
    seeds.add("controlled_sprite", sprite_form(keyed));
}

} // namespace fuzz
} // namespace vek
