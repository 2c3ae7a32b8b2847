// A mission's settings, read from its node in the skins: everything about a
// mission that is not its board.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"

#include "audio/sample.h"
#include "sprite/sprite.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "base/stringtstream.h"

#include <string>

namespace vek {

namespace {

// Reads one key under the node that path currently points at into out; the read_skin_key overload
// is chosen by T, so the same helper serves numbers, sprites and samples.
template <class T>
void missionconfig_key(SkinPath& path, const char* name, T& out)
{
    read_skin_key(path, StrCache(name), out);
}

// "{ name ... }" after the opening brace has been read.
void read_names(TStream& stream, std::vector<ResHandle<Sample>>& out)
{
    // Names are collected first, so out stays untouched if the text ends before the closing brace
    // and only the error from require_not_eof is left.
    std::vector<std::string> names;
    while (!stream.peek_is("}")) {
        if (stream.eof()) {
            stream.require_not_eof();
            return;
        }
        names.push_back(stream.read_token());
    }
    // Consumes the closing "}", so a caller reading several lists finds the next one's brace
    // straight after.
    stream.skip();
    // A handle whose name stays keeps its loaded sample.
    out.resize(names.size(), ResHandle<Sample>(k_sample_whole));
    // Example: with three old handles and the names {a b}, the third handle is dropped and the
    // first two are renamed; with one old handle, a second is appended as k_sample_whole before
    // both are named.
    for (std::size_t i = 0; i < names.size(); ++i)
        out[i].set_name(names[i]);
}

// Consumes the "{" when it is next; otherwise expect reports the mismatch.
void expect_open(TStream& stream)
{
    if (!stream.peek_is("{"))
        stream.expect("{");
    else
        stream.skip();
}

// The key holds one list as a string, such as "{ a b c }", which is tokenised here and replaces
// the names in out.
void read_sample_list(SkinPath& path, const char* name, std::vector<ResHandle<Sample>>& out)
{
    SkinKeyScope scope(path, StrCache(name));
    std::string text;
    skin_read_string(path, text);
    StringTStream stream(text.c_str());
    expect_open(stream);
    read_names(stream, out);
}

// The key holds an outer brace around exactly four lists, such as "{ {a} {b c} {} {d} }", filling
// the groups in order; read_names eats each inner "}", and the last expect requires the outer one.
void read_sample_groups(SkinPath& path, const char* name, std::vector<ResHandle<Sample>> (&out)[4])
{
    SkinKeyScope scope(path, StrCache(name));
    std::string text;
    skin_read_string(path, text);
    StringTStream stream(text.c_str());
    expect_open(stream);
    for (std::vector<ResHandle<Sample>>& group : out) {
        expect_open(stream);
        read_names(stream, group);
    }
    stream.expect("}");
}

} // namespace

// node is already scoped to "player" or "enemy"; it is copied because missionconfig_key needs a
// path it can change.
void Field::read_fighter_config(Fighter& fighter, const SkinPath& node)
{
    SkinPath path = node;
    missionconfig_key(path, "health", fighter.health);
    missionconfig_key(path, "iq", fighter.iq);
    missionconfig_key(path, "spell", fighter.spell);
    missionconfig_key(path, "sprite", fighter.sprite);
}

// The map file comes from m_map_id, so id 7 gives "maps/m7.map"; the other settings are read as
// keys of the mission's node.
void Field::apply_mission_config()
{
    SkinPath path = mission().path;
    m_map_path = "maps/m" + std::to_string(m_map_id) + ".map";

    missionconfig_key(path, "growing_share", m_growing_share);
    missionconfig_key(path, "growing_time", m_growing_time);
    missionconfig_key(path, "growing_limit", m_growing_limit);
    {
        // The scope keeps path under "player" only for this block, so the keys after it are read
        // at the mission's level again.
        SkinKeyScope scope(path, StrCache("player"));
        read_fighter_config(m_player, path);
    }
    {
        SkinKeyScope scope(path, StrCache("enemy"));
        read_fighter_config(m_enemy, path);
    }
    missionconfig_key(path, "demons_limit", m_demons_limit);
    missionconfig_key(path, "demons_on_screen", m_demons_on_screen);
    missionconfig_key(path, "head_light", m_head_light);
    missionconfig_key(path, "bad_move", m_bad_move);
    missionconfig_key(path, "bad_talk", m_bad_talk);
    read_sample_groups(path, "explode_token_samples", m_explode_token_samples);
    read_sample_list(path, "explode_samples", m_explode_samples);
    read_sample_list(path, "explode_tones", m_explode_tones);
    // Entry i names the key read into m_single_samples[i], so this order must follow the order of
    // that array.
    static const char* const s_single[k_sample_count] = {
        "explode_plate_sample", "explode_chain_sample", "explode_liana_sample",
        "explode_gloom_sample", "select_sample",        "swap_sample",
        "mismatch_sample",      "win_sample",           "fail_sample"};
    for (int i = 0; i < k_sample_count; ++i)
        missionconfig_key(path, s_single[i], m_single_samples[static_cast<std::size_t>(i)]);
    missionconfig_key(path, "background", m_background);
    missionconfig_key(path, "pedestal", m_pedestal);
    // Only a pedestal given by the skin gets the resolver.
    if (m_pedestal) {
        // The stand shows the fighters' health as it changes.
        m_pedestal->set_resolver([this](const std::string& name, std::string& out) {
            // "health0" is the player's current health and "health1" the enemy's, read each time a
            // name is resolved; any other name returns false.
            if (name == "health0")
                out = std::to_string(m_player.current);
            else if (name == "health1")
                out = std::to_string(m_enemy.current);
            else
                return false;
            return true;
        });
    }
    // The view is centred on (0.5, 0.5) once the settings are in place.
    set_view_centre(Vector2<float>(0.5f, 0.5f));
}

} // namespace vek
