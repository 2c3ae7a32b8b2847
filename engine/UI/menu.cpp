/*
 * Lays out option sprites in a row or a column and turns clicks on them into callbacks and a
 * selected signal. Each submenu is put, hidden, into the UI's root control; a click shows it at
 * the option's edge and connects its selection, deferred, to forward, which closes the submenus
 * and emits the id again, so a choice deep in a chain reaches the outermost menu. While attached,
 * the menu listens to every key event of its UI and closes its submenus on a mouse button outside
 * them.
 */
#include "UI/menu.h"

#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "Math/intround.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/exceptions.h"
#include "base/platform.h"

#include <algorithm>
#include <cstdint>

namespace vek {

namespace {

// Submenus nest no deeper than this: a chain of "submenu" nodes that leads
// back to itself through its bases would otherwise load without end.
constexpr int k_max_submenu_depth = 8;
// Submenu loads now in progress, counted across all menus.
int s_submenu_depth = 0;

// Counts while alive; the destructor counts down on an exception too.
class SubmenuDepth {
public:
    SubmenuDepth() { ++s_submenu_depth; }
    ~SubmenuDepth() { --s_submenu_depth; }
    SubmenuDepth(const SubmenuDepth&) = delete;
    SubmenuDepth& operator=(const SubmenuDepth&) = delete;
};

// The highest key below a mouse button.
constexpr int k_last_mouse_key = 6;

constexpr int k_pointed_bit = VF_POINTED;

} // namespace

Menu::Menu(ControlIniter& initer) : Control(initer)
{
    // Each click goes to on_click, which finds the option under the pointer.
    clicked.connect([this] { on_click(); }, nullptr);
}

Menu::~Menu()
{
    // Disconnected from the UI it connected to, held in m_key_ui.
    if (m_key_ui)
        m_key_ui->key_event.disconnect(this);
    m_key_ui = nullptr;
    for (const Option& option : m_options)
        if (option.submenu) {
            option.submenu->m_selected.disconnect(this);
            option.submenu->detach_self();
        }
    // A forwarded choice still pending runs now, while the menu is whole.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

// --- Options.

void Menu::add_option(const StrCache& id, SharedPtr<Sprite> sprite, std::function<void()> callback)
{
    m_options.push_back(Option{id, std::move(sprite), nullptr, std::move(callback)});
    layout_options();
}

void Menu::add_submenu_option(const StrCache& id, SharedPtr<Sprite> sprite, SharedPtr<Menu> submenu)
{
    m_options.push_back(Option{id, std::move(sprite), submenu, nullptr});
    layout_options();
    // A menu not attached yet adopts its submenus in on_attach.
    if (submenu && is_attached())
        adopt_submenu(*submenu);
}

void Menu::clear_options()
{
    close_submenus();
    // Taken out first: a submenu leaving the tree may call back into this
    // menu.
    std::vector<Option> options;
    options.swap(m_options);
    for (const Option& option : options)
        if (option.submenu)
            option.submenu->detach_self();
}

Menu* Menu::submenu(const StrCache& id) const
{
    // The first option with the id; null as well when that option has no submenu.
    for (const Option& option : m_options)
        if (option.id == id)
            return option.submenu.get();
    return nullptr;
}

void Menu::set_style(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    layout_options();
}

void Menu::set_auto_size(bool auto_size)
{
    if (auto_size == m_auto_size)
        return;
    m_auto_size = auto_size;
    layout_options();
}

void Menu::layout_options()
{
    // Each sprite's top-left corner on the running offset, without gaps.
    std::int64_t across = 0;
    std::int64_t along = 0;
    for (const Option& option : m_options) {
        Sprite* sprite = option.sprite.get();
        // Options without a sprite take no space.
        if (!sprite)
            continue;
        // The pivot times the scale is added so that the top-left corner lands on the offset:
        // widths 40 and 60 and heights 20 and 30 in a row give x 0 and 40 and a size of 100 by 30.
        const Vector2<float> p = sprite->pivot();
        const Vector2<float> s = sprite->size();
        const Vector2<float> k = sprite->scale();
        const int width = round_int(double(s.x * k.x));
        const int height = round_int(double(s.y * k.y));
        if (m_style == Style::horizontal) {
            sprite->set_position(Vector2<float>(float(across) + p.x * k.x, p.y * k.y));
            across += width;
            along = std::max(along, std::int64_t(height));
        } else {
            sprite->set_position(Vector2<float>(p.x * k.x, float(along) + p.y * k.y));
            across = std::max(across, std::int64_t(width));
            along += height;
        }
    }
    if (m_auto_size)
        set_size(Vector2<int>(trunc_int(double(across)), trunc_int(double(along))));
}

int Menu::option_at(const Vector2<int>& point) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        Sprite* sprite = m_options[i].sprite.get();
        if (!sprite)
            continue;
        RectF r;
        float angle = 0;
        // The first option whose world rectangle holds the point wins where options overlap.
        sprite->get_world_rect(r, angle);
        const float x = float(point.x);
        const float y = float(point.y);
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
            return static_cast<int>(i);
    }
    return -1;
}

// --- Submenus.

void Menu::adopt_submenu(Menu& submenu)
{
    // Hidden until a click opens it; attached to the root, and not again when it is already there.
    submenu.set_hidden(true);
    RootControl* root = m_ui ? m_ui->root() : nullptr;
    if (root && submenu.parent() != root)
        root->attach(&submenu);
}

void Menu::close_submenus()
{
    for (const Option& option : m_options) {
        if (!option.submenu)
            continue;
        // Its forward connection goes first, then its own submenus close, down the whole chain.
        option.submenu->m_selected.disconnect(this);
        option.submenu->close_submenus();
        option.submenu->set_hidden(true);
    }
}

void Menu::forward(const StrCache& id)
{
    close_submenus();
    m_selected.emit(id);
}

bool Menu::open_submenu_hit(const Vector2<int>& point) const
{
    for (const Option& option : m_options) {
        Menu* submenu = option.submenu.get();
        if (!submenu || submenu->is_hidden())
            continue;
        // Open submenus are searched down every open level.
        if (submenu->hit_test(point) || submenu->open_submenu_hit(point))
            return true;
    }
    return false;
}

// --- Input.

void Menu::on_click()
{
    const int index = option_at(pointer_position());
    if (index < 0)
        return;
    // Closing first leaves at most one submenu of this menu open.
    close_submenus();
    // Copies: the function and the handlers may change the options.
    const Option option = m_options[static_cast<std::size_t>(index)];
    if (option.submenu) {
        RectF r;
        float angle = 0;
        option.sprite->get_world_rect(r, angle);
        // Beside a column's option, below a row's.
        Vector2<int> anchor = m_style == Style::vertical
                                  ? Vector2<int>(round_int(double(r.x) + r.width), round_int(double(r.y)))
                                  : Vector2<int>(round_int(double(r.x)), round_int(double(r.y) + r.height));
        local_to_screen(anchor);
        option.submenu->set_hidden(false);
        option.submenu->set_position(anchor);
        // Deferred: the submenu is still inside its own click.
        option.submenu->m_selected.connect_deferred([this](StrCache id) { forward(id); }, this);
        return;
    }
    // The callback runs before the signal, both from the copy.
    if (option.callback)
        option.callback();
    m_selected.emit(option.id);
}

void Menu::on_key_event(Key key, KeyState)
{
    // Only mouse buttons count, and only while the menu is shown in a UI.
    if (static_cast<int>(key) > k_last_mouse_key || !is_shown() || !m_ui)
        return;
    // Submenus live in the root, which spans the screen from its origin;
    // the options are placed in the menu's own space.
    if (open_submenu_hit(m_ui->pointer_position()))
        return;
    const int index = option_at(pointer_position());
    if (index >= 0) {
        const Menu* submenu = m_options[static_cast<std::size_t>(index)].submenu.get();
        // A press on the option of the open submenu keeps it open; a press anywhere else closes
        // them.
        if (submenu && !submenu->is_hidden())
            return;
    }
    close_submenus();
}

void Menu::set_pointed_bits(int index)
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (Sprite* sprite = m_options[i].sprite.get())
            sprite->set_state_bits(k_pointed_bit, static_cast<int>(i) == index ? k_pointed_bit : 0);
}

void Menu::on_mouse_move(const Vector2<int>& local)
{
    set_pointed_bits(option_at(local));
}

void Menu::on_unpoint()
{
    set_pointed_bits(-1);
    Control::on_unpoint();
}

// --- Drawing and the tree.

void Menu::draw(Artist& artist)
{
    Control::draw(artist);
    // The options are in no sprite tree: nothing else ticks them.
    SpriteTick tick;
    tick.parameter = -1;
    // The tick carries the clock in milliseconds.
    tick.value = static_cast<int>(api::time_ms());
    for (const Option& option : m_options)
        if (option.sprite) {
            option.sprite->tick(tick);
            option.sprite->draw(artist);
        }
}

void Menu::on_attach()
{
    Control::on_attach();
    if (m_ui) {
        // Kept so detaching and the destructor disconnect from this same UI.
        m_key_ui = m_ui;
        m_key_ui->key_event.connect([this](Key key, KeyState state) { on_key_event(key, state); }, this);
    }
    layout_options();
    for (const Option& option : m_options)
        if (option.submenu)
            adopt_submenu(*option.submenu);
}

void Menu::on_detach()
{
    close_submenus();
    for (const Option& option : m_options)
        if (option.submenu)
            option.submenu->detach_self();
    if (m_key_ui)
        m_key_ui->key_event.disconnect(this);
    m_key_ui = nullptr;
    Control::on_detach();
}

void Menu::on_resize()
{
    Control::on_resize();
    layout_options();
}

void Menu::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("auto_size"), m_auto_size);
    read_skin_key(at, StrCache("style"), m_style);
    const StrCache sprite_key("sprite");
    const StrCache submenu_key("submenu");
    for (SkinNodeIterator child(at, "option"); child.valid(); child.next()) {
        SkinPath& path = child.path();
        Option option;
        option.id = child.name();
        read_skin_key(path, sprite_key, option.sprite);
        std::string text;
        read_skin_key(path, submenu_key, text);
        if (!text.empty()) {
            SkinKeyScope scope(path, submenu_key);
            if (s_submenu_depth >= k_max_submenu_depth) {
                // Handled: the option goes without its submenu.
                raise(errors::RecursionTooDeep(path));
            } else {
                // The top menu loads at depth 0, so submenus nest eight levels below it; the next
                // level raises instead.
                const SubmenuDepth depth;
                // Held before it loads: a failed load leaves the
                // initialiser's destructor, and the menu goes with the holder.
                SharedPtr<Menu> submenu;
                {
                    CIIndependent initer(path);
                    submenu = SharedPtr<Menu>(new Menu(initer));
                }
                option.submenu = submenu;
            }
        }
        // Kept even without a sprite or a submenu; the layout comes on attach or resize.
        m_options.push_back(option);
    }
}

} // namespace vek
