// Particle emitters, their move and turn controllers and curve targets read
// from any bytes. The first byte chooses the reader: 0 a sprite tree holding
// emitters (their prototypes and controllers inside), 1 the "ai_curves"
// path syntax, 2 the "curves" block.
//
// Checks beside the sanitizers: a tree that read without error can be
// ticked, drawn, copied and released (every prototype out of the tree, no
// loop through a prototype); a path or block that read without error gives
// curves whose points can be asked for every parameter.
#include "fuzz.h"
#include "written.h"

#include "../tests/engine/Art/nullartist.h"

#include "sprite/emittersprite.h"
#include "sprite/imagesprite.h"
#include "sprite/controllers/movecontroller.h"
#include "sprite/particletarget.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/stringtstream.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <string>

namespace vek {
namespace fuzz {

namespace {

std::string tree_form(const SharedPtr<Sprite>& root)
{
    return std::string(1, '\0') + written([&](BStream& s) { s.write_shared(root); });
}

// Rates the saved file may set to a million a second, in prototypes that
// hold emitters in turn, would spend the run on copies: held low here.
void tame(SpriteBase& node, int depth)
{
    if (depth > 64)
        return;
    node.visit(
        [&](SpriteBase* each) {
            auto* emitter = dynamic_cast<EmitterSprite*>(each);
            if (!emitter)
                return;
            if (emitter->emission > 30)
                emitter->set_emission(30);
            if (emitter->particle)
                tame(*emitter->particle, depth + 1);
        },
        SpriteBase::visit_self | SpriteBase::visit_children | SpriteBase::visit_descendants);
}

void exercise(const SharedPtr<Sprite>& root)
{
    root->set_parent(nullptr);
    tame(*root, 0);
    testing::NullArtist artist;
    for (int t : {0, 40, 40, 1000, 1016, 5000}) {
        root->tick({-1, t});
        if (artist.begin_scene()) {
            root->draw(artist);
            artist.end_scene();
        }
    }
    root->visit([](SpriteBase*) {}, 7);
    root->collect_resources([](ResHandleBase&) {});
    SharedPtr<Sprite> copy(clone(root.get()));
    tame(*copy, 0);
    copy->tick({-1, 60});
    copy->tick({-1, 200});
    root->drop_temporary();
    copy->drop_temporary();
}

void read_tree(const std::string& bytes)
{
    ErrorCount errors;
    SharedPtr<Sprite> root;
    {
        MemBuffer buffer(Buffer::READ, bytes.data() + 1, static_cast<int>(bytes.size() - 1));
        BStream stream(&buffer);
        stream.read_shared(root);
    }
    if (errors.count == 0 && root)
        exercise(root);
}

void ask_points(CurveParticleTarget& target)
{
    target.measure();
    for (int parameter : {-1, 0, 1, 5000, 10000, 19999, 20000, 1 << 30})
        target.point(parameter);
}

void read_path(const std::string& text)
{
    CurveParticleTarget target;
    try {
        target.append_path(text);
    } catch (const Exception&) {
        return;
    } catch (const boost::bad_lexical_cast&) {
        return;
    }
    // Every curve takes at least one token.
    VEK_FUZZ_CHECK(target.curves.size() <= text.size());
    ask_points(target);
}

void read_block(const std::string& text)
{
    CurveParticleTarget target;
    StringTStream stream(text.c_str());
    try {
        target.read_curves(stream);
    } catch (const Exception&) {
        return;
    } catch (const boost::bad_lexical_cast&) {
        return;
    }
    ask_points(target);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    set_sprite_random_source([] { return 12345; });
    if (size < 1)
        return;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    switch (data[0]) {
    case 0:
        if (size >= 2)
            read_tree(bytes);
        break;
    case 1:
        read_path(bytes.substr(1));
        break;
    case 2:
        read_block(bytes.substr(1));
        break;
    default:
        break;
    }
}

void write_seeds(Seeds& seeds)
{
    emitter_sprite_anchor();
    image_sprite_anchor();
    SharedPtr<Sprite> root(new Sprite);
    root->set_timer(new SpriteTimer);
    root->add_inherit(IF_ACCEPTOR);
    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    emitter->set_size({64, 32});
    emitter->set_emission(50);
    emitter->set_start_speed(10, 40);
    emitter->set_gravity(5);
    emitter->radial_acceleration_min = -3;
    emitter->tangential_acceleration_max = 7;
    emitter->attraction_period = 400;
    emitter->set_direction(1.5f, true);
    emitter->set_spread(0.5f);
    emitter->set_spin(2, 1);
    emitter->set_orientation(0.1f, 0.2f, false);
    emitter->set_limit(true, 12);
    SharedPtr<ImageSprite> spark(new ImageSprite);
    spark->set_texture_name("spark.png");
    auto* life = new SpriteTimer;
    life->set_period(300);
    spark->set_timer(life);
    SharedPtr<MoveController> move(new MoveController);
    move->set_speed({1, 2});
    spark->add_controller(move);
    SharedPtr<TurnController> turn(new TurnController);
    turn->set_speed(3);
    spark->add_controller(turn);
    emitter->set_particle(spark);
    root->add_child(emitter);
    seeds.add("emitter", tree_form(root));

    // Mode 1 over a prototype of three children, one of them an emitter.
    SharedPtr<Sprite> group(new Sprite);
    for (int i = 0; i < 2; ++i) {
        SharedPtr<Sprite> piece(new Sprite);
        piece->set_position({float(i) * 5, 1});
        piece->add_inherit(IF_TRANSFORMATION);
        group->add_child(piece);
    }
    SharedPtr<EmitterSprite> inner(new EmitterSprite);
    inner->set_particle(SharedPtr<Sprite>(new Sprite));
    group->add_child(inner);
    group->set_timer(new SpriteTimer);
    SharedPtr<EmitterSprite> burst(new EmitterSprite);
    burst->set_emit_mode(1);
    burst->set_outline(true, 4);
    burst->set_shape(SpriteShape::ellipse);
    burst->set_particle(group);
    root->add_child(burst);
    seeds.add("emitters", tree_form(root));

    seeds.add("path", "\1" + std::string("0 0 m 100 0 l 100 50 150 50 150 0 c 10 20 M -5 2.5e1 L"));
    seeds.add("path_curves", "\1" + std::string("0 0 1 1 2 2 3 3 C 4 4 5 5 6 6 c"));
    const std::string block = [] {
        StringTStream stream;
        stream.write_cstr("{ ");
        write_bezier(stream, CubicBezier({0, 0}, {1, 2}, {3, 2}, {4, 0}));
        stream.write_cstr(" ");
        write_bezier(stream, CubicBezier({4, 0}, {4, 0}, {4, 0}, {4, 0}));
        stream.write_cstr(" }");
        return stream.str();
    }();
    seeds.add("block", "\2" + block);
}

} // namespace fuzz
} // namespace vek
