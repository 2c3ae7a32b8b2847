// A mission's life on the field: its start and resumption, the states from
// the board flying in to the board falling apart, the tick, the camera's
// shake, the shock waves, the appear and disappear waves, and the drawing.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"

#include "UI/shell.h"
#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "Art/artist.h"

#include "base/platform.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace vek {

namespace {

// Milliseconds of the appear and the disappear wave.
const int k_appear_time = 1250;
const int k_disappear_time = 1000;
// The board falls apart over h x 50 ms, then lies still this long.
const int k_fall_row_time = 50;
// Together with k_fall_row_time this sets when fall_apart switches to the gone state: with 8 rows
// the board is gone once more than 8 x 50 + 250 = 650 ms have passed since the wave start.
const int k_fall_rest_time = 250;
// After this the falling cells are no longer moved.
const int k_fall_end = 3000;
// Below this a shake shows nothing.
const float k_shake_floor = 1.5f;
// add_shake never lets m_shake exceed this. At this cap update_camera picks jitter targets within
// a range of (3.0 - 1.5) x 20 = 30 px and retargets every (3.0 - 1.5) / 1.5 x 20 = 20 ms.
const float k_fieldlife_max_shake = 3.0f;
// A cell slides home 1 px per ms; closer than this it is home.
const float k_home_distance = 1.2e-7f;
// Border pieces further out than this around the view are not drawn.
const float k_border_margin = 64.0f;
// The first road blink of a trail mission is due this long after its start.
const int k_first_blink = 3000;

// Turns the enum into an int so states can be compared by order with the k_state_* constants, as
// in the "at or below k_state_waiting" tests in update and set_selection.
int state_of(GameState state)
{
    return static_cast<int>(state);
}

// Keeps the low 15 bits of sprite_random, giving a value in [0, 1) in steps of 1/32768.
float random_unit()
{
    return static_cast<float>(sprite_random() % 32768) / 32768.0f;
}

} // namespace

// Returns false and schedules nothing while the field is dying or there is no mainframe. The
// wrapper checks m_dying again when it runs, because the field may start dying after the task was
// queued.
bool Field::add_task(const std::function<void()>& function, int delay_ms)
{
    Mainframe* mainframe = Mainframe::instance();
    if (m_dying || !mainframe)
        return false;
    // Deferred: the scheduler runs it when the field's tasks are removed,
    // and a dying field's then returns at once.
    mainframe->add_task(
        [this, function] {
            if (!m_dying)
                function();
        },
        delay_ms, TASK_DEFERRED, this);
    return true;
}

void Field::set_selection(int selection)
{
    // Changes are ignored once play is past the waiting state, and so are repeats of the current
    // selection.
    if (state_of(m_state) > k_state_waiting || selection == m_selection)
        return;
    // The old selection is tested before it is overwritten, so the selected token is dropped only
    // when leaving selection 0.
    if (m_selection == 0)
        select_token(nullptr);
    m_selection = selection;
    m_selection_changed.emit(selection);
}

void Field::start()
{
    const Profile* profile = Profile::current();
    // Kept as the gold at the start of the mission, or 0 when no profile is current.
    m_start_gold = profile ? profile->m_gold : 0;
    if (m_rules == GameRules::normal && GameData::instance())
        for (int i = 0; i < prize_count(); ++i)
            GameData::instance()->quest().reset_prize(m_map_id, i);
    // Only the objects of the map: a piece a hook adds is not asked again,
    // or a box on a road would give way to its own replacement forever.
    const std::vector<SharedPtr<Item>> present(m_objects.begin(), m_objects.end());
    // The snapshot is what gets iterated, so objects a hook adds do not disturb the loop. Objects
    // a previous hook took off this field are skipped.
    for (const SharedPtr<Item>& object : present)
        if (object->field() == this)
            object->on_game_start();
    // Clears whatever the start hooks marked dead before the counts below are taken.
    remove_dead_objects();
    if (m_rules == GameRules::fight && profile) {
        const KindData& kind = profile->kind();
        // Integer percentages: a kind health of 200 and a profile setting of 50 give 100.
        m_player.current = kind.player_health * profile->m_player_health / 100;
        // Scaled twice and truncated at each step: 200 x 150 / 100 = 300, then 300 x 50 / 100 =
        // 150.
        m_enemy.current = kind.enemy_health * m_enemy.health / 100 * profile->m_enemy_health / 100;
        m_enemy.iq = kind.enemy_iq * m_enemy.iq / 100;
    }
    // Trail missions: the road's end is found and the train built here,
    // with the view on it.
    if (m_rules == GameRules::trail) {
        walk_road(m_trail_start, -1, &m_trail_end);
        build_train();
        if (head())
            set_view_position(camera_target());
        m_blink_time = clock_after(k_first_blink);
    }
    // kinds_missing is read again after each call, so the gold count and the final plain count see
    // the kinds already chosen. For example, with 6 kinds wanted and none chosen, this gives 1
    // powerup, then min(3, 5) = 3 gold, then 2 plain kinds.
    if (m_rules == GameRules::fight) {
        choose_token_kinds(CargoType::attack, 1);
        choose_token_kinds(CargoType::heal, 1);
        choose_token_kinds(CargoType::mana, 1);
    } else {
        choose_token_kinds(CargoType::powerup, 1);
        choose_token_kinds(CargoType::gold, std::min(3, kinds_missing()));
    }
    choose_token_kinds(CargoType::none, kinds_missing());
    // The predicate accepts every position, so every empty cell of the whole board is filled.
    fill_empty_cells(Rect<int>(0, 0, m_size.x, m_size.y), [](const Vector2<int>&) { return true; });

    // The totals are taken after the board is filled and before any play changes the counts.
    m_plates_total = count_plate_layers();
    m_blocks_total = m_blocks_left;
    m_gloom_total = count_gloom_cells();
    m_lianas_total = count_liana_cells();
    m_half_way_reached = false;
    for (const SharedPtr<Cell>& cell : m_cells.cells)
        if (cell)
            cell->set_clean(0);
    // set_state turns this into the appearing state for trail and fight missions. Otherwise it
    // scatters the cells, and slide_cells brings them home.
    set_state(static_cast<GameState>(k_state_initial));
}

int Field::kinds_missing() const
{
    // Wide: a map may ask for any number of kinds.
    const long long missing = static_cast<long long>(m_kind_count) - static_cast<long long>(m_kinds.size());
    // Clamped at zero: 4 kinds wanted with 6 already chosen gives -2, which becomes 0.
    return static_cast<int>(std::max(0LL, missing));
}

void Field::resume(bool silent)
{
    build_border(!silent);
    // Trail missions: the view moves to the camera's target.
    if (m_rules == GameRules::trail) {
        if (head())
            set_view_position(camera_target());
        m_blink_time = clock_after(k_first_blink);
    }
    // A silent resume goes straight to playing. Otherwise the appear wave runs again from the
    // start.
    set_state(static_cast<GameState>(silent ? k_state_playing : k_state_appearing));
}

void Field::set_state(GameState asked)
{
    if (asked == m_state)
        return;
    m_state = asked;
    // s is the state that was asked for, and now is the one kept after the substitution below. The
    // checks that follow use one or the other, and the signal at the end carries the asked state.
    const int s = state_of(asked);
    if (s == k_state_fail)
        play_sample(k_fail_sample);
    else if (s == k_state_win)
        play_sample(k_win_sample);
    if (s == k_state_initial) {
        if (m_rules == GameRules::trail || m_rules == GameRules::fight)
            m_state = static_cast<GameState>(k_state_appearing);
        else
            scatter_cells();
    }
    const int now = state_of(m_state);
    if (now == k_state_appearing)
        build_border(true);
    if (now == k_state_initial || now == k_state_appearing || now == k_state_gone)
        set_light(0.0f);
    // m_wave_start is the time base that update_waves and fall_apart measure from.
    if (s == k_state_appearing || s == k_state_disappearing || s == k_state_falling_apart)
        m_wave_start = m_clock;
    if (m_rules == GameRules::fight) {
        // Built once and shared by every call.
        static const StrCache s_aura("aura");
        // The aura marks whose turn it is: the player's while playing, the enemy's while waiting.
        if (m_player.sprite)
            m_player.sprite->set_var(s_aura, now == k_state_playing ? 1 : 0);
        if (m_enemy.sprite)
            m_enemy.sprite->set_var(s_aura, now == k_state_waiting ? 1 : 0);
    }
    if (s == k_state_falling_apart) {
        const float height = static_cast<float>(m_cells.height);
        for (int y = 0; y < m_cells.height; ++y) {
            for (int x = 0; x < m_cells.width; ++x) {
                if (Cell* cell = cell_at(Vector2<int>(x, y))) {
                    // The lower rows tend to fall first.
                    const float delay = 1.0f - static_cast<float>(y) / height + random_unit() - 0.5f;
                    cell->set_fall_delay(std::min(1.0f, std::max(0.0f, delay)));
                }
            }
        }
        // While m_faded is set, update calls fall_apart every tick until k_fall_end has passed.
        m_faded = true;
    }
    if (s == k_state_disappearing && (!m_border_edges.empty() || !m_border_corners.empty())) {
        for (std::vector<BorderPiece>* pieces : {&m_border_edges, &m_border_corners}) {
            for (BorderPiece& piece : *pieces) {
                SharedPtr<Sprite> effect;
                // The skin value is read again for each piece and merged into that piece's sprite.
                read_skin_value(SkinPath("effects.border_disappear"), effect);
                if (piece.sprite && effect)
                    piece.sprite->merge_from(effect);
            }
        }
    }
    m_state_changed.emit(asked);
}

void Field::scatter_cells()
{
    const Vector2<float> centre(static_cast<float>(m_size.x) * k_cell_size / 2,
                                static_cast<float>(m_size.y) * k_cell_size / 2);
    for (const SharedPtr<Cell>& cell : m_cells.cells) {
        if (!cell)
            continue;
        // A cell exactly at the centre gets a fixed direction instead, so the division by length
        // below never divides by zero.
        Vector2<float> out = cell->position() - centre;
        if (out.x == 0.0f && out.y == 0.0f)
            out = Vector2<float>(10, 0);
        const float length = std::sqrt(out.x * out.x + out.y * out.y);
        // A distance in [1000, 1500) that is added along the cell's direction from the centre.
        // slide_cells later brings the cell back at 1 px per ms.
        const float wanted = 1000.0f + static_cast<float>(sprite_random() % 32768) * 500.0f / 32768.0f;
        cell->set_position(cell->position() + out * (wanted / length));
        cell->set_scale(2.0f);
    }
}

void Field::update(int dt, bool paused)
{
    // Ticks under 1 ms are dropped, and long ones are cut to k_max_tick.
    if (dt < 1)
        return;
    dt = std::min(dt, k_max_tick);
    advance_clock(dt);
    if (!paused) {
        tick_objects(dt);
        // Board logic runs only up to the waiting state, in this order: matches, lianas, gravity,
        // goals, removal of the dead, then the trail.
        if (state_of(m_state) <= k_state_waiting) {
            match_step(dt);
            grow_lianas(dt);
            gravity_step(dt);
            check_goals();
            remove_dead_objects();
            update_trail(dt);
        }
    }
    if (state_of(m_state) == k_state_initial)
        slide_cells(dt);
    if (m_faded)
        fall_apart(dt);
    update_camera(dt);
    update_shock_waves();
    update_aim_jitter();
    update_waves();
    play_explosion_sounds();
    // Layer 0 effects follow the field's clock, which advances even while paused. Layer 1 effects
    // follow the platform's millisecond time.
    m_layers[0]->tick(SpriteTick{-1, m_clock});
    m_layers[1]->tick(SpriteTick{-1, static_cast<int>(api::time_ms())});
}

void Field::slide_cells(int dt)
{
    bool moved = false;
    for (int y = 0; y < m_size.y; ++y) {
        for (int x = 0; x < m_size.x; ++x) {
            Cell* cell = cell_at(Vector2<int>(x, y));
            if (!cell)
                continue;
            const Vector2<float> home = cell_to_point(Vector2<int>(x, y));
            const Vector2<float> way = home - cell->position();
            const float d = std::sqrt(way.x * way.x + way.y * way.y);
            if (d < k_home_distance) {
                cell->set_position(home);
                cell->set_scale(1.0f);
                continue;
            }
            // The step is dt pixels, so each ms moves a cell 1 px. The scale shrinks with
            // distance: 1000 px away gives 3, and home gives 1.
            const float step = std::min(static_cast<float>(dt), d);
            cell->set_position(step >= d ? home : cell->position() + way * (step / d));
            cell->set_scale(d / 500.0f + 1.0f);
            moved = true;
        }
    }
    // A tick that only snapped cells home still counts as movement, so the switch to appearing
    // comes on the first tick where no cell moved.
    if (moved)
        return;
    for (const SharedPtr<Cell>& cell : m_cells.cells)
        if (cell)
            cell->shine();
    set_state(static_cast<GameState>(k_state_appearing));
}

void Field::fall_apart(int dt)
{
    const int d = since(m_wave_start);
    const int rows = m_size.y * k_fall_row_time;
    // A board without rows has nothing that waits.
    const float reached = rows > 0 ? static_cast<float>(d) / static_cast<float>(rows) : 1.0f;
    for_each_cell([&](const Vector2<int>& p) {
        Cell* cell = cell_at(p);
        if (cell->falling() || cell->fall_delay() <= reached)
            cell->fall(dt);
    });
    if (state_of(m_state) == k_state_falling_apart && d > rows + k_fall_rest_time)
        set_state(static_cast<GameState>(k_state_gone));
    // After 3000 ms the cells are left where they are and this method is no longer called.
    if (d > k_fall_end)
        m_faded = false;
}

void Field::add_shake(float strength)
{
    m_shake = std::min(k_fieldlife_max_shake, m_shake + strength);
}

void Field::update_camera(int dt)
{
    // The shake decays by 1 per second, so a full shake of 3.0 falls below the floor after 1500
    // ms.
    m_shake = std::max(0.0f, m_shake - static_cast<float>(dt) * 0.001f);
    if (m_shake > k_shake_floor) {
        if (m_shake_left > dt) {
            // Moves linearly toward the target, covering dt / m_shake_left of the remaining gap.
            m_shake_offset.x += (m_shake_target.x - m_shake_offset.x) * dt / m_shake_left;
            m_shake_offset.y += (m_shake_target.y - m_shake_offset.y) * dt / m_shake_left;
        } else {
            m_shake_offset = m_shake_target;
            // With m_shake at 2.5, g is 20, the targets fall in -10 to 9 px, and the next retarget
            // comes after (1.0 / 1.5) x 20 = 13 ms.
            const int g = static_cast<int>((m_shake - k_shake_floor) * 20);
            m_shake_target.x = sprite_random() % 32768 * g / 32768 - g / 2;
            m_shake_target.y = sprite_random() % 32768 * g / 32768 - g / 2;
            m_shake_left = static_cast<int>((m_shake - k_shake_floor) / k_shake_floor * 20);
        }
        m_shake_left -= dt;
    } else {
        m_shake_offset = Vector2<int>(0, 0);
        m_shake_target = Vector2<int>(0, 0);
        m_shake_left = 0;
    }
    // With a head on the board the view follows the train.
    follow_head(dt);
}

void Field::add_shock_wave(const Vector2<float>& origin, float strength, float radius, int duration)
{
    ShockWave wave;
    wave.x = origin.x;
    wave.y = origin.y;
    wave.strength = strength;
    wave.radius = radius;
    wave.duration = duration;
    // The start time is taken from the field clock, the same clock that update_shock_waves
    // measures from.
    wave.start = m_clock;
    m_shock_waves.push_back(wave);
}

void Field::update_shock_waves()
{
    for (std::size_t i = 0; i < m_shock_waves.size();) {
        ShockWave& wave = m_shock_waves[i];
        const int e = since(wave.start);
        // A wave with no duration reaches its full radius at once.
        const float share = wave.duration > 0 ? std::min(1.0f, static_cast<float>(e) / wave.duration) : 1.0f;
        const float reach = share * wave.radius;
        const auto push = [&](const Vector2<int>& p) {
            Token* token = cell_at(p)->token();
            if (!token)
                return;
            const Vector2<float> d = cell_to_point(p) - Vector2<float>(wave.x, wave.y);
            const float t = std::sqrt(d.x * d.x + d.y * d.y);
            // Only tokens between last tick's reach and this tick's reach are pushed, so each
            // token is pushed once per wave. The push points away from the origin and weakens
            // linearly to nothing at the radius: strength 10, radius 200, distance 50 gives 7.5.
            if (wave.reached < t && t <= reach)
                token->push_offset(d * (wave.strength / t) * (1.0f - t / wave.radius));
        };
        // By reference: the function keeps it in place instead of on the heap,
        // every frame of every wave.
        for_each_cell_in(active_rect(), std::cref(push));
        wave.reached = reach;
        // A wave is removed in the tick after its duration has passed. Index i is not advanced
        // after an erase.
        if (e > wave.duration)
            m_shock_waves.erase(m_shock_waves.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void Field::update_waves()
{
    const int s = state_of(m_state);
    if (s != k_state_appearing && s != k_state_disappearing)
        return;
    const bool appearing = s == k_state_appearing;
    const int d = since(m_wave_start);
    const int time = appearing ? k_appear_time : k_disappear_time;
    const float c = std::min(1.0f, std::max(0.0f, static_cast<float>(d) / time));
    const int w = m_light.width;
    const int h = m_light.height;
    // The appear wave sweeps rows, with odd columns two ranks behind. The disappear wave sweeps
    // diagonals from the right column and runs backwards, from all lit to dark.
    const float e = static_cast<float>(appearing ? h : w + h - 2);
    const float f = appearing ? c : 1.0f - c;
    const float whole = f * e;
    const int n = static_cast<int>(whole);
    const float r = whole - static_cast<float>(n);
    for (int i = 0; i < w * h; ++i) {
        const int x = i % w;
        const int y = i / w;
        const int rank = appearing ? y + 2 * (x % 2) : y + (w - 1 - x);
        float value = 0.0f;
        // Ranks up to n are full, and the next three ranks fade out. With h = 8 and half the time
        // gone, n is 4 and r is 0: rank 5 gets 2/3, rank 6 gets 1/3, and rank 7 gets 0.
        if (rank <= n)
            value = 1.0f;
        else if (rank <= n + 3)
            value = (static_cast<float>(n + 3 - rank) + r) / 3.0f;
        m_light.values[static_cast<std::size_t>(i)] = value;
    }
    if (d < time)
        return;
    if (appearing) {
        set_light(1.0f);
        set_state(static_cast<GameState>(k_state_playing));
    } else if (m_rules != GameRules::trail) {
        set_state(static_cast<GameState>(k_state_falling_apart));
    }
}

void Field::add_effect(const SharedPtr<Sprite>& sprite, int layer)
{
    // Only layers 0 and 1 exist. Null sprites and any other layer are ignored.
    if (!sprite || layer < 0 || layer > 1)
        return;
    sprite->set_temporary(true);
    m_layers[layer]->add_child(sprite);
}

Sprite& Field::effect_layer(int layer) const
{
    // Any layer other than 1 is read as layer 0.
    return *m_layers[layer == 1 ? 1 : 0];
}

void Field::draw(Artist& artist)
{
    // The background is drawn before the view transform, so neither zoom nor shake moves it.
    if (m_background) {
        m_background->tick(SpriteTick{-1, m_clock});
        m_background->draw(artist);
    }
    push_view(artist);
    refile_objects();
    const Rect<int> visible = visible_rect();
    // The bounds are in field units: the view plus the screen size divided by the zoom, widened by
    // the margin on every side.
    const Vector2<float> low = m_view - Vector2<float>(k_border_margin, k_border_margin);
    const Vector2<float> high =
        m_view + Vector2<float>(k_screen_width / m_zoom + k_border_margin, k_screen_height / m_zoom + k_border_margin);
    const auto draw_pieces = [&](const std::vector<BorderPiece>& pieces) {
        for (const BorderPiece& piece : pieces) {
            if (!piece.sprite)
                continue;
            const Vector2<float> p = piece.sprite->position();
            if (p.x < low.x || p.y < low.y || p.x > high.x || p.y > high.y)
                continue;
            piece.sprite->tick(SpriteTick{-1, m_clock});
            piece.sprite->draw(artist);
        }
    };
    const Shell* shell = Shell::instance();
    const bool paused = shell && shell->paused();
    // Layers are drawn from back to front. Object layers are skipped while the shell is paused,
    // but cells, border pieces and layer 0 effects are still drawn.
    for (int layer = 0; layer < k_layer_count; ++layer) {
        switch (layer) {
        case Cell::k_layer_plate:
        case Cell::k_layer_top_plate:
        case Cell::k_layer_road:
        case Cell::k_layer_ice:
            for_each_cell_in(visible, [&](const Vector2<int>& p) { cell_at(p)->draw(artist, layer); });
            break;
        case 4:
            draw_pieces(m_border_edges);
            break;
        case 5:
            draw_pieces(m_border_corners);
            break;
        case 11:
            m_layers[0]->draw(artist);
            break;
        default:
            if (paused)
                break;
            // A copy: an object's drawing may not refile, but the list stays
            // valid whatever it does.
            for (Item* object : std::vector<Item*>(layer_objects(layer)))
                if (object->is_in_view())
                    object->draw(artist, layer);
            break;
        }
    }
    artist.pop_transform();
    // Fight sprites are drawn after the view transform is popped, so they ignore zoom, scrolling
    // and shake.
    if (m_rules == GameRules::fight) {
        for (Sprite* sprite : {m_pedestal.get(), m_player.sprite.get(), m_enemy.sprite.get()}) {
            if (!sprite)
                continue;
            sprite->tick(SpriteTick{-1, m_clock});
            sprite->draw(artist);
        }
    }
}

void Field::push_view(Artist& artist) const
{
    artist.push_transform();
    // Scaling comes before translating, so the shake offset and the view position are in field
    // units, and the zoom then applies to both.
    artist.scale(Vector2<float>(m_zoom, m_zoom));
    artist.translate(Vector2<float>(static_cast<float>(m_shake_offset.x), static_cast<float>(m_shake_offset.y)) -
                     m_view);
}

void Field::draw_over(Artist& artist)
{
    push_view(artist);
    // Layer 1 effects are drawn with the same view transform as the board but in a separate pass,
    // above whatever is drawn between the two calls.
    m_layers[1]->draw(artist);
    artist.pop_transform();
}

int Field::plate_layers(const Vector2<int>& p) const
{
    const Cell* cell = cell_at(p);
    if (!cell)
        return 0;
    const int plate = cell->plate();
    // Plate values 1 and 3 count as one layer and 2 as two layers. Any other value, or a missing
    // cell, counts as none.
    return plate == 1 || plate == 3 ? 1 : plate == 2 ? 2 : 0;
}

int Field::count_plate_layers() const
{
    int count = 0;
    // Summed over every cell as the total of plate layers recorded in start.
    for_each_cell([&](const Vector2<int>& p) { count += plate_layers(p); });
    return count;
}

int Field::count_gloom_cells() const
{
    int count = 0;
    for_each_cell([&](const Vector2<int>& p) { count += cell_at(p)->gloom() ? 1 : 0; });
    return count;
}

int Field::count_liana_cells() const
{
    int count = 0;
    for_each_cell([&](const Vector2<int>& p) { count += cell_at(p)->ice() == Cell::k_liana ? 1 : 0; });
    return count;
}

} // namespace vek
