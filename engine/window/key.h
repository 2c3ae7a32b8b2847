// The key codes that travel in window messages and signals, their
// translation to and from the Mac keyboard's codes, and the test whether a
// key is held.
#pragma once

namespace vek {

// Windows virtual-key numbers, for keyboard keys and mouse buttons alike.
// Only these have names; every other value passes as a plain number.
enum Key : int {
    key_none = 0,
    key_mouse_left = 1,
    key_mouse_right = 2,
    key_mouse_middle = 4,
    key_backspace = 8,
    key_enter = 13,
    key_escape = 27,
    key_space = 32,
    key_end = 35,
    key_home = 36,
    key_arrow_left = 37,
    key_arrow_up = 38,
    key_arrow_right = 39,
    key_arrow_down = 40,
    key_insert = 45,
    key_delete = 46,
    key_0 = 48, key_1, key_2, key_3, key_4, key_5, key_6, key_7, key_8, key_9,
    key_a = 65, key_b, key_c, key_d, key_e, key_f, key_g, key_h, key_i, key_j, key_k, key_l,
    key_m, key_n, key_o, key_p, key_q, key_r, key_s, key_t, key_u, key_v, key_w, key_x, key_y,
    key_z,
    key_f2 = 113,
    key_f3 = 114,
    key_f6 = 117, key_f7, key_f8, key_f9, key_f10, key_f11, key_f12,
};

// Alt in the Windows numbering; the Mac table gives it the Command key.
constexpr Key key_alt = static_cast<Key>(18);
// Either Shift key.
constexpr Key key_shift = static_cast<Key>(16);
// Either Control key.
constexpr Key key_control = static_cast<Key>(17);

enum KeyState : int { state_down = 0, state_up = 1, state_double_click = 2 };

enum WindowCommand : int { command_close = 1, command_toggle_fullscreen = 2 };

// Whether the key is held now: the key's Mac code, then that key in the
// keyboard state. A key without a Mac code tests the Mac code 0. The mouse
// buttons read the mouse's state, key_shift either Shift key and key_control
// either Control key.
bool key_is_down(Key key);

namespace api {

// Plain table lookups; 0 where the tables have nothing, also for values
// outside them.
unsigned short key_to_mac(Key key);
Key mac_to_key(int code);

// The Mac code of an SDL scancode; -1 for a scancode without one.
int scancode_to_mac(int scancode);

// Stands in for the keyboard while it exists: key_is_down reads the given
// SDL scancodes as held and no others. Instances nest; the newest one is in
// force.
class ManualKeyboard {
public:
    ManualKeyboard();
    ~ManualKeyboard();
    ManualKeyboard(const ManualKeyboard&) = delete;
    ManualKeyboard& operator=(const ManualKeyboard&) = delete;

    void press(int scancode, bool down = true);
    bool is_pressed(int scancode) const;
    // The mouse's buttons too, by SDL's button numbers.
    void press_button(int button, bool down = true);
    bool is_button_pressed(int button) const;

private:
    ManualKeyboard* m_previous;
    unsigned char m_state[512] = {};
    unsigned m_buttons = 0;
};

} // namespace api

} // namespace vek
