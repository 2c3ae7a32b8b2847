// The game data built from a document of sections: the input's definitions
// are the whole skin tree, the game data is read from it and, when it reads,
// every lookup is tried on the ids it holds and on ids around them.
//
// Checks beside the sanitizers: only the errors a bad document is answered
// with come out (the skin's, the stream's syntax error, an enum word that is
// no value, the game data's own, and the class errors of a sprite
// definition); a failed construction leaves no instance, and a finished one
// is the instance until it is destroyed.
#include "fuzz.h"
#include "shippedskin.h"

#include "Game/data/gamedata.h"

#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"

#include "base/ptrio.h"
#include "base/textio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <fstream>
#include <sstream>
#include <string>

namespace vek {
namespace fuzz {

namespace {

// Lets no error be handled while it lives, whatever the handlers outside say.
struct ThrowAll : ExceptionInterceptor {
    int intercept(const Exception*) override { return 1; }
};

bool expected_error(const Exception& e)
{
    return dynamic_cast<const errors::Skin*>(&e) || dynamic_cast<const errors::Syntax*>(&e) ||
           dynamic_cast<const errors::EnumValueInterpretationNotFound*>(&e) ||
           dynamic_cast<const errors::GameData*>(&e) ||
           // A sprite value naming a class that is none, or no sprite.
           dynamic_cast<const errors::TypeNotFound*>(&e) || dynamic_cast<const errors::ClassNotFound*>(&e) ||
           dynamic_cast<const errors::ObjectTypeMismatch*>(&e) || dynamic_cast<const errors::TypeIsAbstract*>(&e);
}

// A lookup may miss; a miss is a data error.
template <class F>
void look(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        VEK_FUZZ_CHECK(dynamic_cast<const errors::GameData*>(&e));
    }
}

void exercise(const GameData& data)
{
    for (const auto& entry : data.m_rooms) {
        const int id = entry.first;
        look([&] { data.room(id); });
        look([&] { data.mission(id); });
        for (const auto& numbered : entry.second.missions)
            look([&] { data.mission(id * 100 + numbered.first); });
        look([&] { data.mission(id * 100 + 99); });
        for (int link : entry.second.links)
            VEK_FUZZ_CHECK(data.room(link).links.count(id) == 1);
    }
    for (int id : {-4, 0, 1, 99, 100, 101, 2147483647, -2147483647 - 1})
        look([&] { data.mission(id); });
    for (const auto& entry : data.m_fights)
        look([&] { data.fight(entry.first); });
    for (const auto& entry : data.m_cargo)
        look([&] { data.cargo(entry.first); });
    for (const auto& entry : data.m_things)
        look([&] { data.thing(entry.first); });
    for (const auto& entry : data.m_talks)
        VEK_FUZZ_CHECK(data.find_talk(entry.first));
    for (const auto& entry : data.m_tasks)
        VEK_FUZZ_CHECK(data.find_task(entry.first));
    for (const auto& entry : data.m_sounds)
        VEK_FUZZ_CHECK(data.find_sound(entry.first));
    look([&] { data.fight(-1); });
    look([&] { data.cargo(StrCache("~none~")); });
    look([&] { data.thing(StrCache()); });
    data.find_talk(StrCache("~none~"));
    for (int code = -1; code <= 17; ++code)
        data.road(code);
    for (int kind = -1; kind <= 2; ++kind)
        look([&] { data.kind(kind); });
    for (int powerup = -1; powerup <= k_powerup_count; ++powerup)
        for (GameKind kind : {GameKind::relaxed, GameKind::normal})
            look([&] {
                const PowerupData& levels = data.powerup_levels(powerup, kind);
                for (int level = -1; level <= static_cast<int>(levels.levels.size()); ++level)
                    look([&] { levels.level(level); });
            });
}

std::string file_text(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    sprite_types_anchor();
    global_config().set("platform", "mac");
    global_config().set("device", "desktop");
    Skin skin;
    try {
        // The document's own reader is the skin targets' to fuzz; a handled
        // syntax error there only costs time here.
        ThrowAll strict;
        skin.add_text(SkinPath(), std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return;
    }
    bool built = false;
    try {
        GameData::create();
        built = true;
    } catch (const Exception& e) {
        if (!expected_error(e))
            fail(e.what(), __FILE__, __LINE__);
    }
    VEK_FUZZ_CHECK((GameData::instance() != nullptr) == built);
    if (built)
        exercise(*GameData::instance());
    GameData::destroy();
    VEK_FUZZ_CHECK(GameData::instance() == nullptr);
    // Prototypes are kept by path: each input starts without them.
    clear_skin_prototypes();
}

void write_seeds(Seeds& seeds)
{
    seeds.add("fixture", file_text(VEK_GAME_DATA_FIXTURE));
    // Each shipped game document, and those that hold the sections with the
    // base nodes they take, as one.
    std::string sections;
    for (const auto& [name, text] : shipped_documents()) {
        if (name.rfind("game_", 0) != 0)
            continue;
        seeds.add(name, text);
        if (name != "game_talks.sdt")
            sections += text + "\n";
    }
    seeds.add("sections", sections);
}

} // namespace fuzz
} // namespace vek
