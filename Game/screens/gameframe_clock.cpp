// The mission clock, a dial whose pie of time left shrinks and darkens as the
// time runs out, and the warning that plays through the last half minute.
#include "Game/data/gamehost.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"

#include "UI/shell.h"

#include "Art/artist.h"
#include "Art/artvertex.h"
#include "Art/draw.h"
#include "Art/texture.h"

#include "audio/sample.h"

#include "sprite/sprite.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// The dial: ten minutes in 60 segments.
constexpr float k_segment_angle = 3.14159265358979f / 30.0f;
constexpr float k_full_turn = 2.0f * 3.14159265358979f;
// Both on the screen and in the picture.
constexpr float k_pie_radius = 65.0f;
// Shares of the dial: the pie shows from the first, reddens from the second.
constexpr float k_pie_from = 0.75f;
constexpr float k_late = 0.25f;

Color blend(const Color& from, const Color& to, float t)
{
    return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                 from.a + (to.a - from.a) * t);
}

ArtVertex pie_vertex(const Vector2<float>& at, const Vector2<float>& texel, std::uint32_t colour,
                     const Texture* texture)
{
    ArtVertex v;
    v.x = at.x;
    v.y = at.y;
    v.color = colour;
    if (texture) {
        Vector2<float> uv;
        texture->point_to_uv(uv, texel);
        v.u0 = v.u1 = uv.x;
        v.v0 = v.v1 = uv.y;
    }
    return v;
}

void tick_to(Sprite& sprite, std::int64_t clock)
{
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = static_cast<int>(clock);
    sprite.tick(tick);
}

} // namespace

bool GameFrame::clock_wanted() const
{
    const Profile* profile = Profile::current();
    return field && field->rules() != GameRules::fight && profile && profile->m_kind == GameKind::normal;
}

int GameFrame::clock_segments(float share)
{
    return share <= 0.0f ? 0 : static_cast<int>(59.0f * share) + 1;
}

Color GameFrame::pie_color(float share) const
{
    if (share >= k_late)
        return blend(appear_alert_color, start_alert_color, (k_pie_from - share) * 2.0f);
    return blend(start_alert_color, end_alert_color, (k_late - share) * 4.0f);
}

void GameFrame::draw_clock(Artist& artist)
{
    if (!field)
        return;
    if (clock_back)
        clock_back->draw(artist);
    const long long remaining = static_cast<long long>(field->time_limit(false)) - field->elapsed();
    const float share = static_cast<float>(std::max(remaining, 0LL)) / static_cast<float>(Field::k_max_time);
    const int n = remaining <= 0 ? 0 : clock_segments(share);
    Sprite* hand = clock_front ? clock_front->find(StrCache("arrow"), false) : nullptr;
    if (hand && share <= k_pie_from) {
        const std::uint32_t colour = Draw::pack_current(pie_color(share));
        const Vector2<float> centre = hand->world_position();
        const Texture* texture = time_alert_texture.get();
        // The picture's own middle: a texture may be larger than its picture
        // (OpenGL's are padded to powers of two), and the padding is clear.
        const Vector2<float> middle = texture ? Vector2<float>(static_cast<float>(texture->image_width() / 2),
                                                               static_cast<float>(texture->image_height() / 2))
                                              : Vector2<float>(0, 0);
        artist.reset_state();
        artist.set_texture(texture);
        // Each triangle runs from the centre to the new rim point and back to
        // the one before; the picture is cut along the same rim.
        Vector2<float> rim(0, -k_pie_radius);
        for (int i = 1; i <= n; ++i) {
            const float a = static_cast<float>(i) * k_segment_angle;
            const Vector2<float> next(-k_pie_radius * std::sin(a), -k_pie_radius * std::cos(a));
            const ArtVertex triangle[3] = {pie_vertex(centre, middle, colour, texture),
                                           pie_vertex(centre + next, middle + next, colour, texture),
                                           pie_vertex(centre + rim, middle + rim, colour, texture)};
            artist.draw_triangle(triangle);
            rim = next;
        }
    }
    if (hand)
        hand->set_rotation(k_full_turn - static_cast<float>(n) * k_segment_angle);
    if (clock_front) {
        tick_to(*clock_front, m_clock);
        clock_front->draw(artist);
    }
    if (warning_sprite) {
        tick_to(*warning_sprite, m_clock);
        warning_sprite->draw(artist);
    }
}

void GameFrame::update_warning()
{
    // The rules and the player's kind hold for the whole mission; taken
    // each step, so that a field started again is counted too.
    clock_shown = clock_wanted();
    const Shell* shell = Shell::instance();
    const GameHost* game = GameHost::current();
    const bool wanted = field && field->time_running_out() && !(shell && shell->pause_count() > 0) &&
                        !(game && game->talk_visible());
    if (wanted != warning_active)
        set_warning(wanted);
}

void GameFrame::set_warning(bool on)
{
    if (on) {
        warning_sound.play(warning_sample.get(), true, 0.0f, 1.0f, 0);
        if (warning_sprite) {
            warning_sprite->restart(true);
            warning_sprite->set_hidden(false);
        }
    } else {
        // The animation runs on to its own end.
        warning_sound.stop();
    }
    warning_active = on;
}

void GameFrame::on_warning_event(const SpriteLogic::Event& event)
{
    if (event.name == StrCache("warning_end") && !warning_active && warning_sprite)
        warning_sprite->set_hidden(true);
}

} // namespace vek
