// The board of one match-3 mission or fight: its grid of cells, the objects
// living on it filed by drawing layer, its clock, gravity, camera and light,
// what exploded in the current tick, the mission's settings, its life from
// the board flying in to the board falling apart, its tick and its drawing,
// and its map file and saved record.
#pragma once

#include "Game/data/gametypes.h"
#include "Game/pieces/tokengrid.h"

#include "Math/rect.h"
#include "Math/vector2.h"

#include "res/reshandle.h"

#include "base/binaryio.h"
#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <climits>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {

class Artist;
class BStream;
class Cell;
class Item;
class Prize;
class Sample;
class SkinPath;
class Sprite;
class Token;
class TrailHead;
struct Color;
struct MissionData;
struct PrizeData;

class Field : public BinaryIO {
public:
    // The pitch of the grid in field pixels: cell (x, y) is centred at (52x, 52y).
    static constexpr float k_cell_size = 52.0f;
    // The reference screen.
    static constexpr int k_screen_width = 1024;
    static constexpr int k_screen_height = 768;
    // No tick moves anything further than this many milliseconds.
    static constexpr int k_max_tick = 40;

    // The states of a mission beyond the two ends GameState names.
    enum : int {
        k_state_initial = 0,
        k_state_appearing = 1,
        k_state_playing = 2,
        k_state_waiting = 3,
        k_state_fail = 4,
        k_state_win = 5,
        k_state_disappearing = 6,
        k_state_falling_apart = 7,
        k_state_gone = 8,
    };
    // Map files enter their field under this id, so that pieces name it.
    static constexpr int k_stream_id = -100;
    // The map record's version; 0 carries two more ints after the view.
    static constexpr int k_map_version = 1;
    // Larger grids are damaged records: no map comes near it.
    static constexpr int k_max_grid = 1024;
    // The layers drawn, in order.
    static constexpr int k_layer_count = 12;

    // One combatant of a fight.
    struct Fighter {
        int health = 0;
        int current = 0;
        int iq = 0;
        SpellType spell = SpellType::none;
        int mana = 0;
        int shield = 0;
        SharedPtr<Sprite> sprite;
    };

    // A token kind in play with its refill weight.
    struct KindWeight {
        StrCache kind;
        int weight = 0;
    };

    // A piece of the board's outline.
    struct BorderPiece {
        Vector2<int> cell;
        SharedPtr<Sprite> sprite;
    };

    struct ShockWave {
        float x = 0;
        float y = 0;
        float strength = 0;
        float radius = 0;
        int duration = 0;
        int start = 0;
        float reached = 0;
    };

    // Row-major; a null entry is a hole in the board.
    struct CellGrid {
        int width = 0;
        int height = 0;
        std::vector<SharedPtr<Cell>> cells;
    };

    // A value per cell of the visible rectangle; tokens scale their size and
    // alpha by it.
    struct LightMap {
        int width = 0;
        int height = 0;
        std::vector<float> values;
    };

    // What exploded during the current tick.
    struct ExplosionLog {
        // Cargo types of destroyed tokens, -1 for plain ones.
        std::set<int> kinds;
        std::set<int> plates;
        // 1 single chain, 2 double chain, 3 liana.
        std::set<int> chains;
        bool gloom = false;
        // Match waves since the board last settled.
        int cascade = 0;
    };

    Field();
    // Member-wise; the objects and cells are shared with the source.
    Field(const Field& other);
    Field& operator=(const Field&) = delete;
    ~Field() override;

    // The saved field's record: the mission, its settings applied, the map
    // record, then what a running mission adds (fieldmap.cpp).
    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // --- Map (fieldmap.cpp).
    // The mission's settings, then its map through the resource service; a
    // map that does not open leaves the board as it was, unreported: false
    // then, so that a mission that needs its map can tell.
    bool load_map(int map_id);
    // Through a synced temporary and a rename; false when nothing could be
    // written (reported).
    bool save_map();
    // The map record; the stream must know the field under k_stream_id.
    void write_map(BStream& stream) const;
    // All or nothing: a damaged record raises the stream's error and leaves
    // the field as it was.
    void read_map(BStream& stream);
    // Every cell at its point.
    void place_cells();
    const std::string& map_path() const { return m_map_path; }
    void set_map_path(const std::string& path) { m_map_path = path; }

    // --- Mission settings (missionconfig.cpp).
    // Reads the mission node of m_map_id; keys read before a failing one keep
    // their new values.
    void apply_mission_config();
    static void read_fighter_config(Fighter& fighter, const SkinPath& path);

    // --- Life (fieldlife.cpp).
    // Prepares a freshly loaded mission and sets state 0.
    void start();
    // After the saved record was read back: state 2 when silent, else 1.
    void resume(bool silent);
    void update(int dt, bool paused);
    void draw(Artist& artist);
    // The overlay layer, over the screen's own controls.
    void draw_over(Artist& artist);
    GameState state() const { return m_state; }
    void set_state(GameState state);
    int selection() const { return m_selection; }
    // Ignored once the state is above 3.
    void set_selection(int selection);
    // Adds to the shake, at most 3.
    void add_shake(float strength);
    float shake() const { return m_shake; }
    const Vector2<int>& shake_offset() const { return m_shake_offset; }
    void add_shock_wave(const Vector2<float>& origin, float strength, float radius, int duration);
    const std::vector<ShockWave>& shock_waves() const { return m_shock_waves; }
    bool faded() const { return m_faded; }
    int wave_start() const { return m_wave_start; }
    // Appended to effect layer 0 (among the objects) or 1 (the overlay);
    // marked temporary; null is ignored.
    void add_effect(const SharedPtr<Sprite>& sprite, int layer);
    // The sprite the skin path names, placed and turned (radians), as add_effect.
    void add_rotated_effect(const SkinPath& path, const Vector2<float>& point, float angle, int layer);
    // The skin's floating text, centred on the point, on the overlay layer;
    // nothing for an empty text (hits.cpp).
    void add_floating_text(const std::string& text, const Vector2<float>& point, const Color& colour);

    // --- Matches and hits (hits.cpp).
    // Counts the mission time, hits every cell of every run, and tells the
    // board's settling.
    void match_step(int dt);
    // Ice first, a level a hit; then the token breaks and gloom clears
    // around at no cost; then plates lose a layer a hit unless a top plate
    // stands around.
    void hit_cell(const Vector2<int>& cell, int hits, int group_size);
    // --- The player's pointer (input.cpp). Only in the states 1 and 2,
    // and not while a fight move resolves (selection 6).
    // Mode 0 free, 1 a drag with the button held.
    void pointer_moved(const Vector2<float>& point, int mode);
    // Button 2 is the right one; true when a token was selected.
    bool press(const Vector2<float>& point, int button);
    void release(const Vector2<float>& point);
    void hover_token(Token* token);
    void select_token(Token* token);
    // The aim of the power-up mode (1 to 4) at the point.
    void use_powerup_at(const Vector2<float>& point);
    Token* selected_token() const { return m_selected.valid() ? m_selected.get() : nullptr; }
    Token* hovered_token() const { return m_hovered.valid() ? m_hovered.get() : nullptr; }
    // The two tokens exchange cells with swap motions; a player's swap is
    // kept until it settles and sent back when it made no run. By value:
    // callers pass the tokens' own cells, which the swap changes.
    void swap(Vector2<int> first, Vector2<int> second, bool by_player);
    std::size_t pending_swaps() const { return m_swaps.size(); }
    // What the player still owes after a bad move; paid by the hits' values.
    int bad_move_state() const { return m_bad_move_state; }
    Sprite& effect_layer(int layer) const;

    // Power-ups (powerups.cpp).
    // The panel's click: the clock and the frogs act at once, the others
    // toggle their aiming mode. False when the power-up is not charged or
    // cannot be used now (the game is over, or a fight).
    bool use_powerup(int powerup);
    // One frog's flight from the panel to the cell, then its landing.
    void frog_jump(int x, int y);
    void frog_strike(int x, int y);
    // Whether the bomb's blast of that shape reaches (dx, dy) from its
    // centre: 1 a plus, 2 a 3 x 3 square, 3 a diamond of radius 2, others
    // the whole 5 x 5 square.
    static bool in_bomb_blast(int shape, int dx, int dy);

    // --- Move analysis and hints (analysis.cpp).
    // A swap that would make a match: the token at (x1, y1) moves first;
    // map cells.
    struct Move {
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        int score = 0;
    };
    // Idle this long, the player is shown a move.
    static constexpr int k_hint_delay = 6000;
    // Once the board rests: every move with its worth, best first; on a
    // board without one, the earthquake and a forced hit on a token.
    void analyse();
    // One of the moves, which must not be empty: a random good one outside
    // fights, else bent toward the best by the IQ.
    const Move& choose_move(int iq) const;
    const std::vector<Move>& moves() const { return m_moves; }
    int hint_time() const { return m_hint_time; }
    Sprite* hint_arrow() const { return m_hint_arrow.get(); }
    // Bad-move talks shown in this mission.
    int analysis_count() const { return m_analysis_count; }
    // Tokens ask it before their position is converted to the screen.
    bool has_screen_rects() const { return !m_screen_rects.empty(); }
    void set_bad_move(int threshold, const StrCache& talk)
    {
        m_bad_move = threshold;
        m_bad_talk = talk;
    }

    // --- Tasks. A deferred call owned by the field: it runs unless the
    // field is dying, and a dying field adds none.
    // False when nothing was queued: no scheduler, or the field is dying.
    bool add_task(const std::function<void()>& function, int delay_ms);
    bool dying() const { return m_dying; }

    // --- Token kinds and the refill (refill.cpp).
    const std::vector<KindWeight>& kinds() const { return m_kinds; }
    std::vector<KindWeight>& kinds() { return m_kinds; }
    int kind_count() const { return m_kind_count; }
    void set_kind_count(int count) { m_kind_count = count; }
    // Appends up to n unlocked kinds of the cargo type, weight 100.
    void choose_token_kinds(CargoType type, int n);
    // A new, unattached token of a weighted kind other than the banned one;
    // null (reported) when no kind can be drawn.
    SharedPtr<Token> random_token();
    // Fills the empty cells of the rectangle for which the predicate holds,
    // making no run of three within two cells.
    void fill_empty_cells(const Rect<int>& rect, const std::function<bool(const Vector2<int>&)>& predicate);
    // A new token of the kind; null (reported) when its node makes none.
    SharedPtr<Token> make_token(const StrCache& kind);
    // Attaches a token at its cell; a demon may come with it (delivery.cpp).
    void add_new_token(Token* token);
    const StrCache& banned_kind() const { return m_banned_kind; }
    void set_banned_kind(const StrCache& kind, int time_ms);

    // --- Cells.
    // The board's size in cells.
    const Vector2<int>& size() const { return m_size; }
    const CellGrid& cells() const { return m_cells; }
    // Null outside the grid and for a hole. In the header: the move
    // analysis asks it for every cell and its neighbours.
    Cell* cell_at(const Vector2<int>& cell) const
    {
        if (cell.x < 0 || cell.y < 0 || cell.x >= m_cells.width || cell.y >= m_cells.height)
            return nullptr;
        return m_cells.cells[static_cast<std::size_t>(cell.x + cell.y * m_cells.width)].get();
    }
    // An empty board of `size` holes; the objects stay.
    void make_board(const Vector2<int>& size);
    // A new cell, placed at its point, in a hole inside the grid; otherwise nothing.
    void create_cell(const Vector2<int>& cell);
    // Every existing cell, row by row.
    void for_each_cell(const std::function<void(const Vector2<int>&)>& function) const;
    void for_each_cell_in(const Rect<int>& rect, const std::function<void(const Vector2<int>&)>& function) const;
    // The grid becomes the rectangle of the old one: the cells inside keep
    // their places, the objects and the Trail start move by minus its
    // origin, the tokens of the cells left outside go. The whole grid
    // changes nothing; a rectangle of -1 x -1 leaves no cell, and the size
    // then reads -1 x -1 (fieldedit.cpp).
    void resize(const Rect<int>& rect);
    // The cell and its token go; the roads around take their shape anew.
    void remove_cell(const Vector2<int>& cell);

    // --- Objects.
    const std::list<SharedPtr<Item>>& objects() const { return m_objects; }
    // Appends, attaches, then files the object under its layers.
    void add_object(Item* object);
    void remove_object(Item* object);
    void remove_dead_objects();
    // Every object delivers the sprite events it still waits for; the dead go.
    void flush_objects();
    // The next object is taken before the call, so the function may remove
    // the current one.
    void for_each_object(const std::function<void(Item*)>& function);
    void tick_objects(int dt);
    // Files every object anew where its layers changed.
    void refile_objects();
    // The objects filed under the layer, in the order they were filed.
    const std::vector<Item*>& layer_objects(int layer) const;

    // --- Clock.
    // Milliseconds: the sum of every tick.
    int clock() const { return m_clock; }
    // dt clamped to 40 ms; nothing for dt < 1. The clock wraps as a 32-bit
    // counter: a saved field may hold any time.
    void advance_clock(int dt);
    // Milliseconds from a time of the field clock to now, across a wrap.
    int since(int time) const
    {
        return static_cast<int>(static_cast<unsigned>(m_clock) - static_cast<unsigned>(time));
    }

    // --- Gravity and the board's motion.
    const Vector2<int>& gravity() const { return m_gravity; }
    void set_gravity(const Vector2<int>& gravity) { m_gravity = gravity; }
    bool board_changed() const { return m_board_changed; }
    bool board_changed_before() const { return m_board_changed_before; }
    // Raised when a token moves or changes cell; while set, the game's end is not tested.
    void mark_board_changed() { m_board_changed = true; }
    // The match step's copy of the flag, then the flag cleared.
    void shift_board_changed();
    // Tokens fall one cell, slide past obstacles and enter from outside
    // the visible rectangle (gravity.cpp).
    void gravity_step(int dt);
    // Can move and lies on something.
    bool is_resting(const Token* token) const;
    // A cell without a token or with one that is not solid.
    bool can_take_token(const Vector2<int>& cell) const;
    // Tokens cannot come down through the cell: they come from the side.
    bool blocks_slide(const Vector2<int>& cell) const;
    // A token above an obstacle beside the cell, which may slide into it.
    Token* diagonal_feeder(const Vector2<int>& cell) const;
    // The i-th cell of the window the gravity step visits: the cells nearest
    // to where tokens fall first, so that a cell emptied early in a pass is
    // filled from above later in it.
    Vector2<int> gravity_visit(int i, const Rect<int>& window) const;

    // --- Geometry.
    float cell_size() const { return k_cell_size; }
    Vector2<float> cell_to_point(const Vector2<int>& cell) const;
    // Halves round away from zero.
    Vector2<int> point_to_cell(const Vector2<float>& point) const;
    Vector2<float> screen_to_field(const Vector2<int>& screen) const;
    Vector2<int> field_to_screen(const Vector2<float>& point) const;
    void add_screen_rect(const Rect<int>& rect);
    // The cell under the pointer, kept for the screen.
    void set_pointed_cell(const Vector2<int>& cell) { m_pointed_cell = cell; }
    const Vector2<int>& pointed_cell() const { return m_pointed_cell; }
    // Whether the field point lies, on the screen, in one of the rectangles.
    bool is_in_screen_rects(const Vector2<float>& point) const;

    // --- View.
    // The field point shown at the screen's top-left corner.
    const Vector2<float>& view() const { return m_view; }
    float zoom() const { return m_zoom; }
    void set_view_position(const Vector2<float>& view);
    const Vector2<float>& view_centre() const { return m_view_centre; }
    // Normalised over the board.
    void set_view_centre(const Vector2<float>& centre);
    // The light map's size around the cell at the view's centre: the cells
    // drawn and lit.
    Rect<int> visible_rect() const;
    // The cells the rules consider: the whole map, or in Trail missions the
    // window around the head's look-ahead.
    Rect<int> active_rect() const;

    // --- Light.
    const LightMap& light() const { return m_light; }
    // 1 outside the light map.
    float light_at(const Vector2<int>& cell) const;
    void set_light(float value);

    // --- Mission.
    Signal<void(GameState)> m_state_changed;
    Signal<void(int)> m_selection_changed;
    Signal<void()> m_half_way;
    Signal<void(int, int, Vector2<float>)> m_bonus;

    int map_id() const { return m_map_id; }
    void set_map_id(int id) { m_map_id = id; }
    GameRules rules() const { return m_rules; }
    void set_rules(GameRules rules) { m_rules = rules; }
    int mission_time() const { return m_mission_time; }
    void set_mission_time(int ms) { m_mission_time = ms; }
    const Vector2<int>& trail_start() const { return m_trail_start; }
    void set_trail_start(const Vector2<int>& cell) { m_trail_start = cell; }
    Token* head() const;
    void set_head(Token* head);
    const Fighter& player() const { return m_player; }
    const Fighter& enemy() const { return m_enemy; }
    Fighter& player() { return m_player; }
    Fighter& enemy() { return m_enemy; }
    int start_gold() const { return m_start_gold; }
    int blocks_left() const { return m_blocks_left; }
    void add_blocks(int n) { m_blocks_left += n; }
    int elapsed() const { return m_elapsed; }
    void add_elapsed_time(int ms) { m_elapsed += ms; }
    int growing_share() const { return m_growing_share; }
    int growing_time() const { return m_growing_time; }
    int growing_limit() const { return m_growing_limit; }
    bool head_light() const { return m_head_light; }
    int bad_move() const { return m_bad_move; }
    const StrCache& bad_talk() const { return m_bad_talk; }
    int demons_limit() const { return m_demons_limit; }
    int demons_on_screen() const { return m_demons_on_screen; }
    Sprite* background() const { return m_background.get(); }
    Sprite* pedestal() const { return m_pedestal.get(); }
    // The nine single samples, "explode_plate_sample" to "fail_sample".
    enum : int {
        k_explode_plate_sample = 0,
        k_explode_chain_sample,
        k_explode_liana_sample,
        k_explode_gloom_sample,
        k_select_sample,
        k_swap_sample,
        k_mismatch_sample,
        k_win_sample,
        k_fail_sample,
        k_sample_count,
    };
    const ResHandle<Sample>& sample(int index) const;
    const std::vector<ResHandle<Sample>>& explode_token_samples(int group) const;
    const std::vector<ResHandle<Sample>>& explode_samples() const;
    const std::vector<ResHandle<Sample>>& explode_tones() const;
    // The game data's record of the mission.
    const MissionData& mission() const;
    int prize_count() const;
    // Null outside 0 .. prize_count - 1.
    const PrizeData* prize(int index) const;
    // The worth of destroying the token (the cell's own when null) at the
    // cell by a match of that length (matchvalue.cpp).
    int match_value(const Vector2<int>& cell, int match_length, Token* token = nullptr) const;
    // The worth of destroying each token of the active rectangle, for the
    // match finder's scored search of the resting board.
    void fill_worth(const Rect<int>& active, TokenGrid::Worth& worth);

    // --- Cargo, prizes and demons (delivery.cpp).
    // Cargo earned on the board: 0 gold, 1 power-up charge, 2 attack,
    // 3 heal, 4 mana, and the two kinds only the board hands on.
    enum : int {
        k_cargo_time = 5,
        k_cargo_prize_box = 6,
    };
    struct CargoInfo {
        int type = 0;
        // Milliseconds for time.
        int count = 0;
        // Where it was earned; (0, 0) for a box.
        Vector2<float> position;
        // 0 the player, 1 the enemy, -1 nobody.
        int source = 0;
        // The box to open, for k_cargo_prize_box only.
        WeakPtr<Prize> prize;
    };
    // The match-3 screen shows and applies what the board earned; with
    // nobody listening, cargo goes to the player's profile and boxes open
    // at once.
    Signal<void(CargoInfo)> m_cargo;
    void deliver_cargo(int type, int count, const Vector2<float>& position, int source);
    // A prize token was destroyed at the point.
    void collect_prize(int prize, const Vector2<float>& point);
    void request_prize_open(Prize* box);
    bool is_prize_collected(int prize) const;
    // The first object, in list order, under the point; null when none.
    Item* object_at(const Vector2<float>& point) const;
    int demons_spawned() const { return m_demons_spawned; }
    // The demon settings as the mission's node gives them.
    void set_demons(int limit, int on_screen)
    {
        m_demons_limit = limit;
        m_demons_on_screen = on_screen;
    }
    // A power-up's running effect, counted down each tick.
    void set_powerup_time(int ms) { m_powerup_time = ms; }

    // --- Cell queries.
    // 1 for plate levels 1 and 3, 2 for level 2, else 0.
    int plate_layers(const Vector2<int>& cell) const;
    int count_plate_layers() const;
    int count_gloom_cells() const;
    int count_liana_cells() const;

    // --- Goals and the end of a game (goals.cpp).
    // The longest time limit; a time left at or under k_alert_time warns.
    static constexpr int k_max_time = 600000;
    static constexpr int k_alert_time = 30000;
    // The progress at which the objects hear of the half-way point.
    static constexpr int k_half_way = 50;
    // 0 to 100, but a Trail head's share is not clamped.
    int progress() const;
    // The state the mission should be in now; a win goes before the time.
    GameState outcome() const;
    // The half-way hooks once a mission; then, when the outcome differs from
    // the state, the objects' end hooks may change it before it is set.
    void check_goals();
    // Collects the prizes still missing without their talks, then state 5.
    void force_win();
    // Capped at 10 minutes, plus the bonus; raw leaves out the player's rate.
    int time_limit(bool raw) const;
    // Adds to the bonus no more than keeps the time left within 10 minutes;
    // returns ms.
    int add_bonus_time(int ms);
    // The clock warns; never once the game is over, in fights or for a
    // relaxed player.
    bool time_running_out() const;
    int bonus_time() const { return m_bonus_time; }
    bool half_way_reached() const { return m_half_way_reached; }
    int demons_destroyed() const { return m_demons_destroyed; }
    // The head, when it lives and answers for the train; else null.
    TrailHead* trail_head() const;

    // --- Explosion log.
    const ExplosionLog& explosions() const { return m_explosions; }
    ExplosionLog& explosions() { return m_explosions; }
    void mark_gloom_changed() { m_explosions.gloom = true; }
    void add_exploded_kind(int kind) { m_explosions.kinds.insert(kind); }
    void add_plate_explosion(int level) { m_explosions.plates.insert(level); }
    void add_chain_explosion(int level) { m_explosions.chains.insert(level); }

    // --- Board features: lianas and the timers (lianas.cpp), the outline
    // (borders.cpp), roads and their blink (roads.cpp), the diagonal shine
    // and the aiming jitter (shine.cpp), the tick's explosion sounds
    // (explosionsounds.cpp).
    // Every unpaused tick in the states 0 to 3: a liana may grow, the next
    // growth is scheduled, the ban and power-up times run down, the
    // fighters' shields show.
    void grow_lianas(int dt);
    // The board's outline anew, with its appear effect or without.
    void build_border(bool appear);
    // A random variant of the kind at the point, for the empty position `cell`.
    void add_border_piece(std::vector<BorderPiece>& list, int kind, const Vector2<float>& point,
                          const Vector2<int>& cell, bool appear);
    const std::vector<BorderPiece>& border_edges() const { return m_border_edges; }
    const std::vector<BorderPiece>& border_corners() const { return m_border_corners; }
    // Straight on when the road goes on, else the lowest direction with a
    // road that does not turn back; -1 when none. -1 for `direction` looks
    // every way.
    int next_road_direction(const Vector2<int>& cell, int direction) const;
    // The road mask of the cell from its neighbours; 16 marks a dead end.
    void update_road_shape(const Vector2<int>& cell);
    // Every unpaused tick in the states 0 to 3: the road blink ahead of a
    // moving head and the diagonal shine once a minute.
    void update_trail(int dt);
    // A selected power-up shakes the tokens it would hit.
    void update_aim_jitter();
    // The sounds of what this tick destroyed; the cascade count stays.
    void play_explosion_sounds();
    // The editor's and the tests' settings of the growth.
    void set_growing(int time_ms, int share, int limit)
    {
        m_growing_time = time_ms;
        m_growing_share = share;
        m_growing_limit = limit;
    }
    int next_growth() const { return m_next_growth; }
    int lianas_grown() const { return m_lianas_grown; }
    int banned_time() const { return m_banned_time; }
    int powerup_time() const { return m_powerup_time; }
    int blink_time() const { return m_blink_time; }
    const Vector2<int>& blink_cell() const { return m_blink_cell; }
    int blink_dir() const { return m_blink_dir; }
    int shine_time() const { return m_shine_time; }
    int shine_index() const { return m_shine_index; }
    // The field clock that many milliseconds from now, across a wrap.
    int clock_after(long long ms) const
    {
        return static_cast<int>(static_cast<unsigned>(m_clock) + static_cast<unsigned>(ms));
    }
    // rand() % 32768 scaled to 0 .. count - 1 in wide numbers: one draw.
    static std::size_t random_index(std::size_t count);
    // A demon left the board.
    void count_destroyed_demon() { m_demons_destroyed += m_demons_destroyed < INT_MAX ? 1 : 0; }
    // Tests only: told every sound the field starts: a game sound by its id
    // with the tag 100, a sample by its resource name with its tag.
    void set_sound_observer(std::function<void(const std::string&, int)> observer)
    {
        m_sound_observer = std::move(observer);
    }

    // Trail train (train.cpp).
    // Road steps from the cell on in the direction (-1 looks every way) to
    // where the road ends, its last cell in `end`; a road that closes into
    // a ring ends before a cell comes round again.
    int walk_road(const Vector2<int>& from, int direction, Vector2<int>* end = nullptr) const;
    // The car on the Trail start, the head on the next road cell before it.
    void build_train();
    const Vector2<int>& trail_end() const { return m_trail_end; }
    // The game data's sound, told to the sound observer as the field's own.
    void play_sound(const char* id) { play_game_sound(id); }
    // Where the view heads for: ahead of the head by the look-ahead.
    Vector2<float> camera_target() const;
    // The cell the look-ahead points at; the board's middle without a head.
    Vector2<int> look_ahead_cell() const;
    // The view moves toward the camera target at the camera's speed.
    void follow_head(int dt);
    // The window around the look-ahead cell that the rules consider.
    Rect<int> trail_rect() const;

private:
    // Takes the object out of every layer list.
    void unfile(Item* object);
    void file(Item* object);
    // The detach hook, the layer lists, the field pointer; the list entry stays.
    void detach(Item* object);
    // The scheduler's tasks this field owns.
    void remove_tasks();
    struct MapRecord;
    void take_map(MapRecord& record);

    // The steps of a tick (fieldlife.cpp).
    void slide_cells(int dt);
    void fall_apart(int dt);
    void update_camera(int dt);
    void update_shock_waves();
    void update_waves();
    // One of the eight cells around has a top plate.
    bool next_to_top_plate(const Vector2<int>& cell) const;
    // Null without a cell or a token.
    Token* token_at(const Vector2<int>& cell) const;
    // The other token can be swapped with the selected one: a neighbour of another kind.
    bool swaps_with(const Token* selected, const Token* other) const;
    // Swaps kept while both tokens are busy, sent back when both rest.
    void settle_swaps();
    void fill_from_above(const Vector2<int>& cell, const Rect<int>& window);
    void scatter_cells();
    // The kinds still to choose for m_kind_count; never below 0.
    int kinds_missing() const;
    // The field's transform: zoom, shake and view.
    void push_view(Artist& artist) const;
    void play_sample(int index);

    // --- Goals (goals.cpp).
    // The rated limit plus the bonus, less the time used: wide, as maps and
    // saved fields may hold large values.
    long long time_left() const;
    // A normal mission's share of its goals met.
    int board_progress() const;

    GameRules m_rules = GameRules::normal;
    CellGrid m_cells;
    Vector2<int> m_size{0, 0};
    std::list<SharedPtr<Item>> m_objects;
    int m_kind_count = 5;
    int m_mission_time = 240000;
    Vector2<int> m_trail_start{0, 0};
    Vector2<int> m_gravity{0, 1};
    WeakPtr<Token> m_head;
    int m_map_id = 0;
    Fighter m_player;
    Fighter m_enemy;
    int m_start_gold = 0;
    int m_blocks_left = 0;
    int m_plates_total = 0;
    int m_blocks_total = 0;
    int m_lianas_total = 0;
    int m_gloom_total = 0;
    bool m_half_way_reached = false;
    int m_demons_limit = 0;
    int m_demons_on_screen = 1;
    int m_demons_spawned = 0;
    int m_demons_destroyed = 0;
    int m_next_growth = -1;
    int m_lianas_grown = 0;
    StrCache m_banned_kind;
    int m_banned_time = 0;
    int m_powerup_time = 0;
    int m_clock = 0;
    int m_hint_time = -1;
    int m_elapsed = 0;
    int m_bonus_time = 0;
    std::string m_map_path;
    LightMap m_light;
    std::vector<KindWeight> m_kinds;
    // make_token's models, one for each kind it has made, read from the
    // kind's node.
    std::vector<std::pair<StrCache, SharedPtr<Token>>> m_token_models;
    std::vector<Rect<int>> m_screen_rects;
    Vector2<int> m_pointed_cell;
    int m_bad_move = -1;
    StrCache m_bad_talk;
    int m_bad_move_state = 0;
    TokenGrid m_token_grid;
    WeakPtr<Token> m_selected;
    WeakPtr<Token> m_hovered;
    std::vector<std::pair<WeakPtr<Token>, WeakPtr<Token>>> m_swaps;
    GameState m_state = static_cast<GameState>(k_state_playing);
    int m_selection = 0;
    bool m_board_changed = false;
    bool m_board_changed_before = false;
    int m_growing_time = 10000;
    int m_growing_share = 20;
    int m_growing_limit = -1;
    bool m_head_light = true;
    Vector2<float> m_view_centre{-1, -1};
    SharedPtr<Sprite> m_background;
    SharedPtr<Sprite> m_pedestal;
    // [0] among the objects, ticked by the field clock; [1] the overlay,
    // ticked by the real clock. Shared by a copy.
    SharedPtr<Sprite> m_layers[2];
    ExplosionLog m_explosions;
    std::vector<BorderPiece> m_border_edges;
    std::vector<BorderPiece> m_border_corners;
    std::map<int, std::vector<Item*>> m_layer_objects;
    Vector2<float> m_view{-512, -384};
    float m_zoom = 1.0f;
    Vector2<int> m_trail_end{0, 0};
    int m_shine_time = 0;
    int m_shine_index = -1;
    bool m_faded = false;
    int m_wave_start = 0;
    float m_shake = 0;
    Vector2<int> m_shake_offset{0, 0};
    int m_shake_left = 0;
    Vector2<int> m_shake_target{0, 0};
    std::vector<ShockWave> m_shock_waves;
    std::vector<ResHandle<Sample>> m_explode_token_samples[4];
    std::vector<ResHandle<Sample>> m_explode_tones;
    std::vector<ResHandle<Sample>> m_explode_samples;
    // "explode_plate_sample" to "fail_sample"; win and fail are streamed in
    // the light weight.
    std::vector<ResHandle<Sample>> m_single_samples;
    // move analysis and hints
    // The tokens of the active rectangle into m_token_grid; the rectangle.
    Rect<int> snapshot_tokens();
    // match_value's parts: what the cell gives any breakable token (under
    // a block when one stands up the gravity), and what the token adds.
    int cell_worth(const Vector2<int>& at, const Cell& cell, bool under_block) const;
    long long token_worth(const Token& token) const;
    void show_hint();
    // The board has no move: a breakable token is hit by force.
    void break_stalemate();
    // A player's swap of a worse move than the threshold while a better one
    // stood leaves a debt.
    void check_bad_move(const Vector2<int>& first, const Vector2<int>& second);
    std::vector<Move> m_moves;
    TokenGrid::Worth m_worth;
    // fill_worth's marks of the cells with a block at or above them.
    std::vector<char> m_block_up;
    SharedPtr<Sprite> m_hint_arrow;
    int m_analysis_count = 0;
    // Set first thing in the destructor: the field's tasks return at once.
    bool m_dying = false;
    // board features
    // The game data's sound through the game service.
    void play_game_sound(const char* id);
    // A sample as a one-shot sound with its tag; none plays nothing.
    void play_tagged(ResHandle<Sample>& sample, int tag);
    // A random sample of a list that is not empty.
    static ResHandle<Sample>& random_sample(std::vector<ResHandle<Sample>>& list);
    void grow_liana();
    void schedule_growth();
    void update_shields();
    void step_blink();
    void step_shine(int dt);
    void shine_diagonal(int index);
    int m_blink_time = -1;
    Vector2<int> m_blink_cell{-1, -1};
    int m_blink_dir = -1;
    std::function<void(const std::string&, int)> m_sound_observer;

    // Fight
public:
    // The enemy's move from the analysis, bent toward the best by its IQ;
    // only in its turn, with no move resolving and a move to make.
    void enemy_move();
    // An attack (amount above 0) on fighter `index` (0 the player, 1 the
    // enemy) or a heal of -amount, which may pass the maximum; a raised
    // shield sends the attack back from the point.
    void fight_hit(int index, int amount, const Vector2<float>& point);
    // A full bar casts the fighter's spell; what passes the need is lost.
    void add_mana(int index, int amount);
    bool enemy_move_pending() const { return m_enemy_move_pending; }

private:
    // Null for an index that names no side.
    Fighter* fighter(int index);
    // Once the board rests in the enemy's turn; never a second while one waits.
    void schedule_enemy_move();
    bool m_enemy_move_pending = false;
};

// The map record of the field in a file, written through a synced temporary
// and a rename; no service is needed. False when it could not be written
// (the reason is logged).
bool write_map_file(const Field& field, const std::string& path);

} // namespace vek
