// The players' file as a start of the game meets it, over the shipped game
// data: the store loaded from any bytes before the game data is read, then
// fitted to it, and its current player's start played as the map screen
// plays it: back into the location the player was in, the saved game
// resumed, or the map entered (a new game first when none was started).
//
// Checks beside the sanitizers: no error comes out of the start but those
// of a saved game that does not play, which the match-3 screen drops; that
// drop keeps the file as it was beside it before the save; and a fitted
// store fits again without a change.
#include "fuzz.h"
#include "scratch.h"
#include "shippedskin.h"
#include "written.h"

#include "../tests/engine/Art/nullartist.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/piecetypes.h"
#include "Game/profile/profilestore.h"
#include "Game/quest/quest.h"
#include "Game/screens/location.h"

#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"

#include "base/membuffer.h"


#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

// The shipped documents, read once; the game data is made anew for each
// input, as each start of the game makes it.
struct World {
    World()
    {
        sprite_types_anchor();
        piece_types_anchor();
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
        // The documents of the game data and of the field's pieces. Not the
        // talks: without the game service none is shown, and reading them
        // would take most of each input's time.
        for (const char* name : {"game/effects.sdt", "game/items.sdt", "game/field.sdt", "game/game.sdt",
                                 "game/missions.sdt", "game/sounds.sdt", "game/tasks.sdt", "game/things.sdt"})
            skin.add_text(SkinPath(), shipped_document(name));
    }

    Skin skin;
};

World& world()
{
    static World s_world;
    return s_world;
}

const ScratchFolder& scratch()
{
    static const ScratchFolder s_folder("profile-start");
    return s_folder;
}

std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> kept_files()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch().path()))
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            names.push_back(entry.path().string());
    return names;
}

// As the match-3 screen resumes the saved game: false when it is dropped.
bool resume_saved_game(Profile& profile)
{
    std::vector<std::uint8_t> bytes;
    bytes.swap(profile.m_saved_game);
    SharedPtr<Field> field;
    try {
        MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        BStream in(&buffer);
        in.read_shared(field);
        if (!field)
            throw errors::Stream();
        GameData::instance()->mission(field->map_id());
        field->resume(true);
    } catch (const Exception&) {
        return false;
    }
    testing::NullArtist artist;
    for (int frame = 0; frame < 8; ++frame) {
        field->update(40, false);
        field->draw(artist);
    }
    return true;
}

// The start of a play, as the game's play and the map screen run it.
void play_start(ProfileStore& store)
{
    if (!store.current())
        store.select("default");
    Profile& profile = *store.current();
    if (!profile.is_game_started())
        profile.new_game();
    Quest& quest = GameData::instance()->quest();
    quest.on_quest_start(nullptr);
    bool resume = !profile.m_saved_game.empty();
    if (profile.m_in_location) {
        const int room = profile.m_room;
        quest.mark_location_visited(room);
        if (GameData::instance()->room(room).has_sprite()) {
            LocationScene location(room);
            location.enter();
            if (!resume || resume_saved_game(profile))
                location.advance(LocationScene::k_fast_step_ms);
            location.leave();
            return;
        }
        quest.on_map_enter();
        return;
    }
    if (resume)
        resume_saved_game(profile);
    else
        quest.on_map_enter();
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    world();
    const std::string file = scratch().path() + "game.cfg";
    scratch().empty();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary).write(input.data(), static_cast<long>(input.size()));

    // The store loads before the game data exists, as at a start.
    GameData::destroy();
    ProfileStore store;
    const int result = store.load(file);
    try {
        GameData::create();
        store.fit_game_data(*GameData::instance());
        const std::string fitted = store.to_bytes();
        store.fit_game_data(*GameData::instance());
        VEK_FUZZ_CHECK(store.to_bytes() == fitted);
        const bool had_saved_game = store.current() && !store.current()->m_saved_game.empty();
        play_start(store);
        if (had_saved_game && store.current()->m_saved_game.empty() && result == ProfileStore::loaded &&
            kept_files().empty()) {
            // Dropped: the match-3 screen saves at once, and the file as
            // it was comes first.
            store.keep_file_at_next_save();
            VEK_FUZZ_CHECK(store.save());
            const std::vector<std::string> kept = kept_files();
            VEK_FUZZ_CHECK(kept.size() == 1 && file_bytes(kept[0]) == input);
        }
    } catch (const Exception& e) {
        report(e.what());
        fail("the start of the game stopped", __FILE__, __LINE__);
    }
    GameData::destroy();
    scratch().empty();
}

void write_seeds(Seeds& seeds)
{
    world();
    GameData::create();
    const GameData& data = *GameData::instance();
    // A location, and a room's own mission, of the shipped map.
    int location = Quest::start_room;
    int mission = 0;
    for (const auto& [id, room] : data.m_rooms) {
        if (room.has_sprite() && location == Quest::start_room && id != Quest::start_room)
            location = id;
        if (room.mission && mission == 0)
            mission = id;
    }
    SharedPtr<Field> field(new Field);
    field->set_map_id(mission);
    field->make_board(Vector2<int>(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            field->create_cell(Vector2<int>(x, y));
    field->cell_at(Vector2<int>(1, 1))->set_ice(1);
    const std::string board = written([&](BStream& out) { out.write_shared(field); });

    const auto store_of = [](const std::function<void(Profile&)>& shape) {
        ProfileStore store;
        store.select("Player");
        shape(*store.current());
        return store.to_bytes();
    };
    seeds.add("not_started", store_of([](Profile&) {}));
    seeds.add("on_the_map", store_of([](Profile& p) { p.new_game(); }));
    seeds.add("in_a_location", store_of([&](Profile& p) {
                  p.new_game();
                  p.m_room = location;
                  p.m_in_location = true;
                  p.thing_slot(0) = {data.m_things.begin()->first, 1};
                  p.m_powerups[0].level = 1;
              }));
    seeds.add("saved_game_on_the_map", store_of([&](Profile& p) {
                  p.new_game();
                  p.m_saved_game.assign(board.begin(), board.end());
              }));
    seeds.add("saved_game_in_a_location", store_of([&](Profile& p) {
                  p.new_game();
                  p.m_room = location;
                  p.m_in_location = true;
                  p.m_saved_game.assign(board.begin(), board.end());
              }));
    // A file of a player in a room the game data lacks.
    seeds.add("unknown_room", file_bytes(VEK_PROFILE_FINDINGS "game-cfg-unknown-room.cfg"));
    GameData::destroy();
}

} // namespace fuzz
} // namespace vek
