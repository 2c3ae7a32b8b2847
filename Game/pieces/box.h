// A fixed obstacle: it never falls, swaps or breaks under hits, tokens
// slide diagonally past it, a block landing on it is collected, and the
// Trail head smashes it when it comes near.
#pragma once

#include "Game/pieces/token.h"

namespace vek {

class Box : public Token {
public:
    static constexpr int k_version = 0;
    // The head smashes the box from this distance, field pixels: a cell
    // and the last 8 px of its step into the cell next to the box.
    static constexpr float k_smash_distance = 52.0f + 8.0f;

    Box();
    Box(const Box& other);
    ~Box() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // Then the Trail head's test.
    void update(int dt) override;

    bool can_fall() const override;
    // Fixed, except while the head's road cursor holds its cell.
    bool is_chained() const override;
    bool can_swap() const override;
    bool is_breakable() const override;
    bool is_obstacle() const override;
    bool is_solid() const override;
};

} // namespace vek
