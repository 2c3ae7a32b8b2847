// The base of every element of the user interface: a rectangle in its
// parent's space laid out from a few settings and snap rules, state flags of
// which some flow down the tree, a sprite that shows it, a tint, a data map
// answered to the sprite's texts, and the hooks through which the UI
// delivers input. Controls are usually members of their owner; the tree
// only links them and owns none of them. Being linked and being live are two
// facts: a control knows the parent whose list holds it from the attach on,
// and is live only once that parent is part of a live tree.
#pragma once

#include "UI/controliniter.h"
#include "UI/uicursor.h"
#include "UI/uitypes.h"

#include "sprite/sprite.h"

#include "skin/skinio.h"
#include "skin/skinpath.h"

#include "Math/color.h"
#include "Math/rect.h"
#include "Math/vector2.h"

#include "window/key.h"

#include "base/livecount.h"
#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vek {

class Artist;
class TStream;
class UI;

enum class XSnap : int { left = 0, center = 1, right = 2, prev_brother = 3 };
enum class YSnap : int { top = 0, center = 1, bottom = 2, prev_brother = 3 };
enum class SSnap : int { absolute = 0, relative = 1 };
enum class ZSnap : int { bottom = 0, normal = 1, top = 2, topmost = 3 };

// View flags: the state bits a control gives its sprite.
enum : unsigned {
    VF_NONE = 0,
    VF_DISABLED = 1,
    VF_POINTED = 2,
    VF_PRESSED = 4,
    VF_FOCUSED = 8,
};

// The inherit flags a control's sprite normally carries.
enum : int { IF_CONTROL = IF_RECT | IF_STATE };

class Control : public SkinIO {
public:
    // The own transparency bits of the flags.
    enum class Transparency : unsigned { none = 0, self = 16, childs = 32, full = 48 };

    // Bits of the flags.
    static constexpr unsigned flag_hidden = 0x01;
    static constexpr unsigned flag_hidden_inherited = 0x02;
    static constexpr unsigned flag_disabled = 0x04;
    static constexpr unsigned flag_disabled_inherited = 0x08;
    static constexpr unsigned flag_transparent_self = 0x10;
    static constexpr unsigned flag_transparent_childs = 0x20;
    static constexpr unsigned flag_transparent_inherited = 0x40;
    static constexpr unsigned flag_dblclicks = 0x100;
    // What a parent passes to its children.
    static constexpr unsigned flags_inherited = 0x4A;
    static constexpr unsigned flags_transparency = 0x30;

    // A control built in code, loaded later with `load_skin`.
    Control();
    explicit Control(ControlIniter& initer);
    // The registry's copy: settings, state, sprite (shared), cursor and
    // data, but no links: it has no parent, no UI and no children, and its
    // signals start without connections.
    Control(const Control& other);
    Control& operator=(const Control&) = delete;
    ~Control() override;

    // Controls alive now, in the tree or not.
    static int alive_count();

    Signal<void()> clicked;
    Signal<void(bool)> pointed;

    // --- Initialisers.
    CIChild child_initer(const StrCache& name);
    CIDependent dependent_initer(const StrCache& name);
    static CIIndependent independent_initer(const SkinPath& path);
    static ControlIniter empty_initer();

    // --- Tree.
    void attach(Control* child);
    void detach(Control* child);
    // Null detaches this control from its parent.
    void set_parent(Control* parent);
    void detach_self();
    // The control whose list holds this one, live or not.
    Control* parent() const { return m_parent; }
    // The neighbouring entries of the parent's list; null at the ends.
    Control* prev_brother() const;
    Control* next_brother() const;
    UI* ui() const { return m_ui; }

    // --- Flags.
    unsigned flags() const { return m_flags; }
    void set_flags(unsigned value, unsigned mask);
    void set_hidden(bool hidden);
    void set_shown(bool shown) { set_hidden(!shown); }
    void set_disabled(bool disabled);
    void set_transparency(Transparency transparency);
    bool is_shown() const { return shown_by_flags(m_flags); }
    bool is_enabled() const { return enabled_by_flags(m_flags); }
    bool is_hidden() const { return (m_flags & flag_hidden) != 0; }
    bool is_disabled() const { return (m_flags & flag_disabled) != 0; }
    Transparency transparency() const { return static_cast<Transparency>(m_flags & flags_transparency); }

    // --- Layout. Each setter lays the control out again.
    void set_x(int value);
    void set_y(int value);
    void set_position(const Vector2<int>& position);
    void set_sx(int value);
    void set_sy(int value);
    void set_size(const Vector2<int>& size);
    void set_snaps(XSnap x, YSnap y, SSnap sx, SSnap sy);
    void set_x_snap(XSnap snap);
    void set_y_snap(YSnap snap);
    // These re-sort the parent's children without a layout.
    void set_z(int value);
    void set_z_snap(ZSnap snap);
    void layout(bool force);
    Vector2<int> position() const { return Vector2<int>(m_x, m_y); }
    Vector2<int> size() const { return Vector2<int>(m_width, m_height); }

    // --- Skin.
    void load_skin(const SkinPath& path);
    void resolve_skin(const SkinPath& parent_path);
    const SkinPath& skin_path() const { return m_skin_path; }

    // --- Data, sprite, colour.
    void set_data(const std::string& key, const std::string& value);
    void on_data_changed();
    void set_sprite(SharedPtr<Sprite> sprite);
    const SharedPtr<Sprite>& sprite() const { return m_sprite; }
    void set_color(const Color& color) { m_color = color; }
    const Color& color() const { return m_color; }

    // --- Cursor.
    const UICursor& cursor() const { return m_cursor; }
    // The hardware part, then the software part.
    void set_cursor(const UICursor& cursor);
    // Nothing when it names the cursor resource already held.
    void set_hardware_cursor_handle(const ResHandle<Cursor>& handle);
    void set_software_cursor(SharedPtr<Sprite> sprite);
    void reset_cursor();
    // Without telling the UI.
    void clear_hardware_cursor();
    // The control's own part when set, else the nearest ancestor's that is.
    ResHandle<Cursor> effective_hardware_cursor() const;
    SharedPtr<Sprite> effective_software_cursor() const;

    // --- Requests to the UI; without one they do nothing.
    void set_focus();
    void drop_focus();
    bool is_focused() const;
    bool is_pointed() const;
    // Mode 0 confines pointing to this subtree, 1 sends all pointer input here.
    void capture_mouse(int mode);
    void release_mouse();
    bool has_mouse_capture() const;
    // Mode 1 asks for text input.
    void add_key_listener(int mode);
    void remove_key_listener();
    void request_text_input();
    // The callback gets the elapsed time and answers false to end. Without
    // a UI these are reported.
    void create_timer(int period_ms, std::function<bool(int)> callback);
    void kill_timers();
    // Local coordinates; (0, 0) without a UI.
    Vector2<int> pointer_position() const;
    void set_pointer_position(const Vector2<int>& local);
    // True without a UI.
    bool is_key_up(Key key) const;

    // --- Animations on the UI's timers, each writing its value on every
    // pass until its time is up.
    // Fades the tint with a quarter sine; nothing at all on a detached
    // control. With wait, the main loop runs for ms before the call returns.
    void animate_color(const Color& from, const Color& to, int ms, bool wait);
    // Slides the position; the start is set even without a UI, whose timer
    // request is then refused.
    void animate_position(const Vector2<int>& from, const Vector2<int>& to, int ms);

    // --- Debugging: the tree as text, one control a line.
    void dump(TStream& stream) const;

    // --- Virtual operations.
    void read_skin(const SkinPath& path) override;
    // Live: notified of its attach under a live tree and not detached since.
    virtual bool is_attached() const;
    virtual RectI local_rect() const;
    virtual void screen_to_local(Vector2<int>& point) const;
    virtual void local_to_screen(Vector2<int>& point) const;
    virtual void draw(Artist& artist);
    // Drawn after the children.
    virtual void draw_over(Artist& artist);
    // The point in the parent's coordinates.
    virtual Control* hit_test(const Vector2<int>& point);
    virtual void view_flags(Sprite* sprite, unsigned& mask, unsigned& flags) const;
    virtual bool get_data(const std::string& key, std::string& value) const;
    virtual bool shown_by_flags(unsigned flags) const;
    virtual bool enabled_by_flags(unsigned flags) const;
    // The order of this control's children.
    virtual bool z_less(const Control* a, const Control* b) const;
    virtual void on_point();
    virtual void on_unpoint();
    virtual void on_mouse_move(const Vector2<int>& local);
    virtual void on_mouse_wheel(int delta);
    virtual bool gesture_begin(int kind);
    virtual void gesture_end(int kind);
    virtual void gesture_drag(const Vector2<int>& delta);
    virtual void gesture_pinch(const Vector2<int>& centre, const Vector2<int>& shift, float scale, float angle);
    virtual bool on_key(Key key, KeyState state);
    virtual bool on_char(unsigned char ch);
    virtual void on_click();
    virtual void on_focus();
    virtual void on_unfocus();
    virtual void on_flags_changed(unsigned old_flags, unsigned new_flags);
    virtual void on_shown_changed(bool shown);
    virtual void on_enabled_changed(bool enabled);
    virtual void on_drop(SharedPtr<Control>& dropped);
    virtual void refresh_sprite();
    virtual void on_attach();
    // After the children were attached.
    virtual void on_attached();
    virtual void on_detach();
    virtual void on_move();
    virtual void on_resize();
    virtual void load();

    // --- Settings, applied by `layout`.
    int x = 0;
    int y = 0;
    int z = 0;
    int sx = 32;
    int sy = 32;
    XSnap x_snap = XSnap::left;
    YSnap y_snap = YSnap::top;
    SSnap sx_snap = SSnap::absolute;
    SSnap sy_snap = SSnap::absolute;
    ZSnap z_snap = ZSnap::normal;

protected:
    // The bits this control's flags give its children.
    unsigned flags_for_children(unsigned flags) const;
    // Whether the UI's pointer lies inside the local rectangle.
    bool pointer_inside() const;
    // Detaches the child when this control's list holds it; a control held
    // elsewhere or nowhere is left as it is.
    void drop_child(Control* child);
    // The parent while this control is live; null off the tree, where the
    // layout, the data, the coordinates and the cursor ignore the holder.
    Control* live_parent() const { return m_live ? m_parent : nullptr; }

    std::function<void()> m_right_click;
    // Set while the parent's list holds this control, and through its
    // detach hooks.
    Control* m_parent = nullptr;
    UI* m_ui = nullptr;
    bool m_live = false;
    // In z order; blank entries wait for the last walk over the list to end.
    std::vector<Control*> m_children;
    bool m_tidy = true;
    int m_iterating = 0;
    SkinPath m_skin_path;
    SkinPath m_given_path;
    int m_x = 0;
    int m_y = 0;
    int m_width = 32;
    int m_height = 32;
    unsigned m_flags = 0;
    UICursor m_cursor;
    bool m_pressed = false;
    Color m_color{1, 1, 1, 1};
    SharedPtr<Sprite> m_sprite;
    std::map<std::string, std::string> m_data;

private:
    static std::atomic<int> s_alive;
    LiveCount m_alive_count{s_alive};

    friend void draw_tree(Control* control, Artist& artist);
    class Walk;
    // Calls `function` with each control of the list, bottom to top or top
    // to bottom, until it answers true; by index, so that children attached
    // meanwhile are met too. Answers whether it was stopped.
    template <class F>
    bool each_child(F function, bool top_down = false);
    // Drops the blanks and sorts, once no walk is under way.
    void tidy();
    // Lets the parent sort this control into place.
    void resort();
    int index_in_parent() const;
    void notify_attach(Control* parent);
    void notify_detach();
};

// Draws the control and its subtree in the control's parent's space.
void draw_tree(Control* control, Artist& artist);

// Keeps the control unit's skin macros in programs that link the library as
// a plain archive.
void control_types_anchor();

} // namespace vek
