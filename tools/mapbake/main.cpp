// mapbake <maps.txt> --resources <folder> --kept <folder> --out <folder>
// [--record <file>]: every board record of the text made into its mission's
// field, with the game's documents read from the resource folder as the
// game reads them, and written as m<id>.map under --out; a map kept under
// --kept (saved by the editor) is copied in place of building one. Every
// map is then, with --record, won by the bot at both game kinds, or the
// bake fails, as it does on a Trail game whose view fails the player
// (`mapbake::trail_view_fault`); the record lists the seed, moves, time
// and gold of each game and the gold of them all. Only changed files are
// written.
//
// mapbake <maps.txt> --resources <folder> --play <folder> [--only <id,...>]
// [--seeds <record>] [--record <file>]: the baked maps of the folder (those
// of the ids) played by the bot as the bake plays them, or at the seeds of a
// bake record, whose games they must repeat; their record printed or
// written. A loss fails, and so does a view that fails the player.
#include "tools/bake/bakers.h"
#include "tools/mapbake/botrun.h"
#include "tools/mapbake/mapboard.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/piecetypes.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"
#include "Game/quest/store.h"
#include "Game/screens/gameframe.h"

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "audio/sample.h"

#include "sprite/spriteloader.h"
#include "sprite/sprite.h"
#include "sprite/spritetypes.h"

#include "res/res.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string map_bytes(const vek::Field& field)
{
    vek::MemBuffer buffer(vek::Buffer::WRITE | vek::Buffer::CREATE);
    vek::BStream out(&buffer);
    out.add_object(&field, vek::Field::k_stream_id);
    field.write_map(out);
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.size()));
}

// The services the game reads its documents with, on the resource folder.
class Services {
public:
    explicit Services(const std::string& resources)
    {
        vek::sprite_types_anchor();
        vek::piece_types_anchor();
        if (::chdir(resources.c_str()) != 0)
            throw std::runtime_error("no resource folder " + resources);
        vek::global_config().set("platform", "mac");
        vek::global_config().set("device", "desktop");
        vek::Mainframe::create();
        vek::init_res_service(0);
        vek::init_skin_service();
        vek::Res::instance()->add_loader(vek::SharedPtr<vek::ResLoader>(new vek::SpriteLoader),
                                         vek::type_of<vek::Sprite>());
        // The field holds its sounds; nothing plays them here.
        vek::Res::instance()->add_loader(vek::SharedPtr<vek::ResLoader>(new vek::SampleLoader),
                                         vek::type_of<vek::Sample>());
        vek::GameData::create();
    }
    ~Services()
    {
        vek::GameData::destroy();
        vek::shutdown_skin_service();
        vek::shutdown_res_service();
        vek::Mainframe::destroy();
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
};

// The record's lines of the map's games at the relaxed and the normal
// kind, each played by a new player given what the story has given by
// then; a map the bot cannot win stops the bake. With a record, each game
// is played at its recorded seed only and must be the recorded one.
struct Played {
    std::string lines;
    // By kind, relaxed then normal: the board's gold and the time bonus.
    long long gold[2] = {0, 0};
    long long bonus[2] = {0, 0};
};

using Recorded = std::map<std::string, std::string>;

// What the match-3 screen's panels cover for the current player: the areas
// it hands the field, and the power-up panel's box as the skin places it
// (from the screen's top-left corner).
std::vector<vek::Rect<int>> panels(vek::GameRules rules)
{
    std::vector<vek::Rect<int>> rects = vek::GameFrame::screen_rects(rules);
    vek::SkinPath path("panels.powerup");
    vek::Rect<int> box;
    vek::read_skin_key(path, vek::StrCache("x"), box.x);
    vek::read_skin_key(path, vek::StrCache("y"), box.y);
    vek::read_skin_key(path, vek::StrCache("sx"), box.width);
    vek::read_skin_key(path, vek::StrCache("sy"), box.height);
    rects.push_back(box);
    return rects;
}

// The lines of a bake record by "m<id> <kind>".
Recorded read_record(const std::string& text)
{
    Recorded games;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string map, kind;
        if (line.compare(0, 1, "m") == 0 && words >> map >> kind)
            games[map + " " + kind] = line;
    }
    return games;
}

Played play_both_kinds(const std::string& bytes, const mapbake::MapSpec& spec, const Recorded* recorded)
{
    Played played;
    for (const vek::GameKind kind : {vek::GameKind::relaxed, vek::GameKind::normal}) {
        vek::Profile player;
        player.m_kind = kind;
        player.new_game();
        for (const std::string& token : spec.tokens)
            player.m_tokens.insert(vek::StrCache(token.c_str()));
        for (const auto& powerup : spec.powerups)
            player.m_powerups.at(static_cast<std::size_t>(powerup.first)).level = powerup.second;
        player.activate();
        const char* const kind_name = kind == vek::GameKind::relaxed ? "relaxed" : "normal";
        const std::string game = "m" + std::to_string(spec.id) + " " + kind_name;
        mapbake::BotRules rules;
        rules.panels = panels(spec.rules);
        std::string expected;
        if (recorded) {
            const auto found = recorded->find(game);
            if (found == recorded->end())
                throw std::runtime_error(game + ": no game in the record");
            expected = found->second;
            std::istringstream words(expected);
            std::string map, kind_word;
            words >> map >> kind_word >> rules.first;
            rules.tries = 1;
        }
        const mapbake::BotRun run = mapbake::play_map(bytes, spec.id, rules);
        if (!run.won)
            throw std::runtime_error("map " + std::to_string(spec.id) + ": the bot lost every game at the " +
                                     kind_name + " kind");
        if (!run.view_fault.empty())
            throw std::runtime_error("map " + std::to_string(spec.id) + ", the bot's game at the " + kind_name +
                                     " kind: " + run.view_fault);
        const std::string line = game + " " + std::to_string(run.seed) + " " + std::to_string(run.moves) + " " +
                                 std::to_string(run.time) + " " + std::to_string(run.gold) + " " +
                                 std::to_string(run.bonus);
        if (recorded && line != expected)
            throw std::runtime_error("the game \"" + line + "\" is not the recorded \"" + expected + "\"");
        played.lines += line + "\n";
        const int k = kind == vek::GameKind::relaxed ? 0 : 1;
        played.gold[k] += run.gold;
        played.bonus[k] += run.bonus;
    }
    return played;
}

// The cost of the store's goods that the story needs bought.
long long needed_goods()
{
    vek::Profile player;
    player.new_game();
    player.activate();
    long long cost = 0;
    for (int line = 1; line <= 6; ++line)
        for (int level = 0; level < 3; ++level) {
            vek::StoreGoods goods;
            vek::GameData::instance()->quest().goods(line, level, goods);
            if (goods.exists && goods.needed)
                cost += goods.cost;
        }
    return cost;
}

// "2,3,100": the map ids; empty for all.
std::set<int> id_list(const std::string& text)
{
    std::set<int> ids;
    std::istringstream in(text);
    for (std::string id; std::getline(in, id, ',');)
        ids.insert(std::stoi(id));
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    std::string input, resources, kept, out, record, play, only, seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* const value = arg == "--resources" ? &resources
                                   : arg == "--kept"    ? &kept
                                   : arg == "--out"     ? &out
                                   : arg == "--record"  ? &record
                                   : arg == "--play"    ? &play
                                   : arg == "--only"    ? &only
                                   : arg == "--seeds"   ? &seeds
                                                        : nullptr;
        if (value && i + 1 < argc)
            *value = argv[++i];
        else
            input = arg;
    }
    if (input.empty() || resources.empty() || out.empty() == play.empty() || ((!only.empty() || !seeds.empty()) && play.empty())) {
        std::fprintf(stderr, "usage: mapbake <maps.txt> --resources <folder> [--kept <folder>] --out <folder> "
                             "[--record <file>]\n"
                             "       mapbake <maps.txt> --resources <folder> --play <maps folder> [--only <id,...>] "
                             "[--seeds <record>] [--record <file>]\n");
        return 2;
    }
    try {
        // Paths are taken before the services change the working folder.
        for (std::string* path : {&input, &out, &record, &kept, &play, &seeds})
            if (!path->empty())
                *path = std::filesystem::absolute(*path).string();
        const std::set<int> ids = id_list(only);
        const Recorded recorded = seeds.empty() ? Recorded() : read_record(read_file(seeds));
        std::vector<mapbake::MapSpec> specs;
        for (mapbake::MapSpec& spec : mapbake::read_specs(read_file(input), input))
            if (ids.empty() || ids.count(spec.id))
                specs.push_back(std::move(spec));
        // Everything is made before anything is written.
        std::vector<bake::File> files;
        int copied = 0;
        std::string lines = "// map kind seed moves time_ms gold bonus: the bot's winning game of each map.\n";
        Played all;
        long long needed = 0;
        {
            const Services services(resources);
            for (const mapbake::MapSpec& spec : specs) {
                const std::string name = "m" + std::to_string(spec.id) + ".map";
                const std::string from = !play.empty() ? play : kept;
                if (!from.empty() && (!play.empty() || std::filesystem::exists(from + "/" + name))) {
                    files.push_back({name, read_file(from + "/" + name)});
                    ++copied;
                    continue;
                }
                vek::Field field;
                mapbake::build_field(spec, field);
                files.push_back({name, map_bytes(field)});
            }
            for (std::size_t i = 0; i < specs.size() && (!record.empty() || !play.empty()); ++i) {
                const Played played = play_both_kinds(files[i].bytes, specs[i], seeds.empty() ? nullptr : &recorded);
                lines += played.lines;
                for (int k = 0; k < 2; ++k) {
                    all.gold[k] += played.gold[k];
                    all.bonus[k] += played.bonus[k];
                }
            }
            needed = needed_goods();
        }
        lines += "// By kind, the gold of the games: the boards', the time bonus, both.\n";
        for (int k = 0; k < 2; ++k)
            lines += std::string("total ") + (k == 0 ? "relaxed " : "normal ") + std::to_string(all.gold[k]) + " " +
                     std::to_string(all.bonus[k]) + " " + std::to_string(all.gold[k] + all.bonus[k]) + "\n";
        lines += "// The cost of the store's goods the story needs.\nneeded " + std::to_string(needed) + "\n";
        if (!play.empty()) {
            if (record.empty())
                std::printf("%s", lines.c_str());
            else
                bake::write_if_changed(record, lines);
            return 0;
        }
        // The whole game pays for what the story has the player buy.
        for (int k = 0; k < 2 && !record.empty(); ++k)
            if (all.gold[k] + all.bonus[k] < needed)
                throw std::runtime_error(std::string("the games at the ") + (k == 0 ? "relaxed" : "normal") +
                                         " kind pay " + std::to_string(all.gold[k] + all.bonus[k]) +
                                         " gold, less than the " + std::to_string(needed) + " the store's goods cost");
        int written = 0;
        for (const bake::File& file : files)
            written += bake::write_if_changed(out + "/" + file.path, file.bytes) ? 1 : 0;
        const int removed = bake::remove_unmade(out, files);
        if (!record.empty())
            bake::write_if_changed(record, lines);
        std::printf("mapbake: %zu maps, %d kept, %d written, %d removed\n", files.size(), copied, written, removed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mapbake: %s\n", e.what());
        return 1;
    }
    return 0;
}
