// Rounds between the map, two locations and a mission on the shipped game:
// what a screen made must go with the screen. Counted are the resource
// service's records, the textures, the sprite nodes and the controls alive
// once each round is over and the screens are at rest.
#include "storydriver.h"

#include "Art/texture.h"
#include "UI/control.h"
#include "sprite/spritebase.h"

#include "res/res.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace story {
namespace {

struct Alive {
    int records = 0;
    int textures = 0;
    int sprites = 0;
    int controls = 0;
};

Alive count_alive()
{
    Alive alive;
    if (Res* res = Res::instance())
        res->for_each_record([&alive](const ResDesc&, ResRecord*) { ++alive.records; });
    alive.textures = Texture::alive_count();
    alive.sprites = SpriteBase::alive_count();
    alive.controls = Control::alive_count();
    return alive;
}

std::string describe(const std::vector<Alive>& rounds)
{
    std::ostringstream out;
    out << "round: records textures sprites controls\n";
    for (std::size_t i = 0; i < rounds.size(); ++i)
        out << i + 1 << ": " << rounds[i].records << " " << rounds[i].textures << " " << rounds[i].sprites << " "
            << rounds[i].controls << "\n";
    return out.str();
}

// Location 7 is reached once through its mission, skipped; each round
// then enters location 1, starts the snow heap's mission there and gives it
// up, goes back to the map, and enters location 7 and leaves it.
constexpr const char* k_first = "open|7|||||0|open room 7|outside\n"
                                "leave|7|||||0|leave room 7|outside\n";
constexpr const char* k_round = "open|1|||||0|open room 1|outside\n"
                                "click|1|snowheap||||0|room 1: click snowheap|outside\n"
                                "leave|1|||||0|leave room 1|outside\n"
                                "open|7|||||0|open room 7|outside\n"
                                "leave|7|||||0|leave room 7|outside\n";
constexpr int k_round_steps = 5;
constexpr int k_first_steps = 2;
constexpr int k_rounds = 8;
// The first rounds fill the caches (every record and texture the screens
// use is loaded by then); the rounds after them are compared with the
// last of these.
constexpr int k_warm_rounds = 2;
// The run is the same at every try (the manual clock, fixed draws), and a
// round leaves what the round before it left: not one object more.
constexpr int k_tolerance = 0;

TEST(ScreenRounds, WhatAScreenMadeGoesWithIt)
{
    std::string walkthrough = k_first;
    for (int i = 0; i < k_rounds; ++i)
        walkthrough += k_round;

    Options options;
    options.expect_end = false;
    options.rebuild_at_area_end = false;
    options.given_up = {101};
    std::vector<Alive> rounds;
    int steps = 0;
    options.after_step = [&] {
        ++steps;
        if (steps > k_first_steps && (steps - k_first_steps) % k_round_steps == 0)
            rounds.push_back(count_alive());
    };
    Driver driver(read_walkthrough(walkthrough), options);
    const Result result = driver.run();
    ASSERT_EQ(result.failure, "") << result.record;
    ASSERT_EQ(rounds.size(), static_cast<std::size_t>(k_rounds)) << result.record;

    const std::string table = describe(rounds);
    const Alive& warm = rounds[k_warm_rounds - 1];
    const struct {
        const char* name;
        int Alive::*count;
    } counts[] = {{"records", &Alive::records},
                  {"textures", &Alive::textures},
                  {"sprite nodes", &Alive::sprites},
                  {"controls", &Alive::controls}};
    for (std::size_t round = k_warm_rounds; round < rounds.size(); ++round)
        for (const auto& c : counts)
            EXPECT_LE(rounds[round].*c.count, warm.*c.count + k_tolerance)
                << c.name << " after round " << round + 1 << "\n" << table;
}

} // namespace
} // namespace story
} // namespace vek
