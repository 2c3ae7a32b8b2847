// The baker's input: text files in the engine's token syntax ("//"
// comments, quoted strings, bare words and numbers), one entry a line:
//
//     kind "path" key value key value ...
//
// The path is relative to data/ and ends as the kind's files do. Keys may
// come in any order, each at most once; a key the kind does not know, a
// missing value or a value out of range stops the bake, naming file and line.
//
// font "fonts/sans20.fnb"                                  (ends ".fnb")
//     size N       pixels of the em, 6..96                 (required)
//     face "F"     a DejaVu file name, or an absolute path (default "DejaVuSans.ttf")
//   Printable ASCII and the Latin-1 letters; the page "<name>_0.png" is
//   written beside the font.
//
// picture "ui/panel.png"                                   (ends ".png")
//     style S      scene, backdrop, panel, button, icon, portrait, gem, tile, cursor,
//                  ring, place, thing (required)
//     size "(w, h)"  one state or variant; default by style:
//                  scene, backdrop (1024, 768); panel (256, 128); button (192, 48);
//                  icon (64, 64); portrait (128, 128); gem (64, 64); tile (64, 64);
//                  cursor (32, 32); ring (64, 64); place (1024, 768); thing (96, 96)
//     color "#rrggbb"  the main colour; default by style
//     label "text" the words on it; default "" (a portrait's letter is its first;
//                  a ring shows none: its middle stays clear)
//     symbol "S"   icon: the big symbol; default the label's first letter
//     bands "x,w,#rrggbb,label;..."  backdrop: bands drawn into it, each a
//                  backdrop of its own colour and label at x, w wide
//     states N     button: states stacked downwards (normal, hover, pressed,
//                  disabled), 1..4; default 4
//     kind N       gem: 0..99, the shape by N mod 8 (circle, diamond, square,
//                  triangle, hexagon, star, drop, pentagon); default 0
//     variants N   gem: side by side (normal, selected, hint, special), 1..4; default 1
//     pattern P    tile: cell, plate, chain, liana, gloom, border, road (required for tile)
//     index N      tile: the level (cell, plate, chain, liana, gloom: 0..9), the
//                  border piece (0..11: edges 0..3 facing a cell toward
//                  right, down, left, up; outer corners 4..7 and inner
//                  corners 8..11 in the same order) or the road's code
//                  (0..31: 1 right, 2 down, 4 left, 8 up, 16 a dead end);
//                  default 0
//     shape S      cursor: arrow, hand, use, talk, zoom, walk, wait; default arrow;
//                  thing: a shape of tools/content/README.md's list (required)
//     place P      place: snow, cave, castle, home, store, hut, secret (required)
//     seed N       place: 0..2147483647, what stands where; default 0
//   A key of another style than the picture's stops the bake too.
//
// sprite "things/knife.spr"                                (ends ".spr")
//     texture "P"  the picture it shows, by its data/ path  (required)
//     size "(w, h)"                                        (required)
//     pivot "(x, y)"  default the centre
//
// scene "locations/loc1/scene.spr"                        (ends ".spr")
//     backdrop "P"   the picture behind everything (required)
//     size "(w, h)"  the backdrop's and the scene's; default (1024, 768)
//     parts "F"      the folder of the part pictures (required): a zone's is
//                    "F/<zone>.png", a variable's state v "F/<var>_<v>.png"
//     zones "a b"    the zones, one clickable child each, named as the zone,
//                    laid on a grid below the title in this order; default none
//     vars "x:2 y:3" the logic's variables with their count of states (2..256);
//                    one child per state, active only in its state; default none
//     texts "a b"    texts the game fills in: a text sprite each, named "a",
//                    showing "{&a}", laid below the variables; default none
//     font "F"       the texts' font (required with texts)
//     zone_size "(w, h)"   a zone's picture; default (150, 84)
//     state_size "(w, h)"  a state's picture and a text's box; default (150, 36)
//
// tree "map/map.spr"                                      (ends ".spr")
//     texture "P"    the root's picture; default none: a bare node
//     size "(w, h)"  the root's (required)
//     pivot "(x, y)" default (0, 0); position "(x, y)" default (0, 0)
//     click C        the root's clickability: none, childs, full; default childs
//     inherit N      the root's inherit flags, 0..511; default 33 (its
//                    parent's transformation and state), as each part's
//     vars "a:2 b:2:one,two"  the logic's variables with their count of
//                    states (2..256) and, when given, a name per value
//     parts "name:P:x:y:w:h:when ..."  pictures centred at (x, y) from the
//                    root's top left, named, shown while `when` holds: "-"
//                    always, else "var=v,var=v" (all of them)
//     clickable "a b"  parts the pointer hits; the others never
//     events "when:name:value:ms ..."  the root sends the event ms after
//                    `when` begins to hold
//
// sound "sound/ui/click.ogg"                               (ends ".ogg")
//     synth S      blip, chime, thud, swoosh, noise, chord; default blip
//     pitch N      Hz, 20..8000; default 440
//     ms N         10..10000; default 150
//     seed N       0..2147483647; default 0
//
// music "music/title.ogg"                                  (ends ".ogg")
//     mood M       calm, bright, dark, tense, final; default calm
//     seconds N    the loop, 1..120; default 8
//     seed N       default 0
#pragma once

#include "tools/bake/canvas.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bake {

// Its message names the file and line first: "file:line: what".
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Size {
    int w = 0, h = 0;
};

struct Entry {
    std::string file;
    int line = 0;
    std::string kind;
    std::string path;
    std::vector<std::pair<std::string, std::string>> values;

    [[noreturn]] void fail(const std::string& message) const;
    bool has(const std::string& key) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    int number(const std::string& key, int fallback, int low, int high) const;
    // One of the choices; the fallback when absent, and when it is empty the key is required.
    std::string choice(const std::string& key, const std::vector<std::string>& choices,
                       const std::string& fallback) const;
    Rgba color(const std::string& key, const Rgba& fallback) const;
    // Sides 1..4096; a required key when the fallback is empty.
    Size size(const std::string& key, Size fallback) const;
    // Two numbers "(x, y)", any value.
    Point point(const std::string& key, Point fallback) const;

private:
    const std::string* find(const std::string& key) const;
};

// The entries of one file's text; `name` is what messages call the file.
std::vector<Entry> parse(const std::string& text, const std::string& name);
std::vector<Entry> read_file(const std::string& path);

} // namespace bake
