// The quest's developer commands on the in-game console: they inspect and
// change the quest state of the current profile. Every argument is read
// before anything changes, so a command that fails has had no effect.
#include "Game/quest/quest.h"

#include "Game/profile/profile.h"

#include "Art/texture.h"

#include "res/res.h"

#include "base/log.h"
#include "base/stringtstream.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek {

namespace {

// One value per console word in k_commands; on_command switches over these.
enum class Command {
    tags,
    set_tag,
    give_thing,
    give_powerup,
    set_kind,
    kind,
    give_cargo,
    give_token,
    set_gold,
    get_hints,
    get_all_hints,
    usable,
    dif,
    textures,
};

// Words match whole and exactly, so a prefix such as "quest.tag" matches nothing. res.textures is
// the only word that runs without a current profile.
const std::pair<const char*, Command> k_commands[] = {
    {"quest.tags", Command::tags},
    {"quest.set_tag", Command::set_tag},
    {"quest.give_thing", Command::give_thing},
    {"quest.give_powerup", Command::give_powerup},
    {"quest.set_kind", Command::set_kind},
    {"quest.kind", Command::kind},
    {"quest.give_cargo", Command::give_cargo},
    {"quest.give_token", Command::give_token},
    {"quest.set_gold", Command::set_gold},
    {"quest.get_hints", Command::get_hints},
    {"quest.get_all_hints", Command::get_all_hints},
    {"quest.usable", Command::usable},
    {"quest.dif", Command::dif},
    {"res.textures", Command::textures},
};

bool find_command(const std::string& word, Command& out)
{
    // A linear scan in table order. out is written only on a match, so after false the caller's
    // Command stays unset and must not be read.
    for (const auto& [name, command] : k_commands)
        if (word == name) {
            out = command;
            return true;
        }
    return false;
}

void reply(const std::string& line)
{
    // Every answer the commands give goes through this broadcast on the output channel.
    ConsoleHub::broadcast(k_channel_out, line);
}

// "{", then each entry as its location, ", " and the quoted text, one blank
// between entries, then "}".
std::string hint_map_text(const std::multimap<int, std::string>& hints)
{
    StringTStream out;
    out << "{";
    bool first = true;
    // The multimap iterates by ascending location, with equal locations in insertion order. For
    // example, {3: "*door", -1: "m"} prints "{-1, m 3, *door}".
    for (const auto& [location, text] : hints) {
        if (!first)
            out << " ";
        first = false;
        out << location << ", " << text;
    }
    out << "}";
    return out.str();
}

void list_textures()
{
    // The listing goes to the "textures" log channel, framed by two star lines, not to the
    // console.
    TStream& log = log_channel("textures");
    log << t_io::endl << " ********* " << t_io::endl;
    const Type type = type_of<Texture>();
    bool any = false;
    // Without a resource manager no record is walked, so the "none found" line is logged.
    if (Res* res = Res::instance())
        res->for_each_record(type, [&log, &any](const ResDesc& desc, ResRecord*) {
            any = true;
            log << desc.m_id.m_name.str().c_str() << t_io::endl;
        });
    if (!any)
        log << "No resources of type " << type.c_str() << " found." << t_io::endl;
    log << t_io::endl << " ********* " << t_io::endl;
}

} // namespace

void Quest::on_command(const std::string& channel, const std::string& line)
{
    if (channel != k_channel_command)
        return;
    std::unique_ptr<StringTStream> stream;
    try {
        // The stream is built inside try so that its errors::Stream can be caught; the unique_ptr
        // lets it outlive the block.
        stream.reset(new StringTStream(line.c_str()));
    } catch (const errors::Stream&) {
        // Without a first word the line is none of these commands.
        return;
    }
    StringTStream& in = *stream;
    Command command;
    // peek looks at the first word without consuming it. The word is skipped only once a command
    // and, where needed, a profile are known.
    if (in.eof() || !find_command(in.peek(), command))
        return;
    Profile* player = Profile::current();
    // Every command except textures touches the profile, so without one they quit silently.
    // Textures continues with player null and never reads it.
    if (!player && command != Command::textures)
        return;
    in.skip();

    switch (command) {
    case Command::tags: {
        std::string prefix = "quest.";
        // With no argument every "quest." tag is listed; with "door", only those starting with
        // "quest.door".
        if (!in.eof())
            prefix += in.read_token();
        // Told once the walk is over: a listener may change the tags.
        std::vector<std::string> lines;
        const auto& tags = player->m_tags;
        // The tags are ordered by name, so names sharing the prefix sit together. The walk starts
        // at the first name not below the prefix and stops at the first that does not start with
        // it.
        for (auto it = tags.lower_bound(prefix); it != tags.end() && it->first.compare(0, prefix.size(), prefix) == 0;
             ++it)
            lines.push_back(it->first + " = " + std::to_string(it->second));
        for (const std::string& text : lines)
            reply(text);
        break;
    }
    case Command::set_tag: {
        // Both arguments are read before the profile is touched; the "quest." prefix is added to
        // the name.
        const std::string name = in.read_token();
        const int value = in.read_int();
        player->set_tag("quest." + name, value);
        break;
    }
    case Command::give_thing:
        give_thing(StrCache(in.read_token()), nullptr);
        break;
    case Command::give_powerup: {
        // hammer is only the starting value for operator>>. The level is also read before
        // give_powerup runs.
        Powerup powerup = Powerup::hammer;
        in >> powerup;
        const int level = in.read_int();
        give_powerup(powerup, level, nullptr);
        break;
    }
    case Command::set_kind: {
        // The kind starts from the current one so the variable is initialized, and it is assigned
        // back only after reading.
        GameKind kind = player->m_kind;
        in >> kind;
        player->m_kind = kind;
        break;
    }
    case Command::kind: {
        StringTStream out;
        out << player->m_kind;
        reply(out.str());
        break;
    }
    case Command::give_cargo: {
        CargoType type = CargoType::none;
        // The type starts as none and is filled from the text, then passed to add_cargo_count as
        // its int value.
        read_cargo_type_text(in, type);
        const int amount = in.read_int();
        player->add_cargo_count(static_cast<int>(type), amount);
        break;
    }
    case Command::give_token:
        give_token(StrCache(in.read_token()), nullptr);
        break;
    case Command::set_gold:
        player->m_gold = in.read_int();
        break;
    case Command::get_hints:
    case Command::get_all_hints: {
        std::multimap<int, std::string> hints;
        // Both queries fill the same multimap, which is printed as one line.
        if (command == Command::get_hints)
            collect_hints(hints);
        else
            collect_all_hints(hints);
        reply(hint_map_text(hints));
        break;
    }
    case Command::usable: {
        const int location = in.read_int();
        // The zoom is optional; without it, -1 is passed.
        const int zoom = in.eof() ? -1 : in.read_int();
        reply(is_location_usable(location, zoom, false) ? "true" : "false");
        break;
    }
    case Command::dif:
        player->m_rate = in.read_int();
        break;
    case Command::textures:
        // The only command reached while player may be null.
        list_textures();
        break;
    }
}

} // namespace vek
