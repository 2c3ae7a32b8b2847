// Scripted random draws for the sprite units: every draw of sprite_random
// takes the next value of the script, and a draw past its end fails the test.
#pragma once

#include "sprite/spriterandom.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace vek {
namespace testing {

class ScriptedDraws {
public:
    explicit ScriptedDraws(std::vector<int> draws = {}) : m_draws(std::move(draws))
    {
        set_sprite_random_source([this] {
            if (m_next >= m_draws.size()) {
                ADD_FAILURE() << "unscripted random draw";
                return 0;
            }
            return m_draws[m_next++];
        });
    }
    ~ScriptedDraws() { set_sprite_random_source(nullptr); }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    void add(std::vector<int> draws) { m_draws.insert(m_draws.end(), draws.begin(), draws.end()); }
    std::size_t taken() const { return m_next; }
    std::size_t left() const { return m_draws.size() - m_next; }

private:
    std::vector<int> m_draws;
    std::size_t m_next = 0;
};

} // namespace testing
} // namespace vek
