// The prize box of a mission: a fixed token carrying one of the mission's
// prizes that keeps the mission from being won while it stands. At half
// way it opens: a stone block with the same prize takes its cell, the box
// plays its opening and goes. A box whose prize was collected in an earlier
// game is gone when the game starts; one on a road gives way to the skin's
// road piece.
#pragma once

#include "Game/pieces/token.h"

namespace vek {

class Prize : public Token {
public:
    static constexpr int k_version = 0;
    // Above the resting tokens, with the swapping ones.
    static constexpr int k_layer = 8;

    Prize();
    Prize(const Prize& other);
    ~Prize() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    int layer() const override;
    void on_game_start() override;
    // A win becomes playing.
    void adjust_state(GameState proposed, GameState& state) override;
    // Asks the field to open the box.
    void on_half_way() override;
    // Gone on "open", the end of its opening.
    void on_event(const SpriteLogic::Event& event) override;

    bool can_fall() const override;
    bool is_chained() const override;
    bool can_swap() const override;
    bool is_breakable() const override;
    bool is_solid() const override;
    bool has_shine() const override;

    // Hands the cell and the prize to a new block and plays the opening.
    void open();
};

} // namespace vek
