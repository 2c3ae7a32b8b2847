#include "tools/mapbake/botrun.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/prize.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"

#include "mainframe/mainframe.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/platform.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace mapbake {

namespace {

void read_map(vek::Field& field, const std::string& bytes)
{
    vek::MemBuffer buffer(vek::Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    vek::BStream in(&buffer);
    in.add_object(&field, vek::Field::k_stream_id);
    field.read_map(in);
}

// What the match-3 screen does with the cargo the board earns, less its
// flights: gold and charge to the player, time to the field's bonus, the
// fights' attacks, heals and mana to the fighters (without which no fight
// ends), and a prize box opened. Applied after the field's update, as a
// flight lands after the frame that sent it.
class Delivery {
public:
    explicit Delivery(vek::Field& field) : m_field(field)
    {
        field.m_cargo.connect([this](vek::Field::CargoInfo info) { m_queue.push_back(info); }, this);
    }
    ~Delivery() { m_field.m_cargo.disconnect(this); }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    void apply()
    {
        // An arrival may send more (a reflected attack): it lands too.
        while (!m_queue.empty()) {
            const vek::Field::CargoInfo info = m_queue.front();
            m_queue.pop_front();
            land(info);
        }
    }

private:
    void land(const vek::Field::CargoInfo& info)
    {
        // The side whose turn it is when a heal or mana arrives.
        const int side = static_cast<int>(m_field.state()) == vek::Field::k_state_waiting ? 1 : 0;
        switch (info.type) {
        case static_cast<int>(vek::CargoType::gold):
        case static_cast<int>(vek::CargoType::powerup):
            if (vek::Profile* profile = vek::Profile::current())
                profile->add_cargo(static_cast<vek::CargoType>(info.type), info.count);
            break;
        case static_cast<int>(vek::CargoType::attack):
            // Sent by nobody, it hits nobody.
            if (info.source == 0 || info.source == 1)
                m_field.fight_hit(1 - info.source, info.count, info.position);
            break;
        case static_cast<int>(vek::CargoType::heal):
            m_field.fight_hit(side, -info.count, info.position);
            break;
        case static_cast<int>(vek::CargoType::mana):
            m_field.add_mana(side, info.count);
            break;
        case vek::Field::k_cargo_time:
            m_field.add_bonus_time(info.count);
            break;
        case vek::Field::k_cargo_prize_box:
            if (const vek::SharedPtr<vek::Prize> box = info.prize.lock())
                box->open();
            break;
        default:
            break;
        }
    }

    vek::Field& m_field;
    std::deque<vek::Field::CargoInfo> m_queue;
};

} // namespace

void tick_prize_pictures(vek::Field& field)
{
    for (const vek::SharedPtr<vek::Item>& object : field.objects()) {
        const auto* token = dynamic_cast<const vek::Token*>(object.get());
        if (!token || !token->has_prize() || !token->has_shine())
            continue;
        if (vek::Sprite* picture = token->prize_shine_child())
            picture->tick(vek::SpriteTick{-1, field.clock()});
    }
}

namespace {

// One tick of the field and of the scheduler, whose due tasks run; then
// what the tick earned lands.
void tick(vek::Field& field, vek::api::ManualClock& clock, Delivery& delivery)
{
    field.update(vek::Field::k_max_tick, false);
    tick_prize_pictures(field);
    clock.advance(vek::Field::k_max_tick);
    if (vek::Mainframe* mainframe = vek::Mainframe::instance())
        while (mainframe->is_running() && mainframe->step(false) == 0) {
        }
    delivery.apply();
}

// What the match-3 screen pays for a won game at its end.
int time_bonus(const vek::Field& field, const vek::Profile* profile)
{
    if (profile && profile->m_kind == vek::GameKind::relaxed)
        return field.mission().rlx_bonus;
    const long long rated = field.time_limit(false);
    const long long raw = field.time_limit(true);
    const long long remaining = std::max<long long>(0, rated - field.elapsed());
    return rated > 0 ? static_cast<int>(remaining * raw / 2000 / rated) : 0;
}

} // namespace

BotRun play_once(const std::string& map_bytes, int map_id, unsigned seed, const BotRules& rules)
{
    BotRun run;
    run.seed = seed;
    vek::Profile* profile = vek::Profile::current();
    const int gold = profile ? profile->m_gold : 0;
    std::srand(seed);
    vek::api::ManualClock clock(1000);
    {
        vek::Field field;
        field.set_map_id(map_id);
        field.apply_mission_config();
        read_map(field, map_bytes);
        Delivery delivery(field);
        field.start();
        const auto ready = [&field] {
            // The list stands until the next analysis: only a board at rest
            // makes it current.
            return static_cast<int>(field.state()) == vek::Field::k_state_playing && !field.moves().empty() &&
                   field.pending_swaps() == 0 && !field.board_changed() && !field.board_changed_before();
        };
        for (int t = 0; t < rules.limit && static_cast<int>(field.state()) <= vek::Field::k_state_waiting;
             t += vek::Field::k_max_tick) {
            tick(field, clock, delivery);
            if (!ready())
                continue;
            // The player thinks; the board rests meanwhile and the clock runs.
            for (int w = 0; w < rules.think && ready(); w += vek::Field::k_max_tick, t += vek::Field::k_max_tick)
                tick(field, clock, delivery);
            if (!ready())
                continue;
            const vek::Field::Move move = field.choose_move(75);
            field.swap(vek::Vector2<int>(move.x1, move.y1), vek::Vector2<int>(move.x2, move.y2), true);
            ++run.moves;
        }
        run.won = static_cast<int>(field.state()) == vek::Field::k_state_win;
        run.time = field.elapsed();
        if (run.won && field.rules() != vek::GameRules::fight)
            run.bonus = time_bonus(field, profile);
    }
    if (profile) {
        run.gold = profile->m_gold - gold;
        profile->m_gold = gold;
    }
    return run;
}

BotRun play_map(const std::string& map_bytes, int map_id, const BotRules& rules)
{
    BotRun run;
    for (int i = 0; i < rules.tries; ++i) {
        run = play_once(map_bytes, map_id, rules.first + static_cast<unsigned>(i), rules);
        if (run.won)
            break;
    }
    return run;
}

} // namespace mapbake
