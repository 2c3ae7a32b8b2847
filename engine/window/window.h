// The window service: the signals through which input and window events
// reach the program, the client size, and the layout space the game lays
// out and draws in, mapped onto the client area by a sizing rule. The
// platform window derives from it and fills its operations.
#pragma once

#include "mainframe/service.h"
#include "window/key.h"

#include "skin/skinpath.h"

#include "Math/matrix.h"
#include "Math/rect.h"
#include "Math/vector2.h"
#include "base/signal.h"

#include <string>

namespace vek {

class Cursor;

namespace errors {
// The key's path, the document that gave it (or none) and the largest side.
VEK_ERROR(WindowSizeOutOfRange, Window, "window size ({0}, {1}) of '{2}' in {3} is out of range: each side 1 to {4}",
          int, int, SkinPath, std::string, int);
} // namespace errors

class Window : public Service {
public:
    enum UserSizing : int { flexible = 0, fixed = 1, proportional = 2 };

    // The largest side a skin may give: SDL opens no larger window.
    static constexpr int k_max_side = 16384;

    ~Window() override;

    void init() override;

    // Null is the system arrow cursor.
    virtual void set_cursor(Cursor* cursor) = 0;
    // In layout coordinates.
    virtual Vector2<int> pointer_position() = 0;
    virtual void set_pointer_position(const Vector2<int>& position) = 0;
    // While captured, the pointer counts as inside wherever it is.
    virtual void capture_pointer() = 0;
    virtual void release_pointer() = 0;
    virtual void set_text_input(bool on) = 0;
    virtual void show(bool visible) = 0;
    virtual bool is_visible() = 0;
    virtual bool is_active() = 0;
    virtual bool is_pointer_inside() = 0;

    const Vector2<int>& size() const { return m_size; }
    UserSizing user_sizing() const { return m_user_sizing; }
    const Vector2<int>& base_size() const { return m_base_size; }

    // The base size under the fixed and proportional rules, the client
    // size under the flexible one.
    const Vector2<int>& layout_size() const;
    // Rounded half away from zero.
    Vector2<int> layout_to_client(const Vector2<float>& point) const;
    Vector2<float> client_to_layout(const Vector2<int>& point) const;
    const Matrix3& layout_to_client_matrix() const { return m_layout_to_client; }
    const Matrix3& client_to_layout_matrix() const { return m_client_to_layout; }
    // The client pixels the layout space covers.
    Rect<int> layout_viewport() const;

    // Equal values do nothing; others go through the mode change.
    void set_base_size(const Vector2<int>& size);
    void set_user_sizing(UserSizing sizing);

    Signal<void(WindowCommand)> m_on_command;
    Signal<void(Key, KeyState)> m_on_key;
    Signal<void(unsigned char)> m_on_char;
    Signal<void(int)> m_on_scroll;
    Signal<void()> m_on_pointer_enter;
    Signal<void()> m_on_pointer_leave;
    Signal<void(Vector2<float>)> m_on_pointer_move;
    Signal<void(int, Vector2<float>)> m_on_pointer_down;
    Signal<void(int, Vector2<float>)> m_on_pointer_up;
    Signal<void(int)> m_on_pointer_cancel;
    Signal<void()> m_on_layout_changed;
    // The window system shows the window anew and lost what it showed.
    Signal<void()> m_on_exposed;
    Signal<void()> m_on_close;
    Signal<void(bool)> m_on_active;

protected:
    // The base size is the size unless the rule is flexible.
    Window(const Vector2<int>& size, UserSizing sizing);
    // The keys "size" and "user_sizing" under the node; a missing or bad
    // value is the skin readers' error, a side out of range
    // WindowSizeOutOfRange (handled, the side is taken into the range).
    explicit Window(const SkinPath& node);

    // Fixes the client size for the coming mode.
    virtual void fit_mode() {}
    // Puts the native window into the mode.
    virtual void apply_mode() {}
    // Remembers where the windowed window stands before a change.
    virtual void save_windowed_position() {}
    virtual void after_mode_change() {}

    // fit_mode, apply_mode, after_mode_change, then m_on_layout_changed.
    void mode_changed();
    void update_transform();

private:
    // The base size is the size unless the rule is flexible.
    void fix_base_size();
    // The size read from the skin key, refused out of range.
    void check_size(const SkinPath& key);

protected:

    Vector2<int> m_size;
    UserSizing m_user_sizing = flexible;
    Vector2<int> m_base_size;
    Matrix3 m_client_to_layout;
    Matrix3 m_layout_to_client;
};

// Each coordinate rounded half away from zero.
Vector2<int> round_half_away(const Vector2<float>& point);

// Unregisters the service from the Mainframe, which shuts it down.
void shutdown_window_service(Window* window);

} // namespace vek
