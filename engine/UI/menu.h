// A row or column of option sprites. Clicking an option calls its function
// and reports its id, or opens its submenu, itself a menu, beside the
// option. Submenus float above everything as children of the UI's root
// while their menu is attached; a press anywhere outside the open ones
// closes them.
#pragma once

#include "UI/control.h"

#include "sprite/sprite.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <functional>
#include <vector>

namespace vek {

class Menu : public Control {
public:
    enum class Style : int { horizontal = 0, vertical = 1 };

    struct Option {
        // The option node's name.
        StrCache id;
        // None takes no room and is never hit.
        SharedPtr<Sprite> sprite;
        // Owned by the option.
        SharedPtr<Menu> submenu;
        std::function<void()> callback;
    };

    explicit Menu(ControlIniter& initer);
    ~Menu() override;

    // The id of the chosen option; a choice in a submenu arrives one main
    // loop step later per level.
    Signal<void(StrCache)> m_selected;

    void add_option(const StrCache& id, SharedPtr<Sprite> sprite, std::function<void()> callback);
    void add_submenu_option(const StrCache& id, SharedPtr<Sprite> sprite, SharedPtr<Menu> submenu);
    void clear_options();
    // The first option's with that id; null when none.
    Menu* submenu(const StrCache& id) const;
    const std::vector<Option>& options() const { return m_options; }

    void set_style(Style style);
    void set_auto_size(bool auto_size);
    Style style() const { return m_style; }
    bool auto_size() const { return m_auto_size; }

    // The index of the first option whose sprite's world rectangle holds
    // the point (left and top edges in, right and bottom out); -1 for none.
    int option_at(const Vector2<int>& point) const;
    // Hides every submenu, theirs first, and stops listening to them.
    void close_submenus();

    void draw(Artist& artist) override;
    void on_unpoint() override;
    void on_mouse_move(const Vector2<int>& local) override;
    void on_click() override;
    void on_attach() override;
    void on_detach() override;
    void on_resize() override;
    void load() override;

private:
    void layout_options();
    void adopt_submenu(Menu& submenu);
    void forward(const StrCache& id);
    void on_key_event(Key key, KeyState state);
    // Whether an open submenu at any depth is hit at the point, in the
    // root's space.
    bool open_submenu_hit(const Vector2<int>& point) const;
    void set_pointed_bits(int index);

    std::vector<Option> m_options;
    Style m_style = Style::horizontal;
    bool m_auto_size = false;
    // Whose key signal the menu listens to while attached.
    UI* m_key_ui = nullptr;
};

} // namespace vek
