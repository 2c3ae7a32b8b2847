// The ordinary matching token: it carries a reward of one cargo type and a
// base amount. Destroyed, it works out what the match earned, shows it as a
// floating text, hands it to the field and flies off the board in an arc
// while its cell is refilled. Hits and power-ups break only these.
#pragma once

#include "Game/pieces/token.h"

namespace vek {

class Cargo : public Token {
public:
    static constexpr int k_version = 0;
    // How long a destroyed cargo keeps its cell, ms.
    static constexpr int k_fly_time = 200;
    // The flight's fall, px/s2, and how far under the board it ends, px.
    static constexpr float k_fly_gravity = 500.0f;
    static constexpr float k_fly_margin = 768.0f;
    // The state bits of the flight: the look, the direction and the flight bit.
    static constexpr int k_fly_mask = 0x4F;
    static constexpr int k_fly_right = 0x4D;
    static constexpr int k_fly_left = 0x45;

    Cargo();
    Cargo(const Cargo& other);
    ~Cargo() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // Then the flight.
    void update(int dt) override;
    // Then "type" and "count".
    void read_skin(const SkinPath& path) override;

    // Not on gloom and not once exploding.
    bool is_breakable() const override;
    // The reward and the start of the flight; the cargo dies once it has
    // flown off the board.
    void destroy(int match_length) override;

    CargoType type() const { return m_type; }
    int count() const { return m_count; }
    int fly_time() const { return m_fly_time; }

private:
    CargoType m_type = CargoType::none;
    int m_count = 0;
    // Left before a destroyed cargo gives its cell up; -1 none.
    int m_fly_time = -1;
};

} // namespace vek
