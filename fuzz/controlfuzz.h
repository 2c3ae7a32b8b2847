// What the control targets share: a stand-in for the root of a UI tree,
// the engine's errors caught around a step, the first nodes below a path,
// seeds written from node text, and a drawing of the tree on an artist that
// draws nothing.
#pragma once

#include "fuzz.h"
#include "skintree.h"

#include "../tests/engine/Art/nullartist.h"

#include "UI/control.h"

#include "skin/skin.h"

#include "base/exceptions.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

// The node below which the input's definitions are added.
const char* const k_parent = "fuzz";

// Stands for the root of a UI tree.
class Top : public Control {
public:
    Top() { set_size(Vector2<int>(1024, 768)); }
    bool is_attached() const override { return true; }
};

// Whether f ran without one of the errors malformed input may raise.
template <class F>
bool attempt(F&& f)
{
    try {
        f();
        return true;
    } catch (const Exception&) {
    } catch (const boost::bad_lexical_cast&) {
    }
    return false;
}

// The first names below the path: a few controls exercise every reader.
inline std::list<StrCache> children_of(const SkinPath& path, std::size_t most = 6)
{
    std::list<StrCache> names;
    attempt([&] { skin_enum_ids(path, "", names); });
    while (names.size() > most)
        names.pop_back();
    return names;
}

// Seeds named "tree_N" from node definitions written as text.
inline void add_trees(Seeds& seeds, const std::vector<std::string>& trees)
{
    int count = 0;
    for (const std::string& tree : trees)
        seeds.add("tree_" + std::to_string(count++), text_of(*nodes_from_text(tree)));
}

inline void draw(Top& top)
{
    testing::NullArtist artist;
    if (artist.begin_scene()) {
        draw_tree(&top, artist);
        artist.end_scene();
    }
}

// A T loaded from the node, attached, driven, drawn and detached. Loaded
// after it is built: a control whose initialiser throws is never destroyed.
template <class T, class Drive>
void load_driven(Top& top, const SkinPath& path, Drive&& drive)
{
    T control(Control::empty_initer().self());
    attempt([&] {
        control.load_skin(path);
        top.attach(&control);
        drive(control);
        draw(top);
    });
    if (control.parent())
        top.detach(&control);
    VEK_FUZZ_CHECK(control.parent() == nullptr);
}

} // namespace fuzz
} // namespace vek
