/*
 * Draws come from a replaceable function kept in one function-local static, or from std::rand
 * while it is empty; each result is taken modulo 32768.
 */
#include "sprite/spriterandom.h"

#include <cstdlib>
#include <utility>

namespace vek {

namespace {

std::function<int()>& random_source()
{
    static std::function<int()> source;
    return source;
}

} // namespace

int sprite_random()
{
    const std::function<int()>& source = random_source();
    return (source ? source() : std::rand()) % 32768;
}

void set_sprite_random_source(std::function<int()> source)
{
    random_source() = std::move(source);
}

} // namespace vek
