#include "tools/mapbake/botrun.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/prize.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"
#include "Game/profile/profile.h"

#include "mainframe/mainframe.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <utility>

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

std::string cell_text(const vek::Vector2<int>& c)
{
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

std::string point_text(const vek::Vector2<float>& p)
{
    return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

// The panel that a cell's square round the field point meets on the
// screen whose top-left corner shows `corner`; null when none does.
const vek::Rect<int>* panel_over(const vek::Field& field, const vek::Vector2<float>& corner,
                                 const vek::Vector2<float>& point, const std::vector<vek::Rect<int>>& panels)
{
    const float half = vek::Field::k_cell_size / 2 * field.zoom();
    const vek::Vector2<float> p = (point - corner) * field.zoom();
    for (const vek::Rect<int>& r : panels)
        if (p.x + half > static_cast<float>(r.x) && p.x - half < static_cast<float>(r.x + r.width) &&
            p.y + half > static_cast<float>(r.y) && p.y - half < static_cast<float>(r.y + r.height))
            return &r;
    return nullptr;
}

} // namespace

std::string trail_view_fault(const vek::Field& field, const std::vector<vek::Rect<int>>& panels)
{
    const vek::Token* head = field.head();
    const vek::TrailHead* trail = field.trail_head();
    if (field.rules() != vek::GameRules::trail || !head || !trail)
        return {};
    // The field point at the screen's top-left corner as the board is
    // drawn: the view less the shake.
    const vek::Vector2<int>& shake = field.shake_offset();
    const vek::Vector2<float> corner =
        field.view() - vek::Vector2<float>(static_cast<float>(shake.x), static_cast<float>(shake.y));
    const vek::Vector2<float> far =
        corner + vek::Vector2<float>(static_cast<float>(vek::Field::k_screen_width) / field.zoom(),
                                     static_cast<float>(vek::Field::k_screen_height) / field.zoom());
    // A cell covers its point less half a cell up to its point plus half a
    // cell: every cell the screen meets must be there.
    const float cell = vek::Field::k_cell_size;
    const auto first = [cell](float v) { return static_cast<int>(std::floor(v / cell + 0.5f)); };
    const auto last = [cell](float v) { return static_cast<int>(std::ceil(v / cell + 0.5f)) - 1; };
    for (int y = first(corner.y); y <= last(far.y); ++y)
        for (int x = first(corner.x); x <= last(far.x); ++x)
            if (!field.cell_at(vek::Vector2<int>(x, y)))
                return "the screen shows the field from " + point_text(corner) + " to " + point_text(far) +
                       ", past the board at " + cell_text(vek::Vector2<int>(x, y));
    // The head and the road it takes next, as far as it looks ahead: what
    // the player clears must not lie under a panel.
    std::vector<std::pair<std::string, vek::Vector2<float>>> way = {{"the head", head->position()}};
    const vek::Vector2<int> ahead = field.look_ahead_cell();
    const int reach = std::max(std::abs(ahead.x - head->cell().x), std::abs(ahead.y - head->cell().y));
    vek::Vector2<int> at = head->cell();
    int direction = trail->direction();
    for (int i = 0; i < reach && (direction = field.next_road_direction(at, direction)) != -1; ++i) {
        at = at + vek::direction_vector(direction);
        way.emplace_back("the road at " + cell_text(at), field.cell_to_point(at));
    }
    for (const auto& [what, point] : way)
        if (const vek::Rect<int>* panel = panel_over(field, corner, point, panels))
            return what + " lies under the panel at (" + std::to_string(panel->x) + ", " +
                   std::to_string(panel->y) + ") of " + std::to_string(panel->width) + " x " +
                   std::to_string(panel->height) + " with the screen's corner at " + point_text(corner);
    return {};
}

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
        // The first view that fails the player, at the mission time.
        const auto look = [&field, &rules, &run] {
            if (!run.view_fault.empty())
                return;
            const std::string fault = trail_view_fault(field, rules.panels);
            if (!fault.empty())
                run.view_fault = "after " + std::to_string(field.elapsed()) + " ms, " + fault;
        };
        look();
        const auto ready = [&field] {
            // The list stands until the next analysis: only a board at rest
            // makes it current.
            return static_cast<int>(field.state()) == vek::Field::k_state_playing && !field.moves().empty() &&
                   field.pending_swaps() == 0 && !field.board_changed() && !field.board_changed_before();
        };
        for (int t = 0; t < rules.limit && static_cast<int>(field.state()) <= vek::Field::k_state_waiting;
             t += vek::Field::k_max_tick) {
            tick(field, clock, delivery);
            look();
            if (!ready())
                continue;
            // The player thinks; the board rests meanwhile and the clock runs.
            for (int w = 0; w < rules.think && ready(); w += vek::Field::k_max_tick, t += vek::Field::k_max_tick) {
                tick(field, clock, delivery);
                look();
            }
            if (!ready())
                continue;
            const vek::Field::Move move = field.choose_move(75);
            field.swap(vek::Vector2<int>(move.x1, move.y1), vek::Vector2<int>(move.x2, move.y2), true);
            ++run.moves;
        }
        // After the game the view comes to rest where the camera heads.
        if (field.head()) {
            field.set_view_position(field.camera_target());
            look();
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
