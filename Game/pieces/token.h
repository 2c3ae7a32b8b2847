// The piece that stands in one grid cell: it matches tokens of its kind,
// falls, swaps with a neighbour, bounces when it lands, fades outside the
// active part of the board and may carry a mission prize. Every cell-bound
// piece derives from it.
#pragma once

#include "Game/pieces/item.h"

#include "Math/vector2.h"

#include <set>

namespace vek {

class Cell;
class Sprite;

class Token : public Item {
public:
    // The record's version; 0 lacks the prize, 0 and 1 the fade target.
    static constexpr int k_version = 2;
    static constexpr int k_oldest_version = 0;
    // The key of a token that matches nothing.
    static constexpr int k_no_match = -1;

    // The sprite's state word: bits 0-1 the look, bits 2-3 the direction
    // of a swap leg, bit 4 the passive side, bit 5 a leg playing.
    enum : int {
        k_look_mask = 3,
        k_look_idle = 0,
        k_look_swap = 1,
        k_look_shine = 2,
        k_look_selected = 3,
        k_select_mask = 15,
        k_swap_mask = 63,
        k_swap_active = 33,
        k_swap_passive = 49,
    };

    Token();
    // Shares the prize shine.
    Token(const Token& other);
    ~Token() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // Item's operations.
    void shift_cell(const Vector2<int>& delta) override;
    int layer() const override;
    bool has_prize() const override;
    void layers(std::set<int>& out) const override;
    Vector2<float> scale() const override;
    Vector2<float> draw_position() const override;
    float alpha() const override;
    void on_attach() override;
    void on_detach() override;
    void on_event(const SpriteLogic::Event& event) override;
    void draw(Artist& artist, int layer) override;
    void update(int dt) override;
    void read_skin(const SkinPath& path) override;

    // The cells the piece covers.
    virtual Vector2<int> dims() const;
    virtual bool can_fall() const;
    // Its cell holds a chain, a double chain or a liana.
    virtual bool is_chained() const;
    virtual bool can_move() const;
    virtual bool can_swap() const;
    // Chains do not stop a match; gloom, motion and cover do. A kind that
    // overrides it answers false to matches_by_key.
    virtual bool matches(Token* other) const;
    // Whether matches is this class's rule, which the match finder then
    // applies by comparing keys instead of asking.
    virtual bool matches_by_key() const;
    // This class's rule as a key: two tokens match exactly when their keys
    // are equal and not k_no_match. The kind, unless something stops a match.
    int match_key() const;
    virtual bool is_breakable() const;
    virtual bool is_obstacle() const;
    virtual bool is_solid() const;
    virtual void leave_cell();
    virtual void enter_cell();
    virtual void on_arrived();
    virtual void destroy(int match_length);
    virtual bool has_shine() const;

    // Jumps to the cell.
    void set_cell(const Vector2<int>& cell);
    // Moves into the cell now and slides to its point.
    void move_to_cell(const Vector2<int>& cell, const Vector2<float>& velocity, float max_speed,
                      float acceleration, bool notify);
    // One leg of a swap; the active token is the one the player moved.
    void swap_move(const Vector2<int>& cell, bool active);
    // One leg of a fall into the cell; legs chained go on at full speed.
    void fall_to(const Vector2<int>& cell);
    // Falls to its own cell's point (placed above it).
    void start_fall();
    void start_motion(const Vector2<float>& target, const Vector2<float>& velocity, float max_speed,
                      float acceleration, bool notify);
    // Starts the destruction once; later calls do nothing.
    void explode(int match_length);

    void set_hovered(bool hovered);
    void set_selected(bool selected);
    void set_shine(bool on);
    void set_fade(float fade, float target);
    void set_fade_all(float value);
    void set_offset_target(const Vector2<float>& target);
    void push_offset(const Vector2<float>& push);
    void set_prize(int prize);
    // The prize picture inside the shine, drawn over what the twist merged
    // in, or null.
    Sprite* prize_shine_child() const;
    // The field's cell under the token; null when detached or off the map.
    Cell* cell_ptr() const;
    // In one of the field's screen cover rectangles.
    bool is_covered() const;
    // Attached, inside the active rectangle and not covered.
    bool is_active() const;

    int kind() const { return m_kind; }
    void set_kind(int kind) { m_kind = kind; }
    const Vector2<int>& cell() const { return m_cell; }
    int prize() const { return m_prize; }
    // A block: clearing the cells under it brings it down. Known when the
    // piece is built, so the move analysis asks no type.
    bool is_block() const { return m_block; }
    bool moving() const { return m_moving; }
    bool swapping() const { return m_swapping; }
    bool notify() const { return m_notify; }
    int bounces() const { return m_bounces; }
    bool exploding() const { return m_exploding; }
    const Vector2<float>& target() const { return m_target; }
    const Vector2<float>& velocity() const { return m_velocity; }
    float max_speed() const { return m_max_speed; }
    float acceleration() const { return m_acceleration; }
    float fade() const { return m_fade; }
    float fade_target() const { return m_fade_target; }
    bool hovered() const { return m_hovered; }
    bool selected() const { return m_selected; }
    int hover_time() const { return m_hover_time; }
    const Vector2<float>& offset() const { return m_offset; }
    const Vector2<float>& offset_target() const { return m_offset_target; }
    Sprite* prize_shine() const { return m_prize_shine.get(); }

    float fall_speed() const { return m_fall_speed; }
    float fall_acceleration() const { return m_fall_acceleration; }
    float bounce_speed() const { return m_bounce_speed; }
    float bounce_acceleration() const { return m_bounce_acceleration; }
    float swap_speed() const { return m_swap_speed; }
    float swap_acceleration() const { return m_swap_acceleration; }
    int fade_time() const { return m_fade_time; }

protected:
    void build_prize_shine();
    // One more fall leg in the chain.
    void count_leg();
    // The look bits of the sprite's state word.
    int look() const;
    void raise_board_changed();

    int m_kind = -1;
    float m_fall_speed = 0.0f;
    float m_fall_acceleration = 0.0f;
    float m_bounce_speed = 0.0f;
    float m_bounce_acceleration = 0.0f;
    float m_swap_speed = 0.0f;
    float m_swap_acceleration = 0.0f;
    int m_fade_time = 0;
    int m_hover_time = -1;
    Vector2<int> m_cell{-100, -100};
    int m_prize = -1;
    bool m_block = false;
    bool m_moving = false;
    bool m_swapping = false;
    bool m_notify = true;
    int m_bounces = 0;
    bool m_exploding = false;
    Vector2<float> m_target;
    Vector2<float> m_velocity{1.0f, 1.0f};
    float m_max_speed = 0.0f;
    float m_acceleration = 0.0f;
    float m_fade = 1.0f;
    float m_fade_target = 1.0f;
    bool m_hovered = false;
    bool m_selected = false;
    // 0 none seen yet, 1 inactive, 2 active.
    int m_dim_state = 0;
    Vector2<float> m_offset;
    Vector2<float> m_offset_target;
    SharedPtr<Sprite> m_prize_shine;
};

} // namespace vek
