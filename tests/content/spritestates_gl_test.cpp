// The shipped sprites whose variables the game sets, drawn by the OpenGL
// artist on a real window in each state the game sets and read back: each
// state shows otherwise on screen, not only in which parts are active. With
// QUORVALE_SPRITE_STATES=<folder> each frame is also written there as a PNG,
// to look at.
#include "glshipped.h"

#include "Game/data/spritevariables.h"

#include "UI/uitypes.h"

#include "gldraw/gldraw.h"
#include "window/winapi_sdl.h"

#include "Art/artist.h"
#include "Art/arttypes.h"
#include "Art/texture.h"
#include "audio/audio.h"
#include "sprite/sprite.h"
#include "sprite/spriteloader.h"
#include "sprite/spritetypes.h"

#include "skin/skinreaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace {

std::vector<std::string> words_in(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class GLShippedSpriteStates : public testing::GLShipped {
protected:
    void SetUp() override
    {
        testing::GLShipped::SetUp();
        if (HasFatalFailure())
            return;
        Skin::instance()->attach(ResHandle<SkinDocument>(ResID("skin/game/items.sdt", 0)));
    }

    // The sprite alone on grey, the pixels row by row.
    std::vector<std::uint32_t> grab(Sprite& sprite)
    {
        std::vector<std::uint32_t> pixels;
        if (!m_artist->begin_scene())
            return pixels;
        m_artist->clear(Color(0.3f, 0.3f, 0.3f, 1));
        sprite.tick(SpriteTick{-1, 0});
        sprite.draw(*m_artist);
        SharedPtr<Texture> frame = m_artist->grab_frame();
        m_artist->end_scene();
        if (!frame)
            return pixels;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                pixels.push_back(frame->pixel_at({x, y}));
        return pixels;
    }

    static void save(const std::vector<std::uint32_t>& pixels, const std::string& name)
    {
        if (pixels.size() != 1024u * 768u)
            return;
        testing::save_when_asked("QUORVALE_SPRITE_STATES", name, 1024, 768, [&pixels](int x, int y) {
            return pixels[static_cast<std::size_t>(y * 1024 + x)];
        });
    }
};

// At least this many pixels tell two states apart: a mark, or a digit of a
// count.
constexpr int k_seen = 20;

TEST_F(GLShippedSpriteStates, EachStateTheGameSetsShowsOtherwise)
{
    for (const SpriteVariable& row : k_sprite_variables) {
        if (!row.looks)
            continue;
        SCOPED_TRACE(std::string(row.sprite) + " " + row.name);
        SharedPtr<Sprite> sprite;
        read_skin_value(SkinPath(row.sprite), sprite);
        ASSERT_TRUE(sprite);
        // A piece stands where the board puts it: here mid-screen.
        if (sprite->size().x < 400 && sprite->position() == Vector2<float>(0, 0))
            sprite->set_position({512, 384});
        std::vector<std::pair<std::string, std::vector<std::uint32_t>>> frames;
        for (const std::string& state : words_in(row.states)) {
            for (const std::string& term : words_in(row.with)) {
                const std::size_t eq = term.find('=');
                sprite->set_var(StrCache(term.substr(0, eq).c_str()), std::stoi(term.substr(eq + 1)));
            }
            if (!state.empty() && state[0] >= '0' && state[0] <= '9')
                sprite->set_var(StrCache(row.name), std::stoi(state));
            else
                sprite->set_var_by_name(StrCache(row.name), StrCache(state.c_str()));
            std::vector<std::uint32_t> pixels = grab(*sprite);
            ASSERT_EQ(pixels.size(), 1024u * 768u);
            save(pixels, std::string(row.sprite) + " " + row.name + " " + state);
            for (const auto& [other, seen] : frames) {
                int differ = 0;
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    differ += (pixels[i] & 0xFFFFFFu) != (seen[i] & 0xFFFFFFu);
                EXPECT_GE(differ, k_seen) << state << " shows as " << other;
            }
            frames.emplace_back(state, std::move(pixels));
        }
    }
}

} // namespace
} // namespace vek
