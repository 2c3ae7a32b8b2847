// The engine at the front of the Trail train. A road cursor runs ahead of it,
// reserving the free road cells one by one and turning the board's gravity
// along the road; the head drives the train into the reserved cells, clears
// their gloom, counts the cells driven, and builds up a power that speeds
// the train up and blasts the cells around it when the train is blocked.
#pragma once

#include "Game/pieces/car.h"
#include "Game/pieces/trailhead.h"

#include <list>

namespace vek {

class Head : public Car, public TrailHead {
public:
    static constexpr int k_version = 0;
    // The drawing layer of the light and of the power's blast.
    static constexpr int k_light_layer = 10;
    // Power levels 0 to 3; a level every this many steps past the first five.
    static constexpr int k_power_steps = 5;
    static constexpr int k_max_power = 3;

    Head();
    // Shares the trail effect.
    Head(const Head& other);
    ~Head() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    bool has_prize() const override;
    void layers(std::set<int>& out) const override;
    void on_attach() override;
    void on_detach() override;
    void draw(Artist& artist, int layer) override;
    void update(int dt) override;
    void read_skin(const SkinPath& path) override;
    // The trail effect too.
    void own_skin_sprites() override;
    bool is_chained() const override;
    // Clears the gloom of the cell.
    void enter_cell() override;
    void on_arrived() override;

    // "moving" for the whole train; `dt` is not used.
    virtual void show_moving(int dt);
    // The train stops, faces the road and releases its power.
    virtual void halt();

    // What the field asks of the head.
    void hold(bool on) override;
    int driven() const override { return m_driven; }
    int road_length() const override { return m_road_length; }
    bool at_road_end() const override;
    int direction() const override { return m_direction; }

    // The cursor's step: one road cell, when it is free.
    void advance_road();
    void drive_next(bool accelerate);
    int power_level() const;

    const Vector2<int>& road_cell() const { return m_road_cell; }
    int road_direction() const { return m_road_direction; }
    int held() const { return m_hold; }
    const std::list<Vector2<int>>& path() const { return m_path; }
    int power_steps() const { return m_power_steps; }
    void set_power_steps(int steps) { m_power_steps = steps; }
    Sprite* trail_effect() const { return m_trail_effect.get(); }

private:
    // The power's sound, effect, shake and blast.
    void release_power(int level);
    // The trail's "power" for the level.
    void show_power(int level);

    Vector2<int> m_road_cell{0, 0};
    int m_road_direction = 0;
    int m_hold = 0;
    std::list<Vector2<int>> m_path;
    int m_road_length = 0;
    int m_driven = 0;
    int m_power_steps = 0;
    SharedPtr<Sprite> m_trail_effect;
};

} // namespace vek
