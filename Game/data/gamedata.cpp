/*
 * Builds the game's content tables from the skin tree and answers lookups into them. The
 * constructor runs the section readers in a fixed order, and each reader walks one skin section
 * into its table through small helpers that read one key per call and turn number parse failures
 * into syntax errors. A reader that throws ends the construction, so create leaves no instance.
 * Lookups fall into two groups: room, fight, cargo and thing offer a miss to the interceptors and
 * then throw, while find_talk, find_task and find_sound report an assertion and return null.
 */
#include "Game/data/gamedata.h"

#include "Game/profile/profile.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "base/log.h"
#include "base/numconvert.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <string>

namespace vek {

// Set and cleared only by the InstanceSlot member, never by create or destroy directly.
GameData* GameData::s_instance = nullptr;
// Owns the live game data; resetting it runs the destructor, whose slot clears s_instance.
std::unique_ptr<GameData> GameData::s_holder;

namespace {

// The positions the error log shows for a missing talk, task or sound.
const char* const k_gamedata_report_file = "Game/gamedata";
// Each find_* miss passes its own line with k_gamedata_report_file to report_assertion.
constexpr int k_talk_report_line = 488;
constexpr int k_task_report_line = 500;
constexpr int k_sound_report_line = 512;

// The skin's number readers let the converter's own exception out; the game
// data's callers expect a value that does not parse as a syntax error.
template <class T>
void read_value(const SkinPath& path, T& out)
{
    try {
        read_skin_value(path, out);
    } catch (const boost::bad_lexical_cast&) {
        // The key's dotted path goes into the error, so the message names the skin entry that
        // failed.
        raise(errors::Syntax("invalid number", path.dotted(), 1));
    }
}

// Every key is read unconditionally: the skin has the only defaults, in
// base nodes.
template <class T>
void gamedata_key(SkinPath& path, const char* name, T& out)
{
    // The path is taken by reference because the scope extends it with the key name for this one
    // read.
    SkinKeyScope scope(path, StrCache(name));
    read_value(path, out);
}

// Starts empty and keeps whatever read_value fills in.
SharedPtr<Sprite> sprite_of(const SkinPath& path)
{
    SharedPtr<Sprite> sprite;
    read_value(path, sprite);
    return sprite;
}

// The sprites of the parent's children that carry the mark, in skin order.
void append_sprites(const SkinPath& parent, const char* mark, std::vector<SharedPtr<Sprite>>& out)
{
    // Visits only the children of parent that match mark, so unrelated children are skipped.
    for (SkinNodeIterator it(parent, mark); it.valid(); it.next())
        out.push_back(sprite_of(it.path()));
}

// Maps a registered word to its number; the callers range-check the result before indexing with
// it.
template <class E>
int enum_value(const StrCache& name)
{
    return rtti::EnumDesc<E>::instance()->value_of(name.c_str());
}

// "{ name , number ... }": the first token is taken as the brace unseen.
void read_factors(SkinPath& path, std::map<StrCache, int>& out)
{
    // For the text "{ speed , 3 gold , 5 }" the map ends as speed 3 and gold 5.
    SkinKeyScope scope(path, StrCache("factors"));
    std::string text;
    skin_read_string(path, text);
    // Cleared first so that a record read twice keeps no entries from the earlier read.
    out.clear();
    StringTStream stream(text.c_str());
    stream.skip();
    // The end is tested before every entry: when a handler lets the stream
    // go on past its syntax error, the entries read so far stay.
    while (!stream.peek_is("}")) {
        if (stream.eof()) {
            // Text that ends without the closing brace raises the syntax error here; the break
            // stops the loop if the handler returns.
            stream.require_not_eof();
            break;
        }
        const StrCache name(stream.read_token());
        stream.expect(",");
        // A name given twice keeps the later number.
        out[name] = stream.read_int();
    }
}

void read_mission(SkinPath& path, MissionData& mission)
{
    // Stored before any key is read, so it is the mission node itself, not one of its keys.
    mission.path = path;
    gamedata_key(path, "desc", mission.desc);
    gamedata_key(path, "talk", mission.talk);
    read_factors(path, mission.factors);
    gamedata_key(path, "music", mission.music);
    gamedata_key(path, "rlx_bonus", mission.rlx_bonus);
    // Prizes are appended in skin order, which makes their vector index the prize number.
    for (SkinNodeIterator it(path, "prize"); it.valid(); it.next()) {
        PrizeData prize;
        gamedata_key(it.path(), "sprite", prize.sprite);
        gamedata_key(it.path(), "event", prize.event);
        mission.prizes.push_back(prize);
    }
}

void read_room(SkinPath& path, RoomData& room)
{
    gamedata_key(path, "id", room.id);
    // The one optional node of the sections.
    const SkinPath own = path.join_name(StrCache("mission"));
    if (skin_has_node(own, false)) {
        // Only a room whose mission node exists gets its own mission; otherwise the pointer stays
        // empty and mission() fails for that room's id.
        room.mission = SharedPtr<MissionData>(new MissionData);
        SkinPath mission_path = own;
        read_mission(mission_path, *room.mission);
    }
    // Each numbered mission child goes into missions under its name parsed as a number: a child
    // named 3 in room 12 is the one mission(1203) finds.
    for (SkinNodeIterator it(path, "mission"); it.valid(); it.next())
        read_mission(it.path(), room.missions[string_to_int(it.name().c_str())]);
    gamedata_key(path, "sprite", room.sprite);
    gamedata_key(path, "desc", room.desc);
    gamedata_key(path, "ambient", room.ambient);
    gamedata_key(path, "ambient_mutable", room.ambient_mutable);
    gamedata_key(path, "music", room.music);
    gamedata_key(path, "level", room.level);
}

void read_phrase(SkinPath& path, const StrCache& talk_id, Talk& talk)
{
    Talk::Phrase phrase;
    gamedata_key(path, "text", phrase.text);
    // With no text in the skin, the page gets a dictionary macro in its place.
    if (phrase.text.empty()) {
        // A dictionary word named after the talk and the page's place.
        phrase.text = "{#talks." + std::string(talk_id.c_str());
        // The size is taken before the push, so the first page has no suffix and the second gets
        // ".p1": talk "intro" yields "{#talks.intro}", then "{#talks.intro.p1}".
        if (!talk.phrases.empty())
            phrase.text += ".p" + std::to_string(talk.phrases.size());
        phrase.text += "}";
    }
    gamedata_key(path, "picture", phrase.picture);
    gamedata_key(path, "sprite", phrase.sprite);
    gamedata_key(path, "focus", phrase.focus);
    gamedata_key(path, "align", phrase.align);
    gamedata_key(path, "y", phrase.y);
    gamedata_key(path, "sound", phrase.sound);
    gamedata_key(path, "mouseprompt", phrase.mouseprompt);
    talk.phrases.push_back(phrase);
}

void read_talk(SkinPath& path, const StrCache& id, Talk& talk)
{
    // The id is passed on because the phrases build their default text from it.
    gamedata_key(path, "once", talk.once);
    gamedata_key(path, "sound", talk.sound);
    gamedata_key(path, "complete", talk.complete);
    for (SkinNodeIterator it(path, "phrase"); it.valid(); it.next())
        read_phrase(it.path(), id, talk);
    for (SkinNodeIterator it(path, "reply"); it.valid(); it.next()) {
        Talk::Reply reply;
        gamedata_key(it.path(), "id", reply.id);
        gamedata_key(it.path(), "text", reply.text);
        talk.replies.push_back(reply);
    }
}

// The interceptors hear of the miss first; a lookup has no record to give
// back when one handles it, so it throws all the same.
template <class E>
[[noreturn]] void raise_miss(const E& error)
{
    // The interceptors see the error before it is thrown.
    ExceptionInterceptor::dispatch(&error);
    // Thrown even when an interceptor handled it, since the caller has no record to return.
    throw error;
}

void report_miss(const char* what, const StrCache& id, int line)
{
    // The message is the label followed by the id, as in "No talk " and then the id.
    std::string message = what;
    write_error_arg(message, id);
    report_assertion(k_gamedata_report_file, line, message.c_str());
}

// The pointer points into the map, so it stays valid while the game data lives.
template <class Map>
const typename Map::mapped_type* find_or_report(const Map& map, const StrCache& id, const char* what,
                                                int line)
{
    const auto it = map.find(id);
    if (it != map.end())
        return &it->second;
    report_miss(what, id, line);
    return nullptr;
}

} // namespace

const PowerupLevelData& PowerupData::level(int index) const
{
    // Negative indexes and indexes past the last level both throw.
    if (index < 0 || index >= static_cast<int>(levels.size()))
        throw errors::PowerupLevelNotFound(index);
    return levels[static_cast<std::size_t>(index)];
}

void GameData::create()
{
    // One game data at a time: the old one goes, and its slot with it,
    // before the new one sets the instance.
    destroy();
    // If the constructor throws, s_holder stays empty from the destroy above, and the slot has
    // already cleared the instance.
    s_holder.reset(new GameData);
}

void GameData::destroy()
{
    // Does nothing when no game data exists.
    s_holder.reset();
}

// m_slot is initialised before the body runs, so instance() already returns this object while the
// readers run.
GameData::GameData()
{
    read_rooms();
    // Must follow read_rooms: each link's ends are looked up through room(), which throws for a
    // room not yet read.
    read_links();
    read_fights();
    read_powerups();
    read_spells();
    read_cargo();
    read_talks();
    read_tasks();
    read_sounds();
    read_things();
    read_plates();
    read_ices();
    read_gloom();
    read_borders();
    read_roads();
    read_kinds();
    read_scenes();
}

// m_slot is declared last, so it is destroyed first and instance() is null before any table goes.
GameData::~GameData() = default;

void GameData::read_rooms()
{
    for (SkinNodeIterator it(SkinPath("map"), "room"); it.valid(); it.next()) {
        RoomData room;
        read_room(it.path(), room);
        // A later room with the same id replaces the earlier one.
        m_rooms[room.id] = room;
    }
}

void GameData::read_links()
{
    for (SkinNodeIterator it(SkinPath("map"), "link"); it.valid(); it.next()) {
        Vector2<int> pair;
        skin_read_vector2i(it.path(), pair);
        // The lookups stop a link to a room that is not defined.
        (void)room(pair.x);
        (void)room(pair.y);
        // Both ends were checked above, so operator[] creates no room here; the set stores a
        // repeated link once.
        m_rooms[pair.x].links.insert(pair.y);
        m_rooms[pair.y].links.insert(pair.x);
    }
}

void GameData::read_fights()
{
    for (SkinNodeIterator it(SkinPath("map"), "fight"); it.valid(); it.next()) {
        FightData fight;
        gamedata_key(it.path(), "id", fight.id);
        // The fight's mission is its child node named mission, read like a room's own mission.
        SkinPath mission = it.path().join_name(StrCache("mission"));
        read_mission(mission, fight.mission);
        m_fights[fight.id] = fight;
    }
}

void GameData::read_powerups()
{
    for (SkinNodeIterator it(SkinPath("powerups")); it.valid(); it.next()) {
        // The child's name is a Powerup word, so "clock" gives 1 and "relax_clock" gives 6.
        const int value = enum_value<Powerup>(it.name());
        // An unregistered word yields a value outside the table and throws.
        if (value < 0 || value >= k_powerup_count)
            throw errors::PowerupNotFound(value);
        PowerupData& powerup = m_powerups[static_cast<std::size_t>(value)];
        gamedata_key(it.path(), "hint", powerup.hint);
        for (SkinNodeIterator level_it(it.path(), "level"); level_it.valid(); level_it.next()) {
            SkinPath& path = level_it.path();
            PowerupLevelData level;
            gamedata_key(path, "param1", level.param1);
            gamedata_key(path, "param2", level.param2);
            gamedata_key(path, "param3", level.param3);
            gamedata_key(path, "sprite", level.sprite);
            gamedata_key(path, "effect", level.effect);
            gamedata_key(path, "back", level.back);
            // Levels are appended in skin order, so a node repeated for the same power-up adds
            // more levels.
            powerup.levels.push_back(level);
        }
    }
}

void GameData::read_spells()
{
    for (SkinNodeIterator it(SkinPath("spells")); it.valid(); it.next()) {
        // "none" maps to -1 and throws; with k_spell_count of 1, only aura (0) has a slot.
        const int type = enum_value<SpellType>(it.name());
        if (type < 0 || type >= k_spell_count)
            throw errors::SpellWithoutSlot(it.path());
        SpellData& spell = m_spells[static_cast<std::size_t>(type)];
        gamedata_key(it.path(), "mana", spell.mana);
        gamedata_key(it.path(), "param1", spell.param1);
    }
}

void GameData::read_cargo()
{
    for (SkinNodeIterator it(SkinPath("items"), "cargo"); it.valid(); it.next()) {
        // operator[] creates the record under the node's name; a repeated name re-reads into the
        // same record.
        CargoData& cargo = m_cargo[it.name()];
        gamedata_key(it.path(), "type", cargo.type);
        gamedata_key(it.path(), "count", cargo.count);
        gamedata_key(it.path(), "color", cargo.color);
        gamedata_key(it.path(), "name", cargo.name);
        gamedata_key(it.path(), "desc", cargo.desc);
        gamedata_key(it.path(), "sprite", cargo.sprite);
    }
}

void GameData::read_talks()
{
    // The node's name is both the map key and the id the default phrase texts use.
    for (SkinNodeIterator it(SkinPath("talks")); it.valid(); it.next())
        read_talk(it.path(), it.name(), m_talks[it.name()]);
}

void GameData::read_tasks()
{
    for (SkinNodeIterator it(SkinPath("tasks")); it.valid(); it.next())
        gamedata_key(it.path(), "text", m_tasks[it.name()].text);
}

void GameData::read_sounds()
{
    for (SkinNodeIterator it(SkinPath("sounds")); it.valid(); it.next()) {
        SoundData& sound = m_sounds[it.name()];
        gamedata_key(it.path(), "sample", sound.sample);
        gamedata_key(it.path(), "volume", sound.volume);
    }
}

void GameData::read_things()
{
    for (SkinNodeIterator it(SkinPath("things")); it.valid(); it.next()) {
        ThingData& thing = m_things[it.name()];
        gamedata_key(it.path(), "sprite", thing.sprite);
        gamedata_key(it.path(), "desc", thing.desc);
        gamedata_key(it.path(), "components", thing.components);
        gamedata_key(it.path(), "selectable", thing.selectable);
    }
}

void GameData::read_plates()
{
    for (SkinNodeIterator it(SkinPath("plates")); it.valid(); it.next()) {
        PlateData plate;
        append_sprites(it.path(), "icon", plate.icons);
        gamedata_key(it.path(), "shine", plate.shine);
        append_sprites(it.path(), "destroy", plate.destroy);
        // Pushed in skin order, which gives each plate its index as a plate level.
        m_plates.push_back(plate);
    }
}

void GameData::read_ices()
{
    for (SkinNodeIterator it(SkinPath("ices")); it.valid(); it.next()) {
        // Appended empty first and filled in place, one icon list per ice level.
        m_ices.emplace_back();
        append_sprites(it.path(), "icon", m_ices.back());
    }
}

void GameData::read_gloom()
{
    append_sprites(SkinPath("gloom"), "icon", m_gloom);
}

void GameData::read_borders()
{
    // Each kind's sprites come from the children marked with its number as text, "0" up to "11".
    for (int kind = 0; kind < k_border_kinds; ++kind)
        append_sprites(SkinPath("borders"), std::to_string(kind).c_str(), m_borders[static_cast<std::size_t>(kind)]);
}

void GameData::read_roads()
{
    // The node name parsed as a number is the road code.
    for (SkinNodeIterator it(SkinPath("roads")); it.valid(); it.next())
        gamedata_key(it.path(), "sprite", m_roads[string_to_int(it.name().c_str())]);
}

void GameData::read_kinds()
{
    for (SkinNodeIterator it(SkinPath("kinds")); it.valid(); it.next()) {
        SkinPath& path = it.path();
        KindData kind;
        gamedata_key(path, "player_health", kind.player_health);
        gamedata_key(path, "enemy_health", kind.enemy_health);
        gamedata_key(path, "enemy_iq", kind.enemy_iq);
        gamedata_key(path, "liana_growth", kind.liana_growth);
        gamedata_key(path, "initial_rate", kind.initial_rate);
        gamedata_key(path, "initial_health", kind.initial_health);
        gamedata_key(path, "min_rate", kind.min_rate);
        gamedata_key(path, "max_rate", kind.max_rate);
        gamedata_key(path, "norm_timing", kind.norm_timing);
        // Pushed in skin order, so the skin must list the kinds in GameKind order: relaxed (0),
        // then normal (1).
        m_kinds.push_back(kind);
    }
}

void GameData::read_scenes()
{
    // Slides keep skin order; their order field is stored but not used for sorting here.
    for (SkinNodeIterator it(SkinPath("scenes")); it.valid(); it.next()) {
        SceneData scene;
        for (SkinNodeIterator slide_it(it.path(), "slide"); slide_it.valid(); slide_it.next()) {
            SlideData slide;
            gamedata_key(slide_it.path(), "order", slide.order);
            gamedata_key(slide_it.path(), "sprite", slide.sprite);
            gamedata_key(slide_it.path(), "cap", slide.cap);
            gamedata_key(slide_it.path(), "text", slide.text);
            scene.slides.push_back(slide);
        }
        gamedata_key(it.path(), "music", scene.music);
        m_scenes.push_back(scene);
    }
}

const RoomData& GameData::room(int id) const
{
    const auto it = m_rooms.find(id);
    if (it == m_rooms.end())
        raise_miss(errors::RoomNotFound(id));
    return it->second;
}

const FightData& GameData::fight(int id) const
{
    const auto it = m_fights.find(id);
    if (it == m_fights.end())
        raise_miss(errors::FightNotFound(id));
    return it->second;
}

// 7 gives room 7's own mission, 1203 gives mission 3 of room 12, and 100 asks room 1 for mission
// 0; zero and negative ids always fail.
const MissionData& GameData::mission(int id) const
{
    if (id >= 1 && id <= 99) {
        const auto room = m_rooms.find(id);
        if (room != m_rooms.end() && room->second.mission)
            return *room->second.mission;
    } else if (id > 99) {
        const auto room = m_rooms.find(id / 100);
        if (room != m_rooms.end()) {
            const auto mission = room->second.missions.find(id % 100);
            if (mission != room->second.missions.end())
                return mission->second;
        }
    }
    // Unlike room or fight, this miss is thrown without going to the interceptors first.
    throw errors::MissionNotFound(id);
}

const CargoData& GameData::cargo(const StrCache& name) const
{
    const auto it = m_cargo.find(name);
    if (it == m_cargo.end())
        raise_miss(errors::CargoNotFound(name));
    return it->second;
}

const ThingData& GameData::thing(const StrCache& name) const
{
    const auto it = m_things.find(name);
    if (it == m_things.end())
        raise_miss(errors::ThingNotFound(name));
    return it->second;
}

const TalkData* GameData::find_talk(const StrCache& id) const
{
    return find_or_report(m_talks, id, "No talk ", k_talk_report_line);
}

const TaskData* GameData::find_task(const StrCache& id) const
{
    return find_or_report(m_tasks, id, "No task ", k_task_report_line);
}

const SoundData* GameData::find_sound(const StrCache& id) const
{
    return find_or_report(m_sounds, id, "No sound ", k_sound_report_line);
}

const PowerupData& GameData::powerup_levels(int powerup) const
{
    // Without a current profile the clock keeps its own levels.
    const Profile* profile = Profile::current();
    // Without a profile the kind is normal, so the clock keeps its own levels.
    return powerup_levels(powerup, profile ? profile->m_kind : GameKind::normal);
}

const PowerupData& GameData::powerup_levels(int powerup, GameKind kind) const
{
    if (powerup < 0 || powerup >= k_powerup_count)
        throw errors::PowerupNotFound(powerup);
    // Only the clock is swapped: clock (1) in the relaxed kind reads the relax_clock (6) entry.
    if (powerup == static_cast<int>(Powerup::clock) && kind == GameKind::relaxed)
        powerup = static_cast<int>(Powerup::relax_clock);
    return m_powerups[static_cast<std::size_t>(powerup)];
}

const KindData& GameData::kind(int game_kind) const
{
    // The index is the GameKind number, bounded by how many kinds the skin gave.
    if (game_kind < 0 || game_kind >= static_cast<int>(m_kinds.size()))
        throw errors::KindNotFound(game_kind);
    return m_kinds[static_cast<std::size_t>(game_kind)];
}

const SharedPtr<Sprite>& GameData::road(int code) const
{
    // A static empty pointer lets a miss still return a reference.
    static const SharedPtr<Sprite> s_none;
    auto it = m_roads.find(code);
    if (it == m_roads.end())
        it = m_roads.find(k_fallback_road);
    return it == m_roads.end() ? s_none : it->second;
}

} // namespace vek
