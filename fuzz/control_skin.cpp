// Controls loaded from skin text: the input's node definitions are added
// below one node, beside the shipped control base node; each of the first
// nodes is loaded as a control, its first children as member-like children
// made after it loaded, and the tree is attached, laid out, hit, drawn,
// dumped and taken apart again. Each node is also loaded as a slider and as
// a clip box, attached, driven through their own operations and detached.
// Each node is also loaded as a share box and given shares and totals (zero
// and negative ones too), and as an intro frame and a load frame (quick and
// not), which are attached without a frame manager and given keys.
//
// Checks beside the sanitizers: a child whose node failed to load is left
// unattached, and taking the tree apart leaves every control without a
// parent; a share box answers a share set by name under that name, and each
// share sprite answers its own share.
#include "controlfuzz.h"
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include "UI/clipbox.h"
#include "UI/control.h"
#include "UI/introframe.h"
#include "UI/loadframe.h"
#include "UI/sharebox.h"
#include "UI/slider.h"

#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "base/buffer.h"
#include "base/membuffer.h"
#include "base/textio.h"

#include <climits>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

// Attached, used, and detached again.
void exercise(Top& top, Control& owner, const std::vector<std::unique_ptr<Control>>& children,
              const std::vector<bool>& loaded)
{
    top.attach(&owner);
    // A child whose node failed to load was never attached.
    for (std::size_t i = 0; i < children.size(); ++i)
        VEK_FUZZ_CHECK(children[i]->parent() == (loaded[i] ? &owner : nullptr));
    for (Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(512, 384), Vector2<int>(5, 700)})
        top.hit_test(p);
    draw(top);
    owner.set_size(Vector2<int>(owner.sx / 2 + 13, owner.sy / 2 - 7));
    owner.set_transparency(Control::Transparency::childs);
    owner.set_hidden(true);
    owner.set_hidden(false);
    owner.set_data("fuzz", "1");
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    TStream stream(&buffer);
    top.dump(stream);
    top.detach(&owner);
    VEK_FUZZ_CHECK(owner.parent() == nullptr);
    // Still in the owner's list, but off the tree.
    for (std::size_t i = 0; i < children.size(); ++i)
        VEK_FUZZ_CHECK(!children[i]->is_attached() && children[i]->parent() == (loaded[i] ? &owner : nullptr));
}

void drive(Slider& slider)
{
    for (int x : {-5, 0, 16, 100, 5000}) {
        slider.on_click();
        slider.set_size(Vector2<int>(x, x / 2));
        slider.set_value(x);
    }
    slider.set_range(slider.max_value(), slider.min_value());
    slider.pin().on_key(key_mouse_left, state_down);
    slider.pin().on_mouse_move(Vector2<int>(3, 3));
    slider.pin().on_key(key_mouse_left, state_up);
}

void drive(ClipBox& box)
{
    for (int v : {-130, 0, 7, 250}) {
        box.set_content_size(Vector2<int>(v * 3, v));
        box.on_mouse_wheel(v);
        box.set_scroll(Vector2<int>(v, -v));
        box.set_size(Vector2<int>(v, v * 2));
        drive(box.hor_scroll());
        drive(box.vert_scroll());
    }
    box.on_key(key_mouse_middle, state_down);
    box.on_mouse_move(Vector2<int>(40, -40));
    box.on_key(key_mouse_middle, state_up);
    const Vector2<int> most = box.max_scroll();
    VEK_FUZZ_CHECK(box.scroll().x >= 0 && box.scroll().y >= 0 && box.scroll().x <= most.x &&
                   box.scroll().y <= most.y);
}

void drive(ShareBox& box)
{
    std::vector<StrCache> names{share_common(), StrCache("nobody")};
    for (const ShareBox::Share& share : box.shares())
        names.push_back(share.name);
    const int values[] = {25, 50, -40, 0, INT_MAX, INT_MIN, 7};
    std::size_t next = 0;
    for (int total : {100, 0, -3, 7, 1}) {
        box.set_total(total);
        for (const StrCache& name : names) {
            box.set_share(values[next++ % std::size(values)], name);
            const ShareBox::Share* share = box.find_share(name);
            std::string answer;
            if (share && std::string(name.c_str()) != "total")
                VEK_FUZZ_CHECK(box.get_data(name.c_str(), answer) && answer == std::to_string(share->share));
        }
        box.set_size(Vector2<int>(total * 13, total * 2 + 1));
        box.set_disabled(total < 0);
        for (const ShareBox::Share& share : box.shares()) {
            std::string answer;
            if (share.sprite)
                VEK_FUZZ_CHECK(share.sprite->resolve("share", answer) && answer == std::to_string(share.share));
        }
        testing::NullArtist artist;
        if (artist.begin_scene()) {
            box.draw(artist);
            artist.end_scene();
        }
    }
    box.refresh_sprite();
}

void drive(IntroFrame& frame)
{
    frame.set_picture(ResHandle<Texture>());
    for (KeyState state : {state_up, state_down, state_double_click})
        VEK_FUZZ_CHECK(frame.on_key(key_mouse_left, state));
    // Not on a manager's stack: closing does nothing.
    frame.close();
}

template <bool Quick>
class FuzzLoadFrame : public LoadFrame {
public:
    explicit FuzzLoadFrame(ControlIniter& initer) : LoadFrame(res_all_filter, Quick, initer) {}
};

template <bool Quick>
void drive(FuzzLoadFrame<Quick>& frame)
{
    VEK_FUZZ_CHECK((frame.progress().parent() == &frame) == !Quick);
    frame.progress().set_share(50, share_common());
}

template <class T>
void load_as(Top& top, const SkinPath& path)
{
    load_driven<T>(top, path, [](T& control) { drive(control); });
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    control_types_anchor();
    sprite_anchor();
    FuzzSkin skin;
    if (!add_over_shipped_ui(skin.skin(), k_parent, data, size))
        return;
    Top top;
    for (const StrCache& name : children_of(SkinPath(k_parent))) {
        const SkinPath path = SkinPath(k_parent).join_name(name);
        Control owner;
        std::vector<std::unique_ptr<Control>> children;
        if (!attempt([&] { owner.load_skin(path); }))
            continue;
        std::vector<bool> loaded;
        for (const StrCache& child : children_of(path))
            loaded.push_back(attempt([&] { children.emplace_back(new Control(owner.child_initer(child).self())); }));
        exercise(top, owner, children, loaded);
    }
    for (const StrCache& name : children_of(SkinPath(k_parent))) {
        const SkinPath path = SkinPath(k_parent).join_name(name);
        load_as<Slider>(top, path);
        load_as<ClipBox>(top, path);
        load_as<ShareBox>(top, path);
        load_as<IntroFrame>(top, path);
        load_as<FuzzLoadFrame<false>>(top, path);
        load_as<FuzzLoadFrame<true>>(top, path);
    }
    // Prototypes are kept by path: each input starts without them.
    clear_skin_prototypes();
}

void write_seeds(Seeds& seeds)
{
    // A plain sprite up to its inherit flags.
    const std::string k_sprite =
        "\"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
        "  size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
        "  clickability childs blend_type 0 tex_adress 0 inherit ";
    const std::vector<std::string> trees = {
        "dialog : control { sx 300 sy 200 x_snap center y_snap center data { title \"Options\" }\n"
        "  ok : control { x -10 y -10 x_snap right y_snap bottom sx 80 sy 24 }\n"
        "  cancel : control { x -4 x_snap prev_brother y_snap prev_brother sx 80 sy 24 }\n"
        "  body : control { sx -20 sy -60 sx_snap relative sy_snap relative transparency self } }",
        "row : control { sx 0 sx_snap relative a : control { sx 10 } b : control { x 1 x_snap prev_brother }\n"
        "  c : control { x 0 x_snap prev_brother sx 7 } d : control { x -3 x_snap prev_brother z 5 z_snap top } }",
        "hider : control { hidden true disabled true transparency full dblclicks true z_snap topmost\n"
        "  inner : control { } }",
        "shown : control { sprite \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
        "  pivot \"(0, 0)\" size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
        "  shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 40 }\n"
        "  hw_cursor arrow.cur cursor { hardware hand.cur software \"\" } }",
        "broken { x 1 } half : control { part { y 2 } whole : control { } }",
        "volume : slider { sx 200 min_value -5 max_value 5 border 20 } tall : slider { direction vertical sy 90 }\n"
        "empty : slider { min_value 3 max_value 3 } thin : slider { sx 10 }",
        "view : clip_box { sx 120 sy 80 lb 2 rb 3 ub 4 bb 5 fragment \"class vek::Sprite\" { state_mask 0\n"
        "  state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(300, 200)\" rotation 0 scale \"(1, 1)\"\n"
        "  depth 0 color \"(1, 1, 1)\" shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 32 } }\n"
        "bare : clip_box { } lost : clip_box { hor_scroll { } }",
        "progress : share_box { sx 300 sy 12 sprite " + k_sprite + "40 }\n"
        "  bar <share> { name #SN_COMMON sprite " + k_sprite + "8 } } }\n"
        "two : share_box { sx 200 sy 20 a <share> { name first sprite " + k_sprite + "8 } }\n"
        "  b <share> { name second sprite " + k_sprite + "0 } } c <share> { name first sprite \"\" }\n"
        "  d { name unmarked sprite \"\" } }\n"
        "none : share_box { total_share 0 } minus : share_box { total_share -5 s <share> { name s sprite \"\" } }\n"
        "nameless : share_box { s <share> { sprite \"\" } }",
        "intro : intro_frame { appear_time 300 sprite " + k_sprite + "40 } }\n"
        "loading : load_frame { quick_sprite " + k_sprite + "40 }\n"
        "  progress : share_box { sx 200 bar <share> { name #SN_COMMON sprite \"\" } } }\n"
        "late : intro_frame { appear_time -2147483648 } long : intro_frame { appear_time 2147483647 }\n"
        "bare : load_frame { }",
    };
    add_trees(seeds, trees);
}

} // namespace fuzz
} // namespace vek
