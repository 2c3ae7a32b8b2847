// The board of one match-3 mission or fight: its grid of cells, the objects
// living on it filed by drawing layer, its clock, gravity, camera and light,
// and what exploded in the current tick.
#pragma once

#include "Game/data/gametypes.h"

#include "Math/rect.h"
#include "Math/vector2.h"

#include "base/binaryio.h"
#include "base/sharedobject.h"

#include <functional>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace vek {

class BStream;
class Cell;
class Item;
class Token;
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

    // The saved field's record: empty while no map is read or written.
    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // --- Cells.
    // The board's size in cells.
    const Vector2<int>& size() const { return m_size; }
    const CellGrid& cells() const { return m_cells; }
    // Null outside the grid and for a hole.
    Cell* cell_at(const Vector2<int>& cell) const;
    // An empty board of `size` holes; the objects stay.
    void make_board(const Vector2<int>& size);
    // A new cell, placed at its point, in a hole inside the grid; otherwise nothing.
    void create_cell(const Vector2<int>& cell);
    // Every existing cell, row by row.
    void for_each_cell(const std::function<void(const Vector2<int>&)>& function) const;
    void for_each_cell_in(const Rect<int>& rect, const std::function<void(const Vector2<int>&)>& function) const;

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
    // dt clamped to 40 ms; nothing for dt < 1.
    void advance_clock(int dt);

    // --- Gravity and the board's motion.
    const Vector2<int>& gravity() const { return m_gravity; }
    void set_gravity(const Vector2<int>& gravity) { m_gravity = gravity; }
    bool board_changed() const { return m_board_changed; }
    bool board_changed_before() const { return m_board_changed_before; }
    // Raised when a token moves or changes cell; while set, the game's end is not tested.
    void mark_board_changed() { m_board_changed = true; }
    // The match step's copy of the flag, then the flag cleared.
    void shift_board_changed();

    // --- Geometry.
    float cell_size() const { return k_cell_size; }
    Vector2<float> cell_to_point(const Vector2<int>& cell) const;
    // Halves round away from zero.
    Vector2<int> point_to_cell(const Vector2<float>& point) const;
    Vector2<float> screen_to_field(const Vector2<int>& screen) const;
    Vector2<int> field_to_screen(const Vector2<float>& point) const;
    void add_screen_rect(const Rect<int>& rect);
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
    // The cells the rules consider: the whole map.
    Rect<int> active_rect() const;

    // --- Light.
    const LightMap& light() const { return m_light; }
    // 1 outside the light map.
    float light_at(const Vector2<int>& cell) const;
    void set_light(float value);

    // --- Mission.
    int map_id() const { return m_map_id; }
    void set_map_id(int id) { m_map_id = id; }
    GameRules rules() const { return m_rules; }
    void set_rules(GameRules rules) { m_rules = rules; }
    // The game data's record of the mission.
    const MissionData& mission() const;
    int prize_count() const;
    // Null outside 0 .. prize_count - 1.
    const PrizeData* prize(int index) const;
    // A prize token was destroyed at the point.
    void collect_prize(int prize, const Vector2<float>& point);
    // The worth of destroying the token (the cell's own when null) at the
    // cell by a match of that length (matchvalue.cpp).
    int match_value(const Vector2<int>& cell, int match_length, Token* token = nullptr) const;

    // --- Explosion log.
    const ExplosionLog& explosions() const { return m_explosions; }
    ExplosionLog& explosions() { return m_explosions; }
    void mark_gloom_changed() { m_explosions.gloom = true; }
    void add_exploded_kind(int kind) { m_explosions.kinds.insert(kind); }
    void add_plate_explosion(int level) { m_explosions.plates.insert(level); }
    void add_chain_explosion(int level) { m_explosions.chains.insert(level); }

private:
    // Takes the object out of every layer list.
    void unfile(Item* object);
    void file(Item* object);
    // The detach hook, the layer lists, the field pointer; the list entry stays.
    void detach(Item* object);
    // The scheduler's tasks this field owns.
    void remove_tasks();

    GameRules m_rules = GameRules::normal;
    CellGrid m_cells;
    Vector2<int> m_size{0, 0};
    std::list<SharedPtr<Item>> m_objects;
    Vector2<int> m_gravity{0, 1};
    int m_map_id = 0;
    int m_clock = 0;
    LightMap m_light;
    std::vector<Rect<int>> m_screen_rects;
    bool m_board_changed = false;
    bool m_board_changed_before = false;
    Vector2<float> m_view_centre{-1, -1};
    ExplosionLog m_explosions;
    std::map<int, std::vector<Item*>> m_layer_objects;
    Vector2<float> m_view{-512, -384};
    float m_zoom = 1.0f;
};

} // namespace vek
