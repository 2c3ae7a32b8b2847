// The match-3 screen's clock and time warning over a resumed mission: the
// dial's pie recorded triangle by triangle at the times left that matter,
// its colours and its hand; the warning through the last half minute, off
// while a talk shows, kept under the menu, its animation ending on its own.
#include "gameframetest.h"

#include "../../engine/Art/faketexture.h"
#include "../../engine/Art/images.h"
#include "../../engine/Art/recordingartist.h"

#include "Game/service/game.h"

#include "Art/draw.h"

#include "sprite/spritetimer.h"

#include "res/res.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

constexpr float k_pi = 3.14159265358979f;

class GameFrameClockTest : public testing::GameFrameTest {
protected:
    GameFrameClockTest()
    {
        Res::instance()->add_loader(m_textures, type_of<Texture>());
        // Odd sizes: the picture's middle is halved as integers.
        m_folder.put("art/alert.tga", testing::tga_header(161, 121) + std::string(161 * 121 * 4, '\0'));
        m_folder.put("sound/warn.ogg", testing::tone_ogg(440.0f));
        Skin::instance()->add_text(
            SkinPath("frames.game_frame"),
            "clock_back \"class vek::Sprite\" : screentest.node { }\n"
            "clock_front \"class vek::Sprite\" : screentest.node { position \"(10, 20)\"\n"
            "  arrow <child> \"class vek::Sprite\" : screentest.node { position \"(100, 150)\" } }\n"
            "time_alert_texture \"art/alert.tga\"\n"
            "appear_alert_color \"(0, 1, 0, 0.5)\"\n"
            "start_alert_color \"(1, 1, 0, 0.6)\"\n"
            "end_alert_color \"(1, 0, 0, 0.8)\"\n"
            "warning_sample \"sound/warn.ogg\"\n"
            // A pulse that says its end near the end of each second.
            "warning_sprite \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 1000 }\n"
            "  pulse <controller> \"class vek::EventController\" : screentest.ctl { event_name warning_end\n"
            "    events \"{ 0.9, 0 }\" } }");
        m_profile.m_kind = GameKind::normal;
        m_profile.m_rate = 100;
    }
    ~GameFrameClockTest() override
    {
        if (Res* res = Res::instance())
            res->remove_loader(m_textures.get());
    }

    // Mission 2 resumed, playing at once, with no mission talk.
    void open_playing()
    {
        m_profile.m_saved_game = saved_field(2);
        open(0);
        ASSERT_NE(game_frame->field, nullptr);
    }
    // Ten minutes to play, of which this much is left.
    void leave_time(int ms)
    {
        Field& field = *game_frame->field;
        field.set_mission_time(Field::k_max_time);
        field.add_elapsed_time(Field::k_max_time - ms - field.elapsed());
    }
    bool warning_visible() const { return game_frame->warning_sprite->hidden() == 0; }
    bool warning_sounding() const { return game_frame->warning_sound.is_active(); }

    SharedPtr<testing::FakeTextureLoader> m_textures{new testing::FakeTextureLoader};
};

// The pie's triangles as the dial draws them, each from the hand's centre
// to the new rim point and back to the previous one, with the picture cut
// along the same rim about its middle (80, 60).
TEST_F(GameFrameClockTest, ThePieShrinksAndChangesColourWithTheTimeLeft)
{
    open_playing();
    Sprite* hand = game_frame->clock_front->find(StrCache("arrow"), false);
    ASSERT_NE(hand, nullptr);
    struct Case {
        int left;
        // Triangles drawn and the segments the hand stands at.
        int pie;
        int segments;
        Color colour;
    };
    const Case cases[] = {
        // The full ten minutes: the hand at twelve, no pie yet.
        {600000, 0, 60, {}},
        {450001, 0, 45, {}},
        // Three quarters: 59 x 0.75 = 44.25, so 45 segments.
        {450000, 45, 45, {0, 1, 0, 0.5f}},
        {300000, 30, 30, {0.5f, 1, 0, 0.55f}},
        {150000, 15, 15, {1, 1, 0, 0.6f}},
        {75000, 8, 8, {1, 0.5f, 0, 0.7f}},
        {1, 1, 1, {1, 0, 0, 0.8f}},
        {0, 0, 0, {}},
        // Past the limit the dial stays empty.
        {-5000, 0, 0, {}},
    };
    const Texture* texture = game_frame->time_alert_texture.get();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->width(), 161);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        leave_time(c.left);
        testing::RecordingArtist artist;
        ASSERT_TRUE(artist.begin_scene());
        game_frame->draw_clock(artist);
        artist.end_scene();
        std::vector<BatchVertex> pie;
        for (const testing::Batch& batch : artist.batches)
            if (batch.kind == Artist::triangles) {
                EXPECT_EQ(batch.texture, texture->native_handle());
                pie.insert(pie.end(), batch.vertices.begin(), batch.vertices.end());
            }
        ASSERT_EQ(pie.size(), 3u * c.pie);
        // The hand turns back from twelve by one segment per segment gone.
        EXPECT_NEAR(hand->rotation(), 2 * k_pi - c.segments * k_pi / 30, 1e-4);
        const Vector2<float> centre(110, 170);
        auto expect_at = [&](const BatchVertex& v, float angle, const char* which) {
            SCOPED_TRACE(which);
            const float dx = angle < 0 ? 0 : -65 * std::sin(angle);
            const float dy = angle < 0 ? 0 : -65 * std::cos(angle);
            EXPECT_NEAR(v.x, centre.x + dx, 1e-3);
            EXPECT_NEAR(v.y, centre.y + dy, 1e-3);
            EXPECT_NEAR(v.u0, (80 + dx) / 161, 1e-5);
            EXPECT_NEAR(v.v0, (60 + dy) / 121, 1e-5);
            // Each channel within a step of its byte.
            const std::uint32_t want = Draw::pack_current(c.colour);
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int((v.color >> shift) & 0xFFu), int((want >> shift) & 0xFFu), 1) << shift / 8;
        };
        for (int i = 1; i <= c.pie; ++i) {
            SCOPED_TRACE(i);
            const BatchVertex* t = &pie[3 * (i - 1)];
            expect_at(t[0], -1, "centre");
            expect_at(t[1], i * k_pi / 30, "new rim point");
            expect_at(t[2], (i - 1) * k_pi / 30, "previous rim point");
        }
        // From twelve towards nine first: a quarter of the dial ends at nine.
        if (c.pie >= 15) {
            EXPECT_NEAR(pie[3 * 14 + 1].x, centre.x - 65, 1e-3);
            EXPECT_NEAR(pie[3 * 14 + 1].y, centre.y, 1e-3);
        }
    }
}

// Shown only in missions with a time limit: not in a fight, not for a
// relaxed player; then neither the dial nor the warning.
TEST_F(GameFrameClockTest, OnlyTimedMissionsShowTheClockAndWarn)
{
    struct Case {
        const char* what;
        GameRules rules;
        GameKind kind;
        bool shown;
    } cases[] = {
        {"normal", GameRules::normal, GameKind::normal, true},
        {"relaxed", GameRules::normal, GameKind::relaxed, false},
        {"fight", GameRules::fight, GameKind::normal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_profile.m_kind = c.kind;
        open_playing();
        // A fight's bare field in place of the hall's board, looked at by one
        // step's update alone: unplayed, it would lose at once.
        if (c.rules != GameRules::normal) {
            game_frame->field = SharedPtr<Field>(new Field);
            game_frame->field->set_rules(c.rules);
        }
        leave_time(20000);
        game_frame->update_warning();
        EXPECT_EQ(game_frame->clock_shown, c.shown);
        EXPECT_EQ(game_frame->warning_active, c.shown);
        EXPECT_EQ(warning_sounding(), c.shown);
        close();
    }
}

TEST_F(GameFrameClockTest, TheWarningPlaysInTheLastHalfMinuteExceptUnderATalk)
{
    open_playing();
    ASSERT_NE(game_frame->warning_sprite, nullptr);
    EXPECT_FALSE(warning_visible());
    leave_time(31000);
    walk(50);
    EXPECT_FALSE(game_frame->warning_active);
    EXPECT_FALSE(warning_sounding());
    leave_time(30000);
    walk(10);
    EXPECT_TRUE(game_frame->warning_active);
    EXPECT_TRUE(warning_sounding());
    EXPECT_TRUE(warning_visible());

    // A talk silences it on the next step; its pulse plays to its end.
    game->show_talk(StrCache("remark1"), false);
    ASSERT_TRUE(game->talk_visible());
    walk(10);
    EXPECT_FALSE(game_frame->warning_active);
    EXPECT_FALSE(warning_sounding());
    EXPECT_TRUE(warning_visible());
    walk(1000);
    EXPECT_FALSE(warning_visible());
    SpriteTimer* pulse = game_frame->warning_sprite->timer();
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->is_finished());

    // Back with the first step after the talk, its pulse from the start.
    game->close_talk();
    walk(10);
    EXPECT_TRUE(game_frame->warning_active);
    EXPECT_TRUE(warning_sounding());
    EXPECT_TRUE(warning_visible());
    EXPECT_FALSE(pulse->is_finished());
    EXPECT_LT(pulse->position(), 100);
    // While on, the pulse's end leaves it shown.
    walk(2000);
    EXPECT_TRUE(warning_visible());
}

TEST_F(GameFrameClockTest, ThePulsesEndHidesTheWarningOnlyOnceItIsOff)
{
    open_playing();
    Sprite& pulse = *game_frame->warning_sprite;
    game_frame->set_warning(true);
    fire(pulse, "warning_end");
    pump();
    EXPECT_TRUE(warning_visible());
    game_frame->set_warning(false);
    fire(pulse, "some_other_event");
    pump();
    EXPECT_TRUE(warning_visible());
    fire(pulse, "warning_end");
    pump();
    EXPECT_FALSE(warning_visible());
}

// The menu stops the frame's steps: the warning keeps its state and its
// sound until play goes on.
TEST_F(GameFrameClockTest, TheMenuKeepsTheWarningAsItWas)
{
    for (const bool short_of_time : {true, false}) {
        SCOPED_TRACE(short_of_time);
        open_playing();
        leave_time(short_of_time ? 20000 : 40000);
        walk(20);
        ASSERT_EQ(game_frame->warning_active, short_of_time);
        std::vector<bool> under_menu;
        script({[&] {
                    under_menu = {game_frame->warning_active, warning_sounding()};
                },
                choose("resume")});
        game_frame->show_menu();
        EXPECT_EQ(under_menu, std::vector<bool>({short_of_time, short_of_time}));
        walk(20);
        EXPECT_EQ(game_frame->warning_active, short_of_time);
        EXPECT_EQ(warning_sounding(), short_of_time);
        close();
    }
}

} // namespace
} // namespace vek
