// What the board earns flies from where it was earned to where it shows,
// and takes effect only when it arrives: gold to the gold counter, charge
// to a power-up, attacks, healing and mana to a rival, bonus time to the
// clock, and the key from the lock to a prize box. Also the screen's side
// of the power-ups: the panel's choice handed to the board, the board's
// tool shown on the panel.
#include "Game/data/gamehost.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/pieces/prize.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "skin/skinpath.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/log.h"

#include <cmath>
#include <cstddef>

namespace vek {

namespace {

const char* const k_gameframe_flights_source = "Game/screens/gameframe_flights";

// Charges lost to full power-ups beyond this many bring the hammer owner's
// remark.
constexpr int k_overflow_limit = 25;
// Attacks fly a little faster than the rest.
constexpr float k_hit_speed = 1.4f;
// Bonus time sent by the clock power-up comes with an x far off the board.
constexpr float k_from_clock_x = -1000.0f;

Vector2<float> gameframe_flights_to_float(const Vector2<int>& v)
{
    return Vector2<float>(static_cast<float>(v.x), static_cast<float>(v.y));
}

Vector2<int> rounded(const Vector2<float>& v)
{
    return Vector2<int>(static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)));
}

float gameframe_flights_unit_draw()
{
    return static_cast<float>(sprite_random() % 32768) * (1.0f / 32768.0f);
}

// A point in the band of a fifth of the extent at either end, each end as
// likely: the first draw picks the end, the second the place in the band.
float edge_band(float extent)
{
    const bool right = sprite_random() % 32768 < 16384;
    const float band = 0.2f * extent;
    return (right ? extent - band : 0.0f) + band * gameframe_flights_unit_draw();
}

bool powerup_owned(Powerup p)
{
    const Profile* profile = Profile::current();
    return profile && profile->m_powerups[static_cast<std::size_t>(p)].level >= 1;
}

// The prize is gone from the board: freed, dropped by its field, or on its
// way out.
bool vanished(const SharedPtr<Prize>& prize)
{
    return !prize || !prize->field() || prize->is_dead();
}

} // namespace

Vector2<float> GameFrame::indicator_point(Powerup p)
{
    // A skin without the power-up's indicator has the flight end at the
    // panel's corner rather than at nothing.
    Vector2<int> point(0, 0);
    if (powerup_panel.indicator(p))
        point = powerup_panel.indicator_center(p);
    powerup_panel.local_to_screen(point);
    return gameframe_flights_to_float(point);
}

void GameFrame::on_cargo(Field::CargoInfo cargo)
{
    if (cargo.type < 0 || cargo.type > Field::k_cargo_prize_box)
        return;
    Flight flight;
    flight.phase = 1;
    flight.from = gameframe_flights_to_float(field_to_screen(cargo.position));
    const WeakPtr<Field> board(field);
    switch (cargo.type) {
    case static_cast<int>(CargoType::gold): {
        Profile* profile = Profile::current();
        const int count = cargo.count;
        flight.kind = StrCache("profit_gold");
        flight.to = gameframe_flights_to_float(MainPanel::gold_point());
        flight.done = [this, profile, count] {
            if (profile)
                profile->add_cargo(CargoType::gold, count);
            m_main_panel.on_gold_arrived();
        };
        break;
    }
    case static_cast<int>(CargoType::powerup): {
        flight.kind = StrCache("profit_bonus");
        Profile* profile = Profile::current();
        const int target = profile ? profile->random_uncharged_powerup() : -1;
        if (target >= 0) {
            powerup_overflow = 0;
            const Powerup p = static_cast<Powerup>(target);
            const int count = cargo.count;
            flight.to = indicator_point(p);
            flight.done = [profile, p, count] { profile->add_powerup_charge(p, count); };
            break;
        }
        // Every owned power-up is full: the charge flies off the screen and
        // is lost.
        const Vector2<int> extent = size();
        const float x = edge_band(static_cast<float>(extent.x));
        const float y = edge_band(static_cast<float>(extent.y));
        flight.to = Vector2<float>(x, y);
        if (powerup_owned(Powerup::hammer)) {
            powerup_overflow += cargo.count;
            if (powerup_overflow > k_overflow_limit)
                if (GameHost* game = GameHost::current())
                    game->show_talk(StrCache("powerup_all_full"), false);
        }
        break;
    }
    case static_cast<int>(CargoType::attack): {
        flight.kind = StrCache("profit_hit");
        flight.speed = k_hit_speed;
        if (cargo.source == -1) {
            const float x = gameframe_flights_unit_draw() * static_cast<float>(k_screen_width);
            const float y = gameframe_flights_unit_draw() * static_cast<float>(k_screen_height);
            flight.to = Vector2<float>(x, y);
            break;
        }
        const int rival = 1 - cargo.source;
        flight.to = rival_point(rival, flight.from, true);
        const Vector2<float> at = screen_to_field(rounded(flight.to));
        const int count = cargo.count;
        flight.done = [board, rival, count, at] {
            if (const SharedPtr<Field> target = SharedPtr<Field>(board))
                target->fight_hit(rival, count, at);
        };
        break;
    }
    case static_cast<int>(CargoType::heal):
    case static_cast<int>(CargoType::mana): {
        // Earned while the board waits for the enemy: it is the enemy's.
        const int rival = field && static_cast<int>(field->state()) == Field::k_state_waiting ? 1 : 0;
        const int count = cargo.count;
        if (cargo.type == static_cast<int>(CargoType::heal)) {
            flight.kind = StrCache("profit_heal");
            flight.to = rival_point(rival, flight.from, true);
            const Vector2<float> at = screen_to_field(rounded(flight.to));
            flight.done = [board, rival, count, at] {
                if (const SharedPtr<Field> target = SharedPtr<Field>(board))
                    target->fight_hit(rival, -count, at);
            };
        } else {
            flight.kind = StrCache("profit_shield");
            flight.to = rival_point(rival, flight.from, false);
            flight.done = [board, rival, count] {
                if (const SharedPtr<Field> target = SharedPtr<Field>(board))
                    target->add_mana(rival, count);
            };
        }
        break;
    }
    case Field::k_cargo_time: {
        flight.kind = StrCache("profit_time");
        if (cargo.position.x < k_from_clock_x)
            flight.from = indicator_point(Powerup::clock);
        flight.to = option_on(config_device_iphone) ? Vector2<float>(96, 80) : Vector2<float>(116, 168);
        const int count = cargo.count;
        flight.done = [board, count] {
            if (const SharedPtr<Field> target = SharedPtr<Field>(board))
                target->add_bonus_time(count);
        };
        break;
    }
    case Field::k_cargo_prize_box: {
        const SharedPtr<Prize> prize(cargo.prize);
        if (vanished(prize)) {
            report_assertion(k_gameframe_flights_source, __LINE__, "Unreachable point reached.");
            return;
        }
        if (option_on(config_device_iphone)) {
            prize->open();
            return;
        }
        flight.kind = StrCache("profit_open");
        flight.from = Vector2<float>(0, 0);
        if (sprite())
            if (Sprite* indicator = sprite()->find(StrCache("indicator"), false))
                flight.from = indicator->world_position();
        flight.to = gameframe_flights_to_float(field_to_screen(prize->position()));
        const WeakPtr<Prize> box(prize);
        // A box taken off the board while its key flies has nowhere to
        // open: its block would land on a board it no longer stands on.
        flight.done = [box] {
            const SharedPtr<Prize> target(box);
            if (!vanished(target))
                target->open();
        };
        break;
    }
    default:
        return;
    }
    start_flight(flight);
}

Vector2<float> GameFrame::rival_point(int rival, const Vector2<float>& fallback, bool anywhere)
{
    Sprite* sprite = nullptr;
    if (field && (rival == 0 || rival == 1))
        sprite = (rival == 0 ? field->player() : field->enemy()).sprite.get();
    // A fight's rivals always have their sprites; without one the item
    // stays where it was earned.
    if (!sprite)
        return fallback;
    return anywhere ? sprite->random_point() : sprite->world_position();
}

void GameFrame::on_powerup_reward(int powerup, int amount, Vector2<float> point)
{
    if (powerup < 0 || powerup >= k_powerup_count)
        return;
    const Powerup p = static_cast<Powerup>(powerup);
    Flight flight;
    flight.phase = 1;
    flight.kind = StrCache("profit_bonus");
    flight.from = point;
    flight.to = indicator_point(p);
    Profile* profile = Profile::current();
    flight.done = [profile, p, amount] {
        if (profile)
            profile->add_powerup_charge(p, amount);
    };
    start_flight(flight);
}

void GameFrame::on_powerup_chosen(Powerup powerup)
{
    if (powerup == PowerupPanel::k_none) {
        if (field)
            field->set_selection(0);
        return;
    }
    GameHost* game = GameHost::current();
    if ((game && game->talk_visible()) || !field || !field->use_powerup(static_cast<int>(powerup)))
        return;
    // The next touch is the tool's aim, wherever it lands.
    if (option_on(config_control_touch))
        capture_mouse(1);
    if (game)
        game->play_sound(StrCache("bonus_select"));
    if (powerup == Powerup::clock)
        play_effect(SkinPath("effects.profit_time.start"), indicator_point(Powerup::clock), false);
}

void GameFrame::on_field_mode(int mode)
{
    // The board's tools 1 to 4 by their power-ups; other modes have none.
    static const Powerup tools[] = {PowerupPanel::k_none, Powerup::hammer, Powerup::bomb, Powerup::nippers,
                                    Powerup::shocker};
    powerup_panel.select(mode >= 1 && mode <= 4 ? tools[mode] : PowerupPanel::k_none);
}

} // namespace vek
