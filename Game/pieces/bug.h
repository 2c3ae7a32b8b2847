// A piece that walks by itself: every 500 ms of mission time it draws a
// neighbour and changes places with the token there when that token can be
// swapped. The player can neither swap it nor make it fall.
#pragma once

#include "Game/pieces/token.h"

namespace vek {

class Bug : public Token {
public:
    static constexpr int k_version = 0;
    // Mission time between steps, ms.
    static constexpr int k_step_delay = 500;

    Bug();
    Bug(const Bug& other);
    ~Bug() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // Turned to its direction.
    float rotation() const override;
    // Then the step.
    void update(int dt) override;

    bool can_fall() const override;
    bool is_chained() const override;
    bool can_swap() const override;

    int direction() const { return m_direction; }
    int step_time() const { return m_step_time; }

private:
    int m_direction = 0;
    // The mission time of the next try; -1 unscheduled.
    int m_step_time = -1;
};

} // namespace vek
