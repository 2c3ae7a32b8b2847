/*
 * Builds three lookup tables from the constant pairs: Windows-style key to Mac code, Mac code back
 * to key, and SDL scancode to Mac code. key_is_down goes from a Key to its Mac code and then
 * checks every scancode with that Mac code. It reads SDL's keyboard and mouse state or, while a
 * ManualKeyboard exists, that object's state instead. A static initialiser names the Key values
 * for the type description and builds the tables if they are not built yet.
 */
#include "window/key.h"

#include "base/typedesc.h"
#include "skin/skin.h"

#include <SDL.h>

#include <string>

namespace vek {

namespace {

struct KeyPair {
    int key;
    int mac;
};

// Each Key and each Mac code occurs once.
constexpr KeyPair k_key_pairs[] = {
    // Letters A to Z.
    {65, 0}, {66, 11}, {67, 8}, {68, 2}, {69, 14}, {70, 3}, {71, 5}, {72, 4}, {73, 34}, {74, 38},
    {75, 40}, {76, 37}, {77, 46}, {78, 45}, {79, 31}, {80, 35}, {81, 12}, {82, 15}, {83, 1},
    {84, 17}, {85, 32}, {86, 9}, {87, 13}, {88, 7}, {89, 16}, {90, 6},
    // Digits 0 to 9.
    {48, 29}, {49, 18}, {50, 19}, {51, 20}, {52, 21}, {53, 23}, {54, 22}, {55, 26}, {56, 28},
    {57, 25},
    // Numeric pad 0 to 9, multiply, add, subtract, divide.
    {96, 82}, {97, 83}, {98, 84}, {99, 85}, {100, 86}, {101, 87}, {102, 88}, {103, 89},
    {104, 91}, {105, 92}, {106, 67}, {107, 69}, {109, 78}, {111, 75},
    // F1 to F12.
    {112, 122}, {113, 120}, {114, 99}, {115, 118}, {116, 96}, {117, 97}, {118, 98}, {119, 100},
    {120, 101}, {121, 109}, {122, 103}, {123, 111},
    // Left, up, right, down; page up, page down, end, home.
    {37, 123}, {38, 126}, {39, 124}, {40, 125}, {33, 116}, {34, 121}, {35, 119}, {36, 115},
    // Print screen (F13), insert (help), delete (forward delete).
    {44, 105}, {45, 114}, {46, 117},
    // Backspace, tab, enter, escape, space.
    {8, 51}, {9, 48}, {13, 36}, {27, 53}, {32, 49},
    // Shifts, controls, alt (Command), Windows keys (Options).
    {160, 56}, {161, 60}, {162, 59}, {163, 62}, {18, 55}, {91, 58}, {92, 61},
    // Num lock (caps lock), scroll lock (F14).
    {144, 57}, {145, 107},
    // Semicolon, comma, minus, period, slash, grave; brackets, backslash, quote.
    {186, 41}, {188, 43}, {189, 27}, {190, 47}, {191, 44}, {192, 50}, {219, 33}, {220, 42},
    {221, 30}, {222, 39},
};
static_assert(sizeof(k_key_pairs) / sizeof(k_key_pairs[0]) == 97, "the key table has 97 pairs");

// SDL scancodes (the physical keys of a US layout) to the Mac code of the
// key at the same place. Both Alt keys stand for Command, so the
// full-screen chord takes either.
constexpr KeyPair k_scancode_pairs[] = {
    {SDL_SCANCODE_A, 0}, {SDL_SCANCODE_B, 11}, {SDL_SCANCODE_C, 8}, {SDL_SCANCODE_D, 2},
    {SDL_SCANCODE_E, 14}, {SDL_SCANCODE_F, 3}, {SDL_SCANCODE_G, 5}, {SDL_SCANCODE_H, 4},
    {SDL_SCANCODE_I, 34}, {SDL_SCANCODE_J, 38}, {SDL_SCANCODE_K, 40}, {SDL_SCANCODE_L, 37},
    {SDL_SCANCODE_M, 46}, {SDL_SCANCODE_N, 45}, {SDL_SCANCODE_O, 31}, {SDL_SCANCODE_P, 35},
    {SDL_SCANCODE_Q, 12}, {SDL_SCANCODE_R, 15}, {SDL_SCANCODE_S, 1}, {SDL_SCANCODE_T, 17},
    {SDL_SCANCODE_U, 32}, {SDL_SCANCODE_V, 9}, {SDL_SCANCODE_W, 13}, {SDL_SCANCODE_X, 7},
    {SDL_SCANCODE_Y, 16}, {SDL_SCANCODE_Z, 6},
    {SDL_SCANCODE_0, 29}, {SDL_SCANCODE_1, 18}, {SDL_SCANCODE_2, 19}, {SDL_SCANCODE_3, 20},
    {SDL_SCANCODE_4, 21}, {SDL_SCANCODE_5, 23}, {SDL_SCANCODE_6, 22}, {SDL_SCANCODE_7, 26},
    {SDL_SCANCODE_8, 28}, {SDL_SCANCODE_9, 25},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_1, 83}, {SDL_SCANCODE_KP_2, 84},
    {SDL_SCANCODE_KP_3, 85}, {SDL_SCANCODE_KP_4, 86}, {SDL_SCANCODE_KP_5, 87},
    {SDL_SCANCODE_KP_6, 88}, {SDL_SCANCODE_KP_7, 89}, {SDL_SCANCODE_KP_8, 91},
    {SDL_SCANCODE_KP_9, 92}, {SDL_SCANCODE_KP_MULTIPLY, 67}, {SDL_SCANCODE_KP_PLUS, 69},
    {SDL_SCANCODE_KP_MINUS, 78}, {SDL_SCANCODE_KP_DIVIDE, 75}, {SDL_SCANCODE_KP_ENTER, 76},
    {SDL_SCANCODE_KP_PERIOD, 65}, {SDL_SCANCODE_KP_EQUALS, 81}, {SDL_SCANCODE_NUMLOCKCLEAR, 71},
    {SDL_SCANCODE_F1, 122}, {SDL_SCANCODE_F2, 120}, {SDL_SCANCODE_F3, 99},
    {SDL_SCANCODE_F4, 118}, {SDL_SCANCODE_F5, 96}, {SDL_SCANCODE_F6, 97}, {SDL_SCANCODE_F7, 98},
    {SDL_SCANCODE_F8, 100}, {SDL_SCANCODE_F9, 101}, {SDL_SCANCODE_F10, 109},
    {SDL_SCANCODE_F11, 103}, {SDL_SCANCODE_F12, 111}, {SDL_SCANCODE_F13, 105},
    {SDL_SCANCODE_F14, 107}, {SDL_SCANCODE_F15, 113},
    {SDL_SCANCODE_LEFT, 123}, {SDL_SCANCODE_UP, 126}, {SDL_SCANCODE_RIGHT, 124},
    {SDL_SCANCODE_DOWN, 125}, {SDL_SCANCODE_PAGEUP, 116}, {SDL_SCANCODE_PAGEDOWN, 121},
    {SDL_SCANCODE_END, 119}, {SDL_SCANCODE_HOME, 115},
    {SDL_SCANCODE_PRINTSCREEN, 105}, {SDL_SCANCODE_INSERT, 114}, {SDL_SCANCODE_DELETE, 117},
    {SDL_SCANCODE_SCROLLLOCK, 107},
    {SDL_SCANCODE_BACKSPACE, 51}, {SDL_SCANCODE_TAB, 48}, {SDL_SCANCODE_RETURN, 36},
    {SDL_SCANCODE_ESCAPE, 53}, {SDL_SCANCODE_SPACE, 49}, {SDL_SCANCODE_CAPSLOCK, 57},
    {SDL_SCANCODE_LSHIFT, 56}, {SDL_SCANCODE_RSHIFT, 60}, {SDL_SCANCODE_LCTRL, 59},
    {SDL_SCANCODE_RCTRL, 62}, {SDL_SCANCODE_LALT, 55}, {SDL_SCANCODE_RALT, 55},
    {SDL_SCANCODE_LGUI, 58}, {SDL_SCANCODE_RGUI, 61},
    {SDL_SCANCODE_SEMICOLON, 41}, {SDL_SCANCODE_COMMA, 43}, {SDL_SCANCODE_MINUS, 27},
    {SDL_SCANCODE_PERIOD, 47}, {SDL_SCANCODE_SLASH, 44}, {SDL_SCANCODE_GRAVE, 50},
    {SDL_SCANCODE_LEFTBRACKET, 33}, {SDL_SCANCODE_BACKSLASH, 42},
    {SDL_SCANCODE_RIGHTBRACKET, 30}, {SDL_SCANCODE_APOSTROPHE, 39}, {SDL_SCANCODE_EQUALS, 24},
};

// The arrays are sized to the ranges the lookups check: keys below 256, Mac codes below 128, and
// every SDL scancode. Unlisted slots hold 0 in the first two and -1 in the scancode table; signed
// char holds -1 alongside Mac codes up to 127.
struct KeyTables {
    unsigned short key_to_mac[256] = {};
    int mac_to_key[128] = {};
    signed char scancode_to_mac[SDL_NUM_SCANCODES];

    KeyTables()
    {
        for (const KeyPair& pair : k_key_pairs) {
            key_to_mac[pair.key] = static_cast<unsigned short>(pair.mac);
            mac_to_key[pair.mac] = pair.key;
        }
        // Filled before the pairs, so listed scancodes overwrite the -1. Several scancodes may map
        // to one Mac code, as both Alt keys do.
        for (signed char& code : scancode_to_mac)
            code = -1;
        for (const KeyPair& pair : k_scancode_pairs)
            scancode_to_mac[pair.key] = static_cast<signed char>(pair.mac);
    }
};

// Built on first use, so that other units' static initialisers may read it.
const KeyTables& tables()
{
    static const KeyTables s_tables;
    return s_tables;
}

// The newest ManualKeyboard, set by its constructor; null means the real devices are read.
api::ManualKeyboard* g_manual_keyboard = nullptr;

bool is_scancode_down(int scancode)
{
    // While one exists, SDL's state is not consulted at all.
    if (g_manual_keyboard)
        return g_manual_keyboard->is_pressed(scancode);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // The count bounds the array SDL returns; scancodes past it read as up.
    return state && scancode < count && state[scancode] != 0;
}

bool is_button_down(int button)
{
    if (g_manual_keyboard)
        return g_manual_keyboard->is_button_pressed(button);
    // SDL_BUTTON turns a button number into its bit in the state mask SDL returns.
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(button)) != 0;
}

// Registers names for the reflected Key enum; values not named here stay nameless. In the last
// loop, i 7 gives key_f6 + 1, named "key_f7". Calling tables() builds them during this unit's
// static initialisation.
struct KeyTypes {
    KeyTypes()
    {
        rtti::EnumBase* desc = rtti::EnumDesc<Key>::instance();
        desc->set(key_none, "key_none");
        desc->set(key_mouse_left, "key_mouse_left");
        desc->set(key_mouse_right, "key_mouse_right");
        desc->set(key_mouse_middle, "key_mouse_middle");
        desc->set(key_enter, "key_enter");
        desc->set(key_escape, "key_escape");
        desc->set(key_space, "key_space");
        for (int i = 0; i <= 9; ++i)
            desc->set(key_0 + i, ("key_" + std::to_string(i)).c_str());
        for (char c = 'a'; c <= 'z'; ++c)
            desc->set(key_a + (c - 'a'), (std::string("key_") + c).c_str());
        desc->set(key_f2, "key_f2");
        desc->set(key_f3, "key_f3");
        for (int i = 6; i <= 12; ++i)
            desc->set(key_f6 + (i - 6), ("key_f" + std::to_string(i)).c_str());
        tables();
    }
};

const KeyTypes s_key_types;

// The window's settings come from this document, attached when the skin
// service starts.
const register_skin_init s_window_document(SkinInitSlot::window, skin_attach_deferred("window/window.sdt"));

} // namespace

namespace api {

unsigned short key_to_mac(Key key)
{
    const int index = static_cast<int>(key);
    // A key of 300, or a negative one, gives 0 without touching the table.
    return index >= 0 && index < 256 ? tables().key_to_mac[index] : 0;
}

Key mac_to_key(int code)
{
    // Codes beyond 127, or negative ones, give key_none.
    return code >= 0 && code < 128 ? static_cast<Key>(tables().mac_to_key[code]) : key_none;
}

int scancode_to_mac(int scancode)
{
    // Both out-of-range and unlisted scancodes give -1.
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? tables().scancode_to_mac[scancode] : -1;
}

// Pushes this instance; m_previous is the one it hides. Instances must end in reverse order of
// creation, since each destructor restores its saved pointer as it stands.
ManualKeyboard::ManualKeyboard() : m_previous(g_manual_keyboard)
{
    g_manual_keyboard = this;
}

ManualKeyboard::~ManualKeyboard()
{
    g_manual_keyboard = m_previous;
}

void ManualKeyboard::press(int scancode, bool down)
{
    // Scancodes outside the 512-byte state are ignored, and is_pressed reads them as up.
    if (scancode >= 0 && scancode < static_cast<int>(sizeof(m_state)))
        m_state[scancode] = down ? 1 : 0;
}

bool ManualKeyboard::is_pressed(int scancode) const
{
    return scancode >= 0 && scancode < static_cast<int>(sizeof(m_state)) && m_state[scancode] != 0;
}

void ManualKeyboard::press_button(int button, bool down)
{
    // Buttons 1 to 32 use bits 0 to 31; button 3, for example, is 1u << 2, value 4. Other numbers
    // are ignored.
    if (button < 1 || button > 32)
        return;
    const unsigned bit = 1u << (button - 1);
    m_buttons = down ? (m_buttons | bit) : (m_buttons & ~bit);
}

bool ManualKeyboard::is_button_pressed(int button) const
{
    return button >= 1 && button <= 32 && (m_buttons & (1u << (button - 1))) != 0;
}

} // namespace api

bool key_is_down(Key key)
{
    // The mouse keys and the two modifier keys are tested directly, because the key table lists no
    // Mac code for any of them.
    switch (static_cast<int>(key)) {
    case key_mouse_left:
        return is_button_down(SDL_BUTTON_LEFT);
    case key_mouse_right:
        return is_button_down(SDL_BUTTON_RIGHT);
    case key_mouse_middle:
        return is_button_down(SDL_BUTTON_MIDDLE);
    case key_control:
        return is_scancode_down(SDL_SCANCODE_LCTRL) || is_scancode_down(SDL_SCANCODE_RCTRL);
    case key_shift:
        return is_scancode_down(SDL_SCANCODE_LSHIFT) || is_scancode_down(SDL_SCANCODE_RSHIFT);
    default:
        break;
    }
    // Every physical key at the Mac key's place counts.
    const int mac = api::key_to_mac(key);
    // Scans all scancodes, so any held key that maps to the Mac code answers true: key_alt is down
    // with either Alt key.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (tables().scancode_to_mac[scancode] == mac && is_scancode_down(scancode))
            return true;
    return false;
}

} // namespace vek
