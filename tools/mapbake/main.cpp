// mapbake <maps.txt> --resources <folder> --kept <folder> --out <folder>
// [--record <file>]: every board record of the text made into its mission's
// field, with the game's documents read from the resource folder as the
// game reads them, and written as m<id>.map under --out; a map kept under
// --kept (saved by the editor) is copied in place of building one. Every
// map is then, with --record, won by the bot at both game kinds, or the
// bake fails; the record lists the seed, moves, time and gold of each game. Only changed
// files are written.
#include "tools/bake/bakers.h"
#include "tools/mapbake/botrun.h"
#include "tools/mapbake/mapboard.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/piecetypes.h"
#include "Game/profile/profile.h"

#include "skin/skin.h"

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

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
// kind, each played by a new player; a map the bot cannot win stops the bake.
std::string play_both_kinds(const std::string& bytes, int id)
{
    std::string lines;
    for (const vek::GameKind kind : {vek::GameKind::relaxed, vek::GameKind::normal}) {
        vek::Profile player;
        player.m_kind = kind;
        player.new_game();
        player.activate();
        const mapbake::BotRun run = mapbake::play_map(bytes, id, mapbake::BotRules());
        const char* const kind_name = kind == vek::GameKind::relaxed ? "relaxed" : "normal";
        if (!run.won)
            throw std::runtime_error("map " + std::to_string(id) + ": the bot lost every game at the " +
                                     kind_name + " kind");
        lines += "m" + std::to_string(id) + " " + kind_name + " " + std::to_string(run.seed) + " " +
                 std::to_string(run.moves) + " " + std::to_string(run.time) + " " + std::to_string(run.gold) + "\n";
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    std::string input, resources, kept, out, record;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 < argc && (arg == "--resources" || arg == "--kept" || arg == "--out" || arg == "--record"))
            (arg == "--resources" ? resources : arg == "--kept" ? kept : arg == "--out" ? out : record) = argv[++i];
        else
            input = arg;
    }
    if (input.empty() || resources.empty() || out.empty()) {
        std::fprintf(stderr, "usage: mapbake <maps.txt> --resources <folder> [--kept <folder>] --out <folder> "
                             "[--record <file>]\n");
        return 2;
    }
    try {
        // Paths are taken before the services change the working folder.
        input = std::filesystem::absolute(input).string();
        out = std::filesystem::absolute(out).string();
        if (!record.empty())
            record = std::filesystem::absolute(record).string();
        if (!kept.empty())
            kept = std::filesystem::absolute(kept).string();
        const std::vector<mapbake::MapSpec> specs = mapbake::read_specs(read_file(input), input);
        // Everything is made before anything is written.
        std::vector<bake::File> files;
        int copied = 0;
        std::string lines = "// map kind seed moves time_ms gold: the bot's winning game of each map.\n";
        {
            const Services services(resources);
            for (const mapbake::MapSpec& spec : specs) {
                const std::string name = "m" + std::to_string(spec.id) + ".map";
                if (!kept.empty() && std::filesystem::exists(kept + "/" + name)) {
                    files.push_back({name, read_file(kept + "/" + name)});
                    ++copied;
                    continue;
                }
                vek::Field field;
                mapbake::build_field(spec, field);
                files.push_back({name, map_bytes(field)});
            }
            for (std::size_t i = 0; i < specs.size() && !record.empty(); ++i)
                lines += play_both_kinds(files[i].bytes, specs[i].id);
        }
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
