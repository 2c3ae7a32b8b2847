#include "tools/bake/bakers.h"
#include "tools/bake/typeface.h"

#include "Art/bitmap.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/imagesprite.h"
#include "sprite/spritelogic.h"
#include "sprite/spritetimer.h"
#include "sprite/textsprite.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <map>
#include <sstream>

namespace bake {

namespace {

// High enough that a label's edges stay clean.
constexpr int k_jpg_quality = 92;

bool is_jpg(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
}

} // namespace

// Without an alpha channel the engine draws the picture unblended, whatever
// its texture's size.
std::string png_bytes(const Canvas& canvas)
{
    const std::vector<unsigned char> bytes = canvas.rgba8();
    const std::size_t count = bytes.size() / 4;
    bool opaque = true;
    for (std::size_t i = 0; i < count && opaque; ++i)
        opaque = bytes[4 * i + 3] == 0xFF;
    vek::Bitmap bitmap;
    bitmap.create(opaque ? vek::Bitmap::BF_RGB8 : vek::Bitmap::BF_RGBA8, {canvas.width(), canvas.height()});
    if (opaque) {
        unsigned char* rgb = bitmap.data();
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(rgb + 3 * i, bytes.data() + 4 * i, 3);
    } else {
        std::memcpy(bitmap.data(), bytes.data(), bytes.size());
    }
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream stream(&buffer);
    if (!bitmap.write_png(stream))
        throw Error("the PNG writer failed");
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

std::string jpg_bytes(const Canvas& canvas)
{
    vek::Bitmap bitmap;
    bitmap.create(vek::Bitmap::BF_RGB8, {canvas.width(), canvas.height()});
    const std::vector<unsigned char> rgba = canvas.rgba8();
    unsigned char* rgb = bitmap.data();
    for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            rgb[3 * i + k] = static_cast<unsigned char>((rgba[4 * i + k] * rgba[4 * i + 3] + 127) / 255);
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream stream(&buffer);
    if (!bitmap.write_jpg(stream, k_jpg_quality))
        throw Error("the JPEG writer failed");
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

namespace {

std::string file_bytes(const vek::SharedPtr<vek::Sprite>& sprite)
{
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream stream(&buffer);
    stream.write_shared(sprite);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Showing the whole texture over its size.
vek::SharedPtr<vek::ImageSprite> image_sprite(const std::string& texture, Size size, Point pivot)
{
    vek::SharedPtr<vek::ImageSprite> sprite(new vek::ImageSprite);
    sprite->set_texture_name(texture);
    sprite->set_size({static_cast<float>(size.w), static_cast<float>(size.h)});
    sprite->set_pivot({pivot.x, pivot.y});
    sprite->set_full();
    return sprite;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// The logic variables of the entry's "vars" words, name:states each, on the
// logic from its base bit; each variable's name and state count in order.
std::vector<std::pair<std::string, int>> add_vars(const Entry& entry, vek::SpriteLogic& logic)
{
    std::vector<std::pair<std::string, int>> vars;
    for (const std::string& word : words(entry.text("vars", std::string()))) {
        const std::size_t colon = word.find(':');
        const std::string count = colon == std::string::npos ? std::string() : word.substr(colon + 1);
        char* end = nullptr;
        const long states = std::strtol(count.c_str(), &end, 10);
        if (colon == 0 || count.empty() || *end != '\0' || states < 2 || states > 256)
            entry.fail(entry.kind + " variable \"" + word + "\" is no name:states with 2..256 states");
        vek::SpriteLogic::Variable variable;
        variable.name = vek::StrCache(word.substr(0, colon).c_str());
        variable.width = 1;
        while ((1L << variable.width) < states)
            ++variable.width;
        if (logic.find_variable(variable.name) >= 0)
            entry.fail(entry.kind + " variable \"" + word.substr(0, colon) + "\" comes twice");
        logic.add_variable(variable);
        vars.emplace_back(word.substr(0, colon), static_cast<int>(states));
    }
    if (logic.end_bit() > 32)
        entry.fail(entry.kind + " variables need more than 32 bits");
    return vars;
}

// The entry's "events" words, event:var=value:ms each: while the variable
// holds the value, the event is sent once, near the end of that many ms.
void add_events(const Entry& entry, vek::Sprite& sprite, const std::vector<std::pair<std::string, int>>& vars)
{
    for (const std::string& word : words(entry.text("events", std::string()))) {
        const std::size_t colon = word.find(':');
        const std::size_t equals = word.find('=', colon == std::string::npos ? 0 : colon);
        const std::size_t last = word.find(':', equals == std::string::npos ? 0 : equals);
        const auto bad = [&entry, &word] { entry.fail("sprite event \"" + word + "\" is no event:var=value:ms"); };
        if (colon == 0 || colon == std::string::npos || equals == std::string::npos || last == std::string::npos)
            bad();
        const std::string var = word.substr(colon + 1, equals - colon - 1);
        char* end = nullptr;
        const long value = std::strtol(word.c_str() + equals + 1, &end, 10);
        if (end != word.c_str() + last)
            bad();
        const long ms = std::strtol(word.c_str() + last + 1, &end, 10);
        if (*end != '\0' || last + 1 == word.size() || ms < 1 || ms > 60000)
            bad();
        const auto found = std::find_if(vars.begin(), vars.end(), [&var](const auto& v) { return v.first == var; });
        if (found == vars.end())
            entry.fail("sprite event \"" + word + "\" names no variable of the sprite");
        if (value < 0 || value >= found->second)
            entry.fail("sprite event \"" + word + "\" waits for a state the variable lacks");
        vek::SharedPtr<vek::EventController> controller(new vek::EventController);
        controller->set_event_name(vek::StrCache(word.substr(0, colon).c_str()));
        controller->set_event(0.95f, 0);
        vek::IntrusivePtr<vek::SpriteTimer> timer(new vek::SpriteTimer);
        timer->set_period(static_cast<int>(ms));
        controller->set_timer(timer.get());
        sprite.add_controller(controller);
        // Found through the sprite's logic, so after it is added.
        controller->set_var_condition(vek::StrCache(var.c_str()), static_cast<int>(value));
    }
}

} // namespace

// One image sprite showing the whole texture over its size; with "vars", a
// logic holding them from "base_bit" (0) up, which its "events" follow.
std::string sprite_bytes(const Entry& entry)
{
    const std::string texture = entry.text("texture", std::string());
    if (texture.empty())
        entry.fail("sprite needs texture");
    const Size size = entry.size("size", Size());
    const Point pivot = entry.point("pivot", {size.w / 2.0f, size.h / 2.0f});

    vek::SharedPtr<vek::ImageSprite> sprite = image_sprite(texture, size, pivot);
    const Point position = entry.point("position", {0, 0});
    sprite->set_position({position.x, position.y});
    if (!entry.text("vars", std::string()).empty()) {
        vek::SpriteLogic* logic = new vek::SpriteLogic;
        sprite->set_logic(logic);
        logic->set_base_bit(entry.number("base_bit", 0, 0, 31));
        add_events(entry, *sprite, add_vars(entry, *logic));
    } else if (!entry.text("events", std::string()).empty()) {
        entry.fail("sprite events need vars");
    }
    return file_bytes(vek::SharedPtr<vek::Sprite>(sprite));
}

std::string scene_bytes(const Entry& entry)
{
    const std::string backdrop = entry.text("backdrop", std::string());
    if (backdrop.empty())
        entry.fail("scene needs backdrop");
    const std::string parts = entry.text("parts", std::string());
    if (parts.empty())
        entry.fail("scene needs parts");
    const Size size = entry.size("size", {1024, 768});
    const Size zone_size = entry.size("zone_size", {150, 84});
    const Size state_size = entry.size("state_size", {150, 36});

    // The root's pivot is its centre, as for any picture's sprite, and it
    // stands there, so that the backdrop covers the screen from its top left
    // corner as the location screen draws it. Children stand by their top
    // left corner on the backdrop; a sprite file's children do not take
    // their parent's transform, so their places are the screen's.
    const Point centre{size.w / 2.0f, size.h / 2.0f};
    vek::SharedPtr<vek::ImageSprite> root = image_sprite(backdrop, size, centre);
    root->set_position({centre.x, centre.y});
    // The backdrop itself is never hit, only what stands on it.
    root->set_clickability(vek::Sprite::Clickability::childs);
    // A part the scene gives a place stands there, centred, at its own size:
    // "name:x:y:w:h ..."; the others fall into the grid below.
    struct Place {
        Point centre;
        Size size;
    };
    std::map<std::string, Place> places;
    for (const std::string& word : words(entry.text("places", std::string()))) {
        std::istringstream fields(word);
        std::string name;
        Place place;
        char c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        if (!std::getline(fields, name, ':') || name.empty() ||
            !(fields >> place.centre.x >> c1 >> place.centre.y >> c2 >> place.size.w >> c3 >> place.size.h) ||
            c1 != ':' || c2 != ':' || c3 != ':' || fields.get(c4) || place.size.w < 1 || place.size.h < 1)
            entry.fail("places \"" + word + "\" is no \"name:x:y:w:h\"");
        if (!places.emplace(name, place).second)
            entry.fail("places names \"" + name + "\" twice");
    }
    std::set<std::string> names;
    auto place_on = [&](vek::Sprite& parent, const std::string& name, Size part, Point at) {
        if (!names.insert(name).second)
            entry.fail("scene part \"" + name + "\" comes twice");
        const auto placed = places.find(name);
        if (placed != places.end()) {
            part = placed->second.size;
            at = {placed->second.centre.x - part.w / 2.0f, placed->second.centre.y - part.h / 2.0f};
        }
        vek::SharedPtr<vek::ImageSprite> child = image_sprite(parts + "/" + name + ".png", part, {0, 0});
        child->set_name(vek::StrCache(name.c_str()));
        child->set_position({at.x, at.y});
        parent.add_child(vek::SharedPtr<vek::Sprite>(child));
        return child;
    };
    auto place = [&](const std::string& name, Size part, Point at) { return place_on(*root, name, part, at); };

    // A grid below the title and the gold counter, row by row as wide as
    // the backdrop allows; the variables' row starts below the zones'.
    const int margin = 32, gap = 10, top = 136;
    float y = top;
    // A variable's states share one cell, placed when its first state is.
    auto is_placed = [&](const std::string& item) {
        return places.count(item) || places.count(item + "_0") || places.count(item + "_view");
    };
    auto grid_in = [&](float left, float width, float& row, const std::vector<std::string>& items, Size part,
                       auto&& lay) {
        const int columns = std::max(1, (static_cast<int>(width) + gap) / (part.w + gap));
        std::size_t i = 0;
        for (const std::string& item : items) {
            if (is_placed(item)) {
                lay(item, Point{});
                continue;
            }
            const float x = left + static_cast<float>(static_cast<int>(i % columns) * (part.w + gap));
            lay(item, Point{x, row + static_cast<float>(i / columns) * (part.h + gap)});
            ++i;
        }
        const std::size_t rows = (i + columns - 1) / columns;
        row += static_cast<float>(rows) * (part.h + gap) + gap;
    };
    auto grid = [&](const std::vector<std::string>& items, Size part, auto&& lay) {
        grid_in(static_cast<float>(margin), static_cast<float>(size.w - 2 * margin), y, items, part, lay);
        if (y - 2 * gap > static_cast<float>(size.h))
            entry.fail("the scene's parts do not fit on its backdrop");
    };

    // A close-up: its zones stand on a panel shown while its variable is 1,
    // over the main view's parts. "var:zone,zone ..." per close-up.
    std::vector<std::pair<std::string, std::vector<std::string>>> zooms;
    std::set<std::string> zoomed;
    for (const std::string& word : words(entry.text("zooms", std::string()))) {
        const std::size_t colon = word.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == word.size())
            entry.fail("zooms \"" + word + "\" is no \"variable:zone,zone\"");
        std::vector<std::string> members;
        std::istringstream list(word.substr(colon + 1));
        for (std::string zone; std::getline(list, zone, ',');)
            if (!zone.empty())
                members.push_back(zone);
        zoomed.insert(members.begin(), members.end());
        zooms.emplace_back(word.substr(0, colon), members);
    }
    std::vector<std::string> main_zones;
    const std::vector<std::string> zones = words(entry.text("zones", std::string()));
    for (const std::string& zone : zones)
        if (!zoomed.count(zone))
            main_zones.push_back(zone);
    if (main_zones.size() + zoomed.size() != zones.size())
        entry.fail("zooms names a zone that is none of the scene's zones");

    grid(main_zones, zone_size, [&](const std::string& zone, Point at) {
        place(zone, zone_size, at)->set_clickability(vek::Sprite::Clickability::full);
    });

    // The texts straight under the zones, so that a text stands in the
    // column of the zone it tells about.
    const std::vector<std::string> texts = words(entry.text("texts", std::string()));
    const std::string font = entry.text("font", std::string());
    if (!texts.empty() && font.empty())
        entry.fail("scene texts need font");
    grid(texts, state_size, [&](const std::string& name, Point at) {
        if (!names.insert(name).second)
            entry.fail("scene part \"" + name + "\" comes twice");
        vek::SharedPtr<vek::TextSprite> text(new vek::TextSprite);
        text->set_name(vek::StrCache(name.c_str()));
        text->set_font_name(font);
        text->set_text("{&" + name + "}");
        Size box = state_size;
        const auto placed = places.find(name);
        if (placed != places.end()) {
            box = placed->second.size;
            at = {placed->second.centre.x - box.w / 2.0f, placed->second.centre.y - box.h / 2.0f};
        }
        text->set_size({static_cast<float>(box.w), static_cast<float>(box.h)});
        text->set_pivot({0, 0});
        text->set_position({at.x, at.y});
        root->add_child(vek::SharedPtr<vek::Sprite>(text));
    });

    vek::SpriteLogic* logic = new vek::SpriteLogic;
    root->set_logic(logic);
    const std::vector<std::pair<std::string, int>> vars = add_vars(entry, *logic);
    std::vector<std::string> var_names;
    for (const auto& var : vars)
        var_names.push_back(var.first);
    std::size_t index = 0;
    grid(var_names, state_size, [&](const std::string& name, Point at) {
        // The states of one variable share a place: one of them is active.
        for (int v = 0; v < vars[index].second; ++v)
            place(name + "_" + std::to_string(v), state_size, at)->set_var_condition(vek::StrCache(name.c_str()), v);
        ++index;
    });

    // Close-ups last, so that an open one covers the main view. The panel
    // starts a little outside the main grid, so that its rounded corners
    // hide the zones' corners too.
    const int rim = 10;
    const Size panel = entry.size("zoom_size", {size.w - 2 * (margin - rim), size.h - top - 150});
    for (const auto& zoom : zooms) {
        // Named, not a structured binding: a lambda cannot capture one before C++20.
        const std::string& var = zoom.first;
        const std::vector<std::string>& members = zoom.second;
        if (std::none_of(vars.begin(), vars.end(), [&](const auto& v) { return v.first == var; }))
            entry.fail("zooms names \"" + var + "\", none of the scene's vars");
        vek::SharedPtr<vek::ImageSprite> view =
            place(var + "_view", panel, Point{float(margin - rim), float(top - rim)});
        view->set_var_condition(vek::StrCache(var.c_str()), 1);
        view->set_clickability(vek::Sprite::Clickability::childs);
        float row = static_cast<float>(top + 48);
        grid_in(static_cast<float>(margin + 24), static_cast<float>(panel.w - 48), row, members, zone_size,
                [&](const std::string& zone, Point at) {
                    place_on(*view, zone, zone_size, at)->set_clickability(vek::Sprite::Clickability::full);
                });
        if (row - gap > static_cast<float>(top + panel.h))
            entry.fail("the close-up \"" + var + "\" does not fit its zones");
    }
    return file_bytes(vek::SharedPtr<vek::Sprite>(root));
}

Baker::Baker() = default;

Baker::~Baker() = default;

std::vector<File> Baker::bake_one(const Entry& entry)
{
    if (entry.kind == "font")
        return bake_font(entry);
    if (entry.kind == "picture") {
        // Opened on the first picture only: a bake of sounds needs no typeface.
        if (!m_label_face)
            m_label_face.reset(new Typeface(face_path("DejaVuSans-Bold.ttf")));
        const Canvas canvas = draw_picture(entry, *m_label_face);
        return {{entry.path, is_jpg(entry.path) ? jpg_bytes(canvas) : png_bytes(canvas)}};
    }
    if (entry.kind == "sprite")
        return {{entry.path, sprite_bytes(entry)}};
    if (entry.kind == "scene")
        return {{entry.path, scene_bytes(entry)}};
    if (entry.kind == "tree")
        return {{entry.path, tree_bytes(entry)}};
    if (entry.kind == "sound")
        return {{entry.path, sound_bytes(entry)}};
    return {{entry.path, music_bytes(entry)}};
}

std::vector<File> Baker::bake(const std::vector<Entry>& entries)
{
    std::vector<File> out;
    std::map<std::string, const Entry*> makers;
    for (const Entry& entry : entries) {
        std::vector<File> files;
        try {
            files = bake_one(entry);
        } catch (const std::exception& e) {
            // Every failure names the entry's line, once.
            const std::string where = entry.file + ":" + std::to_string(entry.line) + ": ";
            const std::string message = e.what();
            if (message.compare(0, where.size(), where) == 0)
                throw;
            entry.fail(message);
        }
        for (File& file : files) {
            const auto made = makers.emplace(file.path, &entry);
            if (!made.second) {
                const Entry& first = *made.first->second;
                entry.fail("\"" + file.path + "\" is made already by " + first.file + ":" +
                           std::to_string(first.line));
            }
            out.push_back(std::move(file));
        }
    }
    return out;
}

bool write_if_changed(const std::string& path, const std::string& bytes)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == bytes)
                return false;
        }
    }
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    // Renamed over the old file, so that a reader never sees half of one.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw Error(path + ": cannot be written");
    }
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    if (error)
        throw Error(path + ": cannot be written: " + error.message());
    return true;
}

int remove_unmade(const std::string& folder, const std::vector<File>& files)
{
    std::set<std::filesystem::path> made;
    for (const File& file : files)
        made.insert(std::filesystem::path(folder + "/" + file.path).lexically_normal());
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && !made.count(it->path().lexically_normal()))
            stale.push_back(it->path());
    for (const std::filesystem::path& path : stale)
        std::filesystem::remove(path, error);
    return static_cast<int>(stale.size());
}

} // namespace bake
