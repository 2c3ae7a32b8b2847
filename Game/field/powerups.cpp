// The player's power-ups on the board: the panel's click, which uses the
// clock and the frogs at once and toggles the aim of the others, and the
// aimed click that applies the hammer, the bomb, the nippers or the shocker.
#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/nippers.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"

#include "sprite/controllers/movecontroller.h"
#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/clone.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vek {

namespace {

// The aiming modes.
const int k_no_aim = 0;
// These are the values held in m_selection; shine.cpp uses the same numbers 1, 2 and 4 for the
// aims it shows.
const int k_hammer_aim = 1;
const int k_bomb_aim = 2;
const int k_nippers_aim = 3;
const int k_shocker_aim = 4;

// The clock adds this much time at once in a normal game, then delivers
// the rest in parts of this size, at this interval, from off the board.
const int k_clock_at_once = 5000;
// Example: a clock whose param2 is 20 gives 20000 ms; 5000 arrive at once, and the other 15000
// come as three deliveries of 5000 at 0, 200 and 400 ms.
const int k_clock_delivery = 5000;
const int k_clock_delivery_interval = 200;
const Vector2<float> k_clock_delivery_point(-2000, -2000);
// The hammer falls this long after the click.
const int k_hammer_delay = 450;
// The frogs leave one after the other.
const int k_frog_interval = 500;
// Their flight: px/s up at the start and px/s2 down, at zoom 1.
const float k_frog_speed = 1200.0f;
const float k_frog_gravity = 1000.0f;
// Where they start on the reference screen: at the panel's frog.
const Vector2<int> k_frog_start(800, 740);
const Vector2<int> k_frog_start_small(85, 720);

// The enum's value is the index used for the power-up in the profile.
int index_of(Powerup powerup)
{
    return static_cast<int>(powerup);
}

// A device set to the iPhone value counts as a small screen, which moves the frogs' starting
// point.
bool powerups_small_screen()
{
    return config_value(config_device.name()) == config_device_iphone.value();
}

// Without a current GameHost no talk is shown.
void powerups_show_talk(const char* id)
{
    if (GameHost* game = GameHost::current())
        game->show_talk(StrCache(id), false);
}

// Null without a player.
const PowerupLevelData* level_data(Powerup powerup)
{
    const Profile* profile = Profile::current();
    return profile ? &profile->powerup_level_data(index_of(powerup)) : nullptr;
}

// Gives 0 when there is no player.
int param2(Powerup powerup)
{
    const PowerupLevelData* level = level_data(powerup);
    return level ? level->param2 : 0;
}

// Does nothing without a player.
void clear_charge(Powerup powerup)
{
    if (Profile* profile = Profile::current())
        profile->clear_powerup_charge(index_of(powerup));
}

// A copy of the level's effect at the point; null when the level has none.
SharedPtr<Sprite> level_effect(Powerup powerup, const Vector2<float>& point)
{
    const PowerupLevelData* level = level_data(powerup);
    if (!level || !level->effect)
        return SharedPtr<Sprite>();
    SharedPtr<Sprite> copy(clone<Sprite>(level->effect.get()));
    copy->set_position(point);
    return copy;
}

// Euclidean distance between two cells, computed in double so the differences cannot overflow int;
// (0,0) to (3,4) gives 5.
float cell_distance(const Vector2<int>& a, const Vector2<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Narrows to int by clamping to INT_MIN..INT_MAX instead of wrapping.
int powerups_clamp_int(long long value)
{
    return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, value)));
}

} // namespace

// Shape 1 is the cross of four neighbours, 2 the 3×3 square, 3 the diamond of radius 2; any other
// shape covers the whole 5×5 that callers scan. Example: (1,1) is in shapes 2 and 3, (2,0) only in
// shape 3.
bool Field::in_bomb_blast(int shape, int dx, int dy)
{
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    switch (shape) {
    case 1:
        return ax + ay <= 1;
    case 2:
        return std::max(ax, ay) <= 1;
    case 3:
        return ax + ay <= 2;
    default:
        return true;
    }
}

// Hammer, bomb, shocker and nippers only set or clear the aim here, and their charge is spent in
// use_powerup_at; the clock and the frogs act and spend at once. Returns false only when refused,
// and true even when the nippers find no ice.
bool Field::use_powerup(int powerup)
{
    // Nothing is used after the game has failed or ended, nor in fight missions.
    if (static_cast<int>(m_state) >= k_state_fail || m_rules == GameRules::fight)
        return false;
    Profile* profile = Profile::current();
    // The profile keeps no charge for the relaxed clock, nor for numbers
    // past the power-ups: never charged.
    const bool known = powerup >= 0 && powerup < Profile::k_powerups;
    if (!profile || !known || !profile->powerup_charged(powerup)) {
        play_game_sound("bonus_unready");
        powerups_show_talk("powerup_not_ready");
        return false;
    }
    m_explosions.cascade = 0;
    // Choosing the power-up that is already aimed clears the aim; choosing another one switches to
    // it.
    const auto toggle = [this](int mode) { set_selection(m_selection == mode ? k_no_aim : mode); };
    switch (static_cast<Powerup>(powerup)) {
    case Powerup::hammer:
        toggle(k_hammer_aim);
        break;
    case Powerup::bomb:
        toggle(k_bomb_aim);
        break;
    case Powerup::shocker:
        toggle(k_shocker_aim);
        break;
    case Powerup::nippers: {
        if (m_selection == k_nippers_aim) {
            set_selection(k_no_aim);
            break;
        }
        bool chain = false;
        // The nippers can only be aimed while some active cell has ice; otherwise a talk explains
        // and the charge stays.
        for_each_cell_in(active_rect(), [&](const Vector2<int>& p) { chain = chain || cell_at(p)->ice() > 0; });
        if (chain)
            set_selection(k_nippers_aim);
        else
            powerups_show_talk("m3_nippers_fail");
        break;
    }
    case Powerup::clock: {
        play_game_sound("use_bonus_time");
        const int seconds = param2(Powerup::clock);
        // In a relaxed game the clock adds twice its seconds in ms to m_powerup_time, so 20 adds
        // 40000; the product is formed in long long and then clamped.
        if (profile->m_kind == GameKind::relaxed) {
            m_powerup_time = powerups_clamp_int(static_cast<long long>(m_powerup_time) + seconds * 2000LL);
        } else {
            add_bonus_time(k_clock_at_once);
            // The rest arrives as deliveries of time, one after the other.
            long long rest = seconds * 1000LL - k_clock_at_once;
            // Delivery i starts i × 200 ms after the click.
            for (long long i = 0; rest > 0; ++i, rest -= k_clock_delivery) {
                add_task(
                    [this] {
                        // The waiting check runs when each delivery starts, not at the click.
                        deliver_cargo(k_cargo_time, k_clock_delivery, k_clock_delivery_point,
                                      static_cast<int>(m_state) == k_state_waiting ? 1 : 0);
                    },
                    powerups_clamp_int(i * k_clock_delivery_interval));
            }
        }
        clear_charge(Powerup::clock);
        break;
    }
    case Powerup::frog: {
        // Candidates are the active cells whose match_value is positive; each frog takes a
        // different one at random, and with fewer cells than frogs only that many leave.
        std::vector<Vector2<int>> cells;
        for_each_cell_in(active_rect(), [&](const Vector2<int>& p) {
            if (match_value(p, 1, nullptr) > 0)
                cells.push_back(p);
        });
        const int frogs = param2(Powerup::frog);
        for (int i = 0; i < frogs && !cells.empty(); ++i) {
            const auto chosen = cells.begin() + static_cast<std::ptrdiff_t>(random_index(cells.size()));
            const Vector2<int> p = *chosen;
            cells.erase(chosen);
            // Frog i jumps i × 500 ms after the click.
            add_task([this, p] { frog_jump(p.x, p.y); }, i * k_frog_interval);
        }
        clear_charge(Powerup::frog);
        break;
    }
    default:
        break;
    }
    return true;
}

void Field::use_powerup_at(const Vector2<float>& point)
{
    // A release after the end would spend a charge on a finished board.
    if (static_cast<int>(m_state) >= k_state_fail)
        return;
    const Vector2<int> c = point_to_cell(point);
    Cell* cell = cell_at(c);
    const SharedPtr<Token> t(cell ? cell->token() : nullptr);
    switch (m_selection) {
    // An unbreakable token keeps the aim and the charge; otherwise the charge is spent now, and
    // the hits from param2 land on the cell 450 ms later, whatever is in it by then.
    case k_hammer_aim: {
        if (!t)
            return;
        if (!t->is_breakable()) {
            play_game_sound("bonus_unready");
            return;
        }
        add_effect(level_effect(Powerup::hammer, t->position()), 0);
        const int hits = param2(Powerup::hammer);
        clear_charge(Powerup::hammer);
        set_selection(k_no_aim);
        add_task(
            [this, c, hits] {
                hit_cell(c, hits, 1);
                play_game_sound("use_bonus_hammer");
            },
            k_hammer_delay);
        return;
    }
    // An empty or unbreakable cell leaves the aim and the charge unchanged.
    case k_bomb_aim: {
        if (!t || !t->is_breakable())
            return;
        play_game_sound("use_bonus_dynamite");
        add_effect(level_effect(Powerup::bomb, t->position()), 0);
        const Profile* profile = Profile::current();
        const int level = profile ? profile->m_powerups[static_cast<std::size_t>(index_of(Powerup::bomb))].level : 0;
        // The shake grows by 0.25 a level: level 1 gives 2.0, level 3 gives 2.5, and 1.75 without
        // a player.
        add_shake(static_cast<float>(level - 1) * 0.25f + 2.0f);
        const int shape = param2(Powerup::bomb);
        // Each cell of the 5×5 around the click that lies in the level's shape is hit once.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (in_bomb_blast(shape, dx, dy))
                    hit_cell(c + Vector2<int>(dx, dy), 1, 1);
        clear_charge(Powerup::bomb);
        set_selection(k_no_aim);
        return;
    }
    case k_nippers_aim: {
        if (!cell)
            return;
        // A cell without ice, or under gloom, keeps the charge.
        if (cell->ice() == 0 || cell->gloom()) {
            play_game_sound("bonus_unready");
            return;
        }
        Nippers* nippers = nullptr;
        // The nippers come from the skin's item node; if none is made, the charge is still spent.
        create_item_from_skin(SkinPath("items.nippers"), nippers);
        if (nippers) {
            const SharedPtr<Item> held(nippers);
            add_object(nippers);
            nippers->start(c);
        }
        clear_charge(Powerup::nippers);
        set_selection(k_no_aim);
        return;
    }
    case k_shocker_aim: {
        // Tokens of kind -1 cannot be shocked.
        if (!t || !t->is_breakable() || t->kind() == -1)
            return;
        play_game_sound("use_bonus_shocker");
        const PowerupLevelData* level = level_data(Powerup::shocker);
        const int share = level ? level->param2 : 0;
        const int ban = level ? level->param3 : 0;
        // A ban time from param3 bans the kind named by the last entry of the token's source.
        if (ban > 0 && !t->source().empty())
            set_banned_kind(t->source()[t->source().size() - 1], ban);
        std::vector<SharedPtr<Token>> left;
        // Collects the other tokens of the clicked token's kind in active cells that are not under
        // gloom.
        for_each_cell_in(active_rect(), [&](const Vector2<int>& p) {
            const Cell* other = cell_at(p);
            Token* token = other->token();
            if (token && token != t.get() && token->kind() == t->kind() && !other->gloom())
                left.emplace_back(token);
        });
        const long long count = static_cast<long long>(left.size()) + 1;
        // share is a percentage of the same-kind tokens, counting the clicked one, with at least
        // one struck: 10 tokens at 35 give 3, and share 0 gives only the clicked one.
        const long long wanted = std::max<long long>(1, count * share / 100);
        std::vector<SharedPtr<Token>> struck{t};
        // Each round joins the unstruck token nearest to any struck one, drawing a beam from that
        // struck token to it; on equal distances the first pair found stays, since only a shorter
        // one replaces it.
        while (!left.empty() && static_cast<long long>(struck.size()) < wanted) {
            std::size_t from = 0;
            std::size_t to = 0;
            float best = -1.0f;
            for (std::size_t q = 0; q < left.size(); ++q) {
                for (std::size_t s = 0; s < struck.size(); ++s) {
                    const float d = cell_distance(struck[s]->cell(), left[q]->cell());
                    if (best < 0.0f || d < best) {
                        best = d;
                        from = s;
                        to = q;
                    }
                }
            }
            SharedPtr<Sprite> beam;
            // The beam is read anew for each link; its "base" and "target" parts are placed only
            // if they exist.
            read_skin_value(SkinPath("effects.shocker_beam"), beam);
            if (beam) {
                if (Sprite* base = beam->find(StrCache("base"), false))
                    base->set_position(struck[from]->position());
                if (Sprite* target = beam->find(StrCache("target"), false))
                    target->set_position(left[to]->position());
                add_effect(beam, 0);
            }
            struck.push_back(left[to]);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(to));
        }
        // Every struck token's cell is hit once, after the whole chain is built.
        for (const SharedPtr<Token>& token : struck)
            hit_cell(token->cell(), 1, 1);
        clear_charge(Powerup::shocker);
        set_selection(k_no_aim);
        return;
    }
    default:
        return;
    }
}

// The frog jumps from the panel's point on the screen and lands on the cell after a ballistic
// flight.
void Field::frog_jump(int x, int y)
{
    // A jump that comes due once the board has moved on past waiting is dropped.
    if (static_cast<int>(m_state) > k_state_waiting)
        return;
    const Vector2<float> start = screen_to_field(powerups_small_screen() ? k_frog_start_small : k_frog_start);
    // Speed and gravity are divided by the zoom so the flight looks the same on screen at any
    // zoom.
    const float speed = k_frog_speed / m_zoom;
    const float gravity = k_frog_gravity / m_zoom;
    const float target_x = static_cast<float>(x) * k_cell_size;
    const float target_y = static_cast<float>(y) * k_cell_size;
    // The later root of start.y - speed T + gravity T^2 / 2 = target_y. A
    // target above the flight's top has none: the frog lands at the top.
    const float discriminant = std::max(0.0f, speed * speed - 2.0f * gravity * (start.y - target_y));
    // Example: at zoom 1 with the target level with the start, the discriminant is 1200², so time
    // = (1200 + 1200) / 1000 = 2.4 s and flight_ms = 2400.
    const float time = (speed + std::sqrt(discriminant)) / gravity;
    const int flight_ms = static_cast<int>(std::lround(time * 1000.0f));
    if (const PowerupLevelData* level = level_data(Powerup::frog)) {
        if (level->effect) {
            SharedPtr<Sprite> frog(clone<Sprite>(level->effect.get()));
            frog->set_position(start);
            SharedPtr<MoveController> move(new MoveController);
            // The horizontal speed is constant and covers the x distance in exactly the flight's
            // time.
            move->set_speed(Vector2<float>((target_x - start.x) / time, -speed));
            move->set_acceleration(Vector2<float>(0, gravity));
            frog->add_controller(move);
            SpriteTimer* timer = new SpriteTimer;
            // The sprite's timer runs for the flight's length.
            timer->set_period(flight_ms);
            frog->set_timer(timer);
            frog->restart(true);
            add_effect(frog, 1);
        }
    }
    play_game_sound("use_bonus_frog");
    // The strike is timed to the landing, so it still lands when the level has no frog sprite.
    add_task([this, x, y] { frog_strike(x, y); }, flight_ms);
}

// Plays the strike effect on the cell and hits it param3 times, or 0 times without a player.
void Field::frog_strike(int x, int y)
{
    const Vector2<int> c(x, y);
    add_rotated_effect(SkinPath("effects.frog_strike"), cell_to_point(c), 0.0f, 1);
    const PowerupLevelData* level = level_data(Powerup::frog);
    hit_cell(c, level ? level->param3 : 0, 1);
}

} // namespace vek
