// Sprite files read from any bytes through the sprite loader, as the
// resource service hands it an opened file; a loaded sprite is then shown
// the way sprite files are used, as the pattern of an extern sprite.
//
// Checks beside the sanitizers: a sprite that loaded without error writes a
// form that loads back without error and writes the same bytes again; the
// loaded sprite, and the copy an extern sprite makes of it, can be ticked,
// drawn, picked and released.
#include "fuzz.h"
#include "written.h"

#include "../tests/engine/Art/nullartist.h"

#include "sprite/emittersprite.h"
#include "sprite/externsprite.h"
#include "sprite/framesprite.h"
#include "sprite/imagesprite.h"
#include "sprite/sprite.h"
#include "sprite/spriteloader.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"
#include "sprite/textsprite.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/controllers/movecontroller.h"
#include "sprite/controllers/sckspline.h"

#include "res/resrecord.h"
#include "res/ressource.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

SharedPtr<Sprite> load(const std::string& bytes)
{
    SharedPtr<ResImage> image(new ResImage);
    image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size())));
    const SharedPtr<Resource> resource =
        SpriteLoader().create(ResDesc(type_of<Sprite>(), ResID("fuzz.spr", 0)), image);
    return SharedPtr<Sprite>(dynamic_cast<Sprite*>(resource.get()));
}

std::string file_form(const SharedPtr<Sprite>& sprite)
{
    return written([&](BStream& s) { s.write_shared(sprite); });
}

void show(Sprite& sprite)
{
    for (int t : {0, 40, 40, 1000, 5000})
        sprite.tick({-1, t});
    testing::NullArtist artist;
    if (artist.begin_scene()) {
        sprite.draw(artist);
        artist.end_scene();
    }
    for (Vector2<float> p : {Vector2<float>(0, 0), Vector2<float>(10, 10)}) {
        sprite.pick(p);
        sprite.hit_test(p);
    }
    sprite.collect_resources([](ResHandleBase&) {});
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    set_sprite_random_source([] { return 12345; });
    SharedPtr<Sprite> sprite;
    {
        ErrorCount errors;
        try {
            sprite = load(std::string(reinterpret_cast<const char*>(data), size));
        } catch (const Exception&) {
            return;
        }
        if (errors.count != 0 || !sprite)
            return;
    }
    const std::string form = file_form(sprite);
    expect_no_error("loading a written sprite file", [&] {
        const SharedPtr<Sprite> again = load(form);
        VEK_FUZZ_CHECK(again && file_form(again) == form);
    });

    // The file as the pattern of an extern sprite, which shows a copy.
    SharedPtr<ExternSprite> user(new ExternSprite);
    ResHandle<Sprite> pattern;
    pattern.assign(ResRecord::from_resource(sprite), ResID("fuzz.spr", 0));
    user->set_pattern(pattern);
    show(*user);
    show(*sprite);
    sprite->drop_temporary();
}

void write_seeds(Seeds& seeds)
{
    sprite_types_anchor();
    auto* clock = new SpriteTimer;
    clock->set_period(400);
    clock->set_cyclic(SpriteTimer::Cyclic::loop);

    SharedPtr<ImageSprite> image(new ImageSprite);
    image->set_texture_name("pics/tree.png");
    image->set_region(placement_stretch, {0, 0}, {32, 32});
    image->set_grid({2, 2});
    image->set_timer(new SpriteTimer(*clock));
    SharedPtr<AlphaController> fade(new AlphaController);
    fade->set_end_value(0.25f);
    image->add_controller(fade);
    seeds.add("image", file_form(image));

    SharedPtr<Sprite> root(new Sprite);
    root->set_name(StrCache("root"));
    root->set_timer(clock);
    SharedPtr<FrameSprite> frame(new FrameSprite);
    frame->set_solid(true);
    frame->set_size({40, 20});
    root->add_child(frame);
    SharedPtr<SCKSpline> path(new SCKSpline);
    path->set_property(SP_POSITION);
    path->set_key(0, VectorD<float>{0, 0}, -1);
    path->set_key(1, VectorD<float>{30, 10}, -1);
    frame->add_controller(path);
    seeds.add("frame", file_form(root));

    SharedPtr<TextSprite> text(new TextSprite);
    text->set_font_name("fonts/main.fnt");
    text->set_text("ab {&name}\nba");
    text->set_halign(align_center);
    text->set_size({60, 20});
    SharedPtr<EventController> events(new EventController);
    events->set_event(0, 1);
    events->set_event(0.5f, 2);
    text->add_controller(events);
    root->add_child(text);
    seeds.add("text", file_form(root));

    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    emitter->set_size({16, 16});
    emitter->set_emission(20);
    emitter->set_start_speed(5, 10);
    SharedPtr<ImageSprite> spark(new ImageSprite);
    spark->set_texture_name("pics/spark.png");
    auto* life = new SpriteTimer;
    life->set_period(200);
    spark->set_timer(life);
    SharedPtr<MoveController> move(new MoveController);
    move->set_speed({1, 2});
    spark->add_controller(move);
    emitter->set_particle(spark);
    root->add_child(emitter);
    root->add_child(image);
    seeds.add("emitter", file_form(root));
}

} // namespace fuzz
} // namespace vek
