// What each kind of entry makes: the bytes of its files, by their data/ path.
#pragma once

#include "tools/bake/canvas.h"
#include "tools/bake/input.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bake {

class Typeface;

struct File {
    std::string path;
    std::string bytes;
};

// PNG through the engine's bitmap writer: RGB when no pixel is translucent,
// else RGBA.
std::string png_bytes(const Canvas& canvas);
// JPEG through the engine's bitmap writer, the picture laid on black: the
// format keeps no alpha.
std::string jpg_bytes(const Canvas& canvas);

Canvas draw_picture(const Entry& entry, Typeface& label_face);
// A location's backdrop drawn as a place of its kind; the seed moves what
// stands in it. The tint, when given, lies over everything.
std::vector<std::string> place_names();
void draw_place(Canvas& canvas, const std::string& place, int seed, const Rgba* tint);
// A thing of a scene fitted to the canvas, clear around it; without a colour
// the shape's own.
std::vector<std::string> shape_names();
void draw_thing(Canvas& canvas, const std::string& shape, const Rgba* color, const std::string& label,
                Typeface& label_face);
std::vector<File> bake_font(const Entry& entry);
std::string sprite_bytes(const Entry& entry);
// A location's scene: the backdrop with clickable zones and the logic's
// variables, each state of a variable a child active only in that state.
std::string scene_bytes(const Entry& entry);
// A picture or bare node with a logic, parts shown in some of its states and
// events it sends a while after a state begins.
std::string tree_bytes(const Entry& entry);
// Ogg Vorbis with a fixed stream serial, so the bytes repeat run to run.
std::string sound_bytes(const Entry& entry);
std::string music_bytes(const Entry& entry);

// Every file of the entries in order; a path made twice stops it, naming
// both lines.
class Baker {
public:
    Baker();
    ~Baker();
    std::vector<File> bake(const std::vector<Entry>& entries);

private:
    std::vector<File> bake_one(const Entry& entry);
    std::unique_ptr<Typeface> m_label_face;
};

// Writes the file unless it already holds these bytes; true when written.
bool write_if_changed(const std::string& path, const std::string& bytes);
// Removes every file under the folder that is none of these, so that a
// picture or sound the content no longer names does not stay findable;
// returns how many went.
int remove_unmade(const std::string& folder, const std::vector<File>& files);

} // namespace bake
