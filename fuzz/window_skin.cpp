// The window's skin settings: the input is skin documents as the shipped
// window and draw-service documents are, merged into a skin service. The
// game's window node, the draw service's own window node and the first top
// nodes are each read as a window, without a native one, fitted, switched
// between full screen and windowed, given other sizing rules and base sizes,
// and mapped between layout and client coordinates.
//
// Checks beside the sanitizers: every window read has each side of its size
// and of its base size in range, and its viewport lies inside its client
// area.
#include "fuzz.h"
#include "skintree.h"

#include "window/winapi_sdl.h"

#include "skin/skin.h"
#include "skin/skinpath.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <sstream>
#include <string>

namespace vek {
namespace fuzz {

namespace {

bool in_range(const Vector2<int>& size)
{
    return size.x >= 1 && size.y >= 1 && size.x <= Window::k_max_side && size.y <= Window::k_max_side;
}

void check_viewport(const Window& window)
{
    const Rect<int> viewport = window.layout_viewport();
    const Vector2<int>& size = window.size();
    VEK_FUZZ_CHECK(viewport.x >= 0 && viewport.y >= 0);
    VEK_FUZZ_CHECK(viewport.width >= 0 && viewport.height >= 0);
    VEK_FUZZ_CHECK(viewport.x + viewport.width <= size.x && viewport.y + viewport.height <= size.y);
}

// Points inside and at the edges of the layout space and the client area.
void map_points(const Window& window)
{
    const Vector2<int>& layout = window.layout_size();
    for (const Vector2<float>& p : {Vector2<float>(0, 0), Vector2<float>(-0.5f, 2.5f),
                                    Vector2<float>(float(layout.x), float(layout.y)),
                                    Vector2<float>(layout.x / 2.0f, layout.y / 3.0f)})
        window.layout_to_client(p);
    const Vector2<int>& size = window.size();
    for (const Vector2<int>& p : {Vector2<int>(0, 0), Vector2<int>(size.x, size.y), Vector2<int>(-1, size.y / 2)})
        window.client_to_layout(p);
}

void check(const Window& window)
{
    check_viewport(window);
    map_points(window);
}

// The window at the node, applied as the service applies it before it
// opens a native one, then changed as the shell and the player change it.
void exercise(const SkinPath& node)
{
    try {
        APIWindow window(node);
        VEK_FUZZ_CHECK(in_range(window.size()));
        if (window.user_sizing() != Window::flexible)
            VEK_FUZZ_CHECK(in_range(window.base_size()));
        check(window);
        const bool fullscreen = window.is_fullscreen();
        window.set_fullscreen(!fullscreen);
        check(window);
        window.set_fullscreen(fullscreen);
        check(window);
        for (Window::UserSizing sizing : {Window::fixed, Window::flexible, Window::proportional}) {
            window.set_user_sizing(sizing);
            check(window);
        }
        const Vector2<int> sizes[] = {{1, 1}, {Window::k_max_side, 1}, {640, 480}, window.size()};
        for (const Vector2<int>& size : sizes) {
            window.set_base_size(size);
            check(window);
        }
    } catch (const Exception&) {
    } catch (const boost::bad_lexical_cast&) {
    }
}

std::string shipped(const char* name)
{
    std::ifstream file(std::string(VEK_SKIN_FOLDER) + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    SharedPtr<SkinDocument> document(new SkinDocument);
    try {
        StringBuffer buffer(std::string(reinterpret_cast<const char*>(data), size));
        document->read_image(buffer, "sdt");
    } catch (const Exception&) {
    }
    skin.exercise(*document);

    std::list<SkinPath> nodes{SkinPath("quorvale.window"), SkinPath("gldraw.default_window")};
    std::list<StrCache> top;
    try {
        skin.skin().enum_ids(SkinPath(), top, std::string());
    } catch (const Exception&) {
    }
    for (std::size_t i = 0; i < 3 && !top.empty(); ++i) {
        nodes.emplace_back();
        nodes.back().insert(0, top.front());
        top.pop_front();
    }
    for (const SkinPath& node : nodes)
        exercise(node);
}

void write_seeds(Seeds& seeds)
{
    const std::string window = shipped("window/window.sdt");
    const std::string gldraw = shipped("gldraw/gldraw.sdt");
    seeds.add("shipped", window + "\n" + gldraw);
    seeds.add("shipped_window", window);

    // The shipped settings with another size, rule or mode.
    const std::string size = "\"(1024, 768)\"";
    const std::size_t at = window.find(size);
    if (at == std::string::npos) {
        std::fprintf(stderr, "no size %s in the shipped window document\n", size.c_str());
        std::exit(1);
    }
    const char* const sizes[] = {"\"(0, 0)\"",     "\"(-5, 100000)\"", "\"(16385, 1)\"", "\"(1, 1)\"",
                                 "\"(16384, 16384)\"", "\"(1, 16384)\"", "\"(2147483647, -2147483648)\"",
                                 "\"(640)\"",     "\"x\""};
    int count = 0;
    for (const char* other : sizes) {
        std::string text = window;
        text.replace(at, size.size(), other);
        seeds.add("size_" + std::to_string(count++), text + "\n" + gldraw);
    }
    const char* const rules[][2] = {{"proportional", "fixed"}, {"proportional", "flexible"},
                                    {"fullscreen false", "fullscreen true"}};
    count = 0;
    for (const auto& rule : rules) {
        std::string text = window;
        text.replace(text.find(rule[0]), std::string(rule[0]).size(), rule[1]);
        seeds.add("rule_" + std::to_string(count++), text + "\n" + gldraw);
    }
}

} // namespace fuzz
} // namespace vek
