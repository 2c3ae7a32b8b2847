// Console lines for the quest's developer commands, with what each should
// do over the console fixture (tests/Game/quest/questconsole_test.cpp): the
// tests' cases, and the seeds of the fuzz target "quest_console".
#pragma once

#include <string>
#include <vector>

namespace vek {
namespace testing {

// A line and the lines it answers on "out". The fixture's profile holds the
// tags quest.9.near, quest.92.door.state, quest.92.tag0, quest.92.tag1,
// quest.920.far and questx; its block answers usable for the main view of
// 90 and close-up 1 of 92, and gives hints.
struct ReplyCase {
    const char* line;
    std::vector<std::string> replies;
};

inline const std::vector<ReplyCase>& reply_cases()
{
    static const std::vector<ReplyCase> cases = {
        {"quest.tags 92",
         {"quest.92.door.state = 2", "quest.92.tag0 = 0", "quest.92.tag1 = 1", "quest.920.far = 3"}},
        {"quest.tags 920", {"quest.920.far = 3"}},
        {"quest.tags \"92.t\"", {"quest.92.tag0 = 0", "quest.92.tag1 = 1"}},
        {"quest.tags 93", {}},
        {"quest.kind", {"normal"}},
        {"quest.usable 92", {"false"}},
        {"quest.usable 92 1", {"true"}},
        {"quest.usable 90", {"true"}},
        {"quest.usable 90 -1", {"true"}},
        {"quest.usable 1011100b 1", {"true"}},
        {"quest.usable 5ch 1", {"true"}},
        {"quest.usable 134o 1", {"true"}},
        {"quest.usable 92 0", {"false"}},
        {"quest.get_hints", {"{92, \"open the door\"}"}},
        {"quest.get_all_hints", {"{12, \"*mine\" 92, \"say \\\"hi\\\"\" 92, \"open the door\"}"}},
    };
    return cases;
}

// A line and what it leaves in the profile, read by a probe: "gold",
// "rate", "kind", "tag:" + name, "thing:" + name (the count),
// "powerup:" + index (the level) or "token:" + kind. The profile starts
// with 1000 gold, rate 100, the normal kind and nothing else.
struct EffectCase {
    const char* line;
    const char* probe;
    const char* value;
};

inline const std::vector<EffectCase>& effect_cases()
{
    static const std::vector<EffectCase> cases = {
        {"quest.set_tag 92.tag0 1", "tag:quest.92.tag0", "1"},
        {"quest.set_tag new.tag -7", "tag:quest.new.tag", "-7"},
        {"quest.set_gold 12", "gold", "12"},
        {"quest.set_gold 101b", "gold", "5"},
        {"quest.set_gold ffh", "gold", "255"},
        {"quest.set_gold 17o", "gold", "15"},
        {"quest.set_gold \"\"", "gold", "0"},
        {"quest.give_cargo gold 250", "gold", "1250"},
        {"quest.give_cargo heal 5", "gold", "1000"},
        {"quest.give_cargo gold 7fffffffh", "gold", "2147483647"},
        {"quest.give_cargo gold -80000000h", "gold", "-2147482648"},
        {"quest.dif 150", "rate", "150"},
        {"quest.set_kind relaxed", "kind", "relaxed"},
        {"quest.give_thing battery", "thing:battery", "1"},
        {"quest.give_powerup hammer 1", "powerup:0", "1"},
        {"quest.give_token hammer", "token:hammer", "1"},
    };
    return cases;
}

// Lines that fail on an argument, with a piece of the error's message.
struct FailingCase {
    const char* line;
    const char* message;
};

inline const std::vector<FailingCase>& failing_cases()
{
    static const std::vector<FailingCase> cases = {
        {"quest.set_tag 92.tag0", "unexcepted end of file reached"},
        {"quest.set_tag", "unexcepted end of file reached"},
        {"quest.give_thing", "unexcepted end of file reached"},
        {"quest.give_thing no_such_thing", "not found"},
        {"quest.give_powerup hammer", "unexcepted end of file reached"},
        {"quest.give_powerup hammer 2", "powerup level 2 not found"},
        {"quest.give_powerup hammer -1", "powerup level -1 not found"},
        {"quest.give_powerup relax_clock 0", "powerup 6 not found"},
        {"quest.give_powerup sword 1", "sword"},
        {"quest.set_kind fast", "fast"},
        {"quest.set_kind", "unexcepted end of file reached"},
        {"quest.give_cargo diamonds 5", "diamonds"},
        {"quest.give_cargo gold", "unexcepted end of file reached"},
        {"quest.give_token no_such_kind", "not found"},
        {"quest.set_gold", "unexcepted end of file reached"},
        {"quest.usable", "unexcepted end of file reached"},
        {"quest.dif", "unexcepted end of file reached"},
        {"quest.set_gold \"12", "syntax error"},
    };
    return cases;
}

// A channel and a line the quest leaves alone.
struct IgnoredCase {
    const char* channel;
    const char* line;
};

inline const std::vector<IgnoredCase>& ignored_cases()
{
    static const std::vector<IgnoredCase> cases = {
        {"out", "quest.set_gold 5"},     {"error", "quest.set_gold 5"},  {"Command", "quest.set_gold 5"},
        {"", "quest.set_gold 5"},        {"command", "quest.set_golden 5"}, {"command", "set_gold 5"},
        {"command", ""},                 {"command", "   "},             {"command", "\"quest.set_gold 5"},
        {"command", "// quest.set_gold 5"},
    };
    return cases;
}

} // namespace testing
} // namespace vek
