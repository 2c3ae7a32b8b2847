#include "tools/bake/bakers.h"
#include "tools/bake/typeface.h"

#include "Art/bitmap.h"
#include "sprite/imagesprite.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <map>
#include <sstream>

namespace bake {

std::string png_bytes(const Canvas& canvas)
{
    vek::Bitmap bitmap;
    bitmap.create(vek::Bitmap::BF_RGBA8, {canvas.width(), canvas.height()});
    const std::vector<unsigned char> bytes = canvas.rgba8();
    std::memcpy(bitmap.data(), bytes.data(), bytes.size());
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream stream(&buffer);
    if (!bitmap.write_png(stream))
        throw Error("the PNG writer failed");
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// One image sprite showing the whole texture over its size.
std::string sprite_bytes(const Entry& entry)
{
    const std::string texture = entry.text("texture", std::string());
    if (texture.empty())
        entry.fail("sprite needs texture");
    const Size size = entry.size("size", Size());
    const Point pivot = entry.point("pivot", {size.w / 2.0f, size.h / 2.0f});

    vek::SharedPtr<vek::ImageSprite> sprite(new vek::ImageSprite);
    sprite->set_texture_name(texture);
    sprite->set_size({static_cast<float>(size.w), static_cast<float>(size.h)});
    sprite->set_pivot({pivot.x, pivot.y});
    sprite->set_full();
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream stream(&buffer);
    stream.write_shared(vek::SharedPtr<vek::Sprite>(sprite));
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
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
        return {{entry.path, png_bytes(draw_picture(entry, *m_label_face))}};
    }
    if (entry.kind == "sprite")
        return {{entry.path, sprite_bytes(entry)}};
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
