// Sprite kinds for tests: one quad over the local rectangle, counting its
// recomputes and ticks, noting what it draws, and running a hook from its
// own update.
#pragma once

#include "Art/artist.h"
#include "sprite/sprite.h"
#include "sprite/spritecontroller.h"

#include "base/typedesc.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {

struct QuadSprite : Sprite {
    QuadSprite() = default;
    // The copy takes only the Sprite part; counters, hooks and the journal start fresh.
    QuadSprite(const QuadSprite& other) : Sprite(other) {}

    // Builds one quad over the local rectangle with corners (x,y), (x+w,y), (x+w,y+h), (x,y+h), so
    // vertex 1 is the top right corner. Each vertex is reset first so no earlier fields linger.
    void rebuild_geometry(int&) override
    {
        quads().resize(1);
        const RectF r = local_rect();
        const float xs[4] = {r.x, r.x + r.width, r.x + r.width, r.x};
        const float ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
        for (int i = 0; i < 4; ++i) {
            quads()[0][i] = ArtVertex();
            quads()[0][i].x = xs[i];
            quads()[0][i].y = ys[i];
        }
    }
    void recompute(int mask) override
    {
        // Counted before the base runs, so every recompute call is seen whatever its mask.
        ++recomputes;
        Sprite::recompute(mask);
    }
    void update(const SpriteTick& tick) override
    {
        ++ticks;
        // The hook runs before the base update, so it can change the sprite within the same tick.
        if (on_update)
            on_update(*this);
        Sprite::update(tick);
    }
    void draw_self(Artist& artist) override
    {
        // Records the name with the artist's red and alpha at this moment, which shows any colour
        // a parent applied.
        if (journal)
            journal->push_back(std::string(name().c_str()) + " " + std::to_string(artist.color().r) + "," +
                               std::to_string(artist.color().a));
        for (const SpriteQuads::quad& quad : quads())
            artist.draw_quad(quad.data());
        // Runs after this sprite's quads are drawn and, in the base draw, before its children.
        if (on_draw)
            on_draw(*this);
    }
    void after_children(Artist&) override
    {
        if (journal)
            journal->push_back(std::string(name().c_str()) + " after");
    }

    int recomputes = 0;
    int ticks = 0;
    std::function<void(QuadSprite&)> on_update;
    std::function<void(QuadSprite&)> on_draw;
    // Not owned here; nullptr turns the journal off.
    std::vector<std::string>* journal = nullptr;
};

// Moves every vertex by a fixed offset.
struct ShiftDeformer : SpriteDeformer {
    // Only x is shifted; calls counts the vertices deformed.
    void deform(ArtVertex& vertex) override
    {
        vertex.x += shift;
        ++calls;
    }
    float shift = 1000;
    int calls = 0;
};

inline void register_test_kinds()
{
    // The static's initialiser runs once, so repeated calls from fixtures and quad_sprite register
    // the kinds a single time.
    static const bool done = [] {
        sprite_anchor();
        rtti::ClassDesc<QuadSprite>::instance()->add_base<Sprite>();
        rtti::ClassDesc<ShiftDeformer>::instance()->add_base<SpriteDeformer>();
        return true;
    }();
    (void)done;
}

inline SharedPtr<QuadSprite> quad_sprite(const char* name)
{
    // Registers first, so a sprite made outside a fixture is still a known kind.
    register_test_kinds();
    SharedPtr<QuadSprite> sprite(new QuadSprite);
    sprite->set_name(StrCache(name));
    return sprite;
}

} // namespace testing
} // namespace vek
