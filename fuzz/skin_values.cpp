// Settings read from skin text: the input's node definitions are added below
// one node, and every child is read as each value type, as handles, enums
// and objects built from "class" definitions.
//
// Check beside the sanitizers: the caller's path is the same after every
// read, thrown or not.
#include "fuzz.h"
#include "skintree.h"

#include "Art/arttypes.h"
#include "sprite/sprite.h"
#include "sprite/textsprite.h"
#include "sprite/spritecontroller.h"
#include "audio/sample.h"

#include "skin/skinreaders.h"

#include "res/reshandle.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <list>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

// The one node every input's definitions go under; attempt compares the caller's path with it
// after each read, so a read that leaves a name added or removed fails the check.
const char* const k_parent = "values";

// One read; the engine's errors and the number converter's failure are the
// expected outcomes of a bad text.
template <class F>
void attempt(SkinPath& path, F&& read)
{
    // Only engine exceptions and the number converter's failure are swallowed here; any other
    // exception leaves attempt and ends the run.
    try {
        read();
    } catch (const Exception&) {
    } catch (const boost::bad_lexical_cast&) {
    }
    // This runs after a throw as well as after a return, because the readers take the path by
    // reference and must leave it as they found it either way.
    VEK_FUZZ_CHECK(path == SkinPath(k_parent));
}

template <class T>
void read_as(SkinPath& path, const StrCache& key)
{
    attempt(path, [&] {
        // Value-initialised, so plain types such as int or float start at zero whatever the read
        // does.
        T value{};
        read_skin_key(path, key, value);
    });
}

void read_object(SkinPath& path, const StrCache& key)
{
    attempt(path, [&] {
        // The reader fills a raw pointer. Each one is handed to a SharedPtr at once, so an object
        // built by a read is released when the lambda ends.
        Sprite* sprite = nullptr;
        read_skin_key(path, key, sprite);
        SharedPtr<Sprite> hold(sprite);
        TextSprite* text = nullptr;
        read_skin_key(path, key, text);
        SharedPtr<Sprite> hold_text(text);
    });
    // The controller gets its own attempt, so a throw from either sprite read still leaves the
    // controller read to run.
    attempt(path, [&] {
        SpriteController* controller = nullptr;
        read_skin_key(path, key, controller);
        SharedPtr<SpriteBase> hold(controller);
    });
}

void read_every_type(SkinPath& path, const StrCache& key)
{
    read_as<std::string>(path, key);
    read_as<StrCache>(path, key);
    read_as<int>(path, key);
    read_as<unsigned>(path, key);
    read_as<float>(path, key);
    read_as<bool>(path, key);
    read_as<Vector2<float>>(path, key);
    read_as<Vector2<int>>(path, key);
    read_as<Color>(path, key);
    read_as<Color3>(path, key);
    read_as<Type>(path, key);
    read_as<ArtAlign>(path, key);
    read_as<ArtTexturePlacement>(path, key);
    // The same handle is read twice, so the second read goes into a handle that already holds what
    // the first read gave it.
    attempt(path, [&] {
        ResHandle<Sample> sample;
        read_skin_key(path, key, sample);
        read_skin_key(path, key, sample);
    });
    read_object(path, key);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    art_types_anchor();
    sprite_anchor();
    FuzzSkin skin;
    try {
        // An input that does not parse ends the run before any key is listed.
        skin.skin().add_text(SkinPath(k_parent), std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return;
    }
    std::list<StrCache> keys;
    try {
        // This fills keys with the children of the parent node, and every type is then read from
        // each of them; a failure here also ends the run.
        skin_enum_ids(SkinPath(k_parent), "", keys);
    } catch (const Exception&) {
        return;
    }
    // One path object is shared by every read, so a read that changed it would break the check for
    // every key after it.
    SkinPath path(k_parent);
    for (const StrCache& key : keys)
        read_every_type(path, key);
    // Prototypes are kept by path: each input starts without them.
    clear_skin_prototypes();
}

void write_seeds(Seeds& seeds)
{
    // The trees reach different readers: numbers and strings, vectors and colours in parenthesised
    // text, enums and types, sample paths and classes, inheritance, references and formulas, then
    // sprite and controller trees.
    const std::vector<std::string> trees = {
        "text \"two words\" name ok number 42 binary 101b hex 1fh pair \"12 34\" flags ffh",
        "fraction 2.5 yes true one 1 word yes empty \"\"",
        "point \"(1.5, -2)\" cell \"(3, 4)\" rgb \"(1, 0.5, 0)\" rgba \"(0, 0, 1, 0.25)\"",
        "valign bottom halign center placement tile type \"class vek::Sprite *\"",
        "click \"Sounds\\\\Click.wav\" label \"class vek::TextSprite\" { valign top halign right font \"\" text \"{&x} a\" brilliance 0 font_scale \"(1, 1)\" } plain \"class vek::Sprite\"",
        "base { size 9 } derived : .base { } copy *.number number 7 sum =cat(1 2)",
        "tree \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(1, 2)\" pivot \"(0, 0)\"\n"
        "  size \"(8, 8)\" rotation 30 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape ellipse\n"
        "  clickability full blend_type 1 tex_adress 0 inherit 32\n"
        "  leaf <child> \"class vek::Sprite\" : ..tree { } none <child> \"\"\n"
        "  spin <controller> \"vek::SpriteController\" { state_mask 0 state_value 0 momentary 1 fleeting 0 } }",
        "keys { state_mask 0 state_value 0 momentary 0 fleeting 0 property 1000 start_chaos 0.5 finish_chaos 0\n"
        "  proportional 1 additive 1 aspiration 100 }\n"
        "path \"class vek::SCKSpline\" : .keys { spline_type linear spline \"{0, {0 0} 1, {10 5}}\" }\n"
        "cubic \"class vek::SCKSpline\" : .keys { spline_type cubic spline \"{}\" }\n"
        "fade \"class vek::AlphaController\" { state_mask 0 state_value 0 momentary 0 fleeting 1\n"
        "  start_value 1 end_value 0 variation 0.5 }\n"
        "tint \"class vek::Color3Controller\" { state_mask 0 state_value 0 momentary 0 fleeting 0\n"
        "  start_value \"(1, 0.5, 0)\" end_value \"(0, 0, 1)\" variation 0 }",
    };
    int count = 0;
    // Each tree is read into nodes and written back as text, so the seeds hold text in the form
    // the node writer prints.
    for (const std::string& tree : trees)
        seeds.add("tree_" + std::to_string(count++), text_of(*nodes_from_text(tree)));
}

} // namespace fuzz
} // namespace vek
