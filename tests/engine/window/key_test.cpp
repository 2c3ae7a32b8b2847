/*
 * Checks the tables that turn Mac key codes (0 to 127) into Key values and back, the map from SDL
 * scancodes to Mac codes, key_is_down and the names of the Key enum. key_is_down finds a key's Mac
 * code, then reads the keyboard through whichever api::ManualKeyboard was made last, so each case
 * builds one to say which keys and buttons are held. Keys 1, 2 and 4 read the mouse buttons, and
 * keys 16 and 17 read either shift or either control, rather than the table.
 */
#include "window/key.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace vek {
namespace {

TEST(KeyTables, TranslateBothWaysWithNothingForUnpairedCodes)
{
    struct Case {
        int mac;
        int key;
    };
    // Codes below 0, at 128 or above, or without a pair give key_none, which is 0. Mac code 0 is
    // paired, with A.
    const Case cases[] = {
        {51, 8},    // backspace
        {117, 46},  // forward delete is delete
        {55, 18},   // Command is alt
        {3, 70},    // F
        {0, 65},    // A holds the code 0
        {36, 13},   // return is enter
        {57, 144},  // caps lock is num lock
        {10, 0},    // no pair
        {127, 0},   // no pair, last entry
        {128, 0},   // past the table
        {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api::mac_to_key(c.mac), c.key) << "mac code " << c.mac;
}

TEST(KeyTables, KeysWithoutAPairGiveTheMacCodeZero)
{
    struct Case {
        int key;
        int mac;
    };
    const Case cases[] = {
        {70, 3}, {18, 55}, {46, 117}, {222, 39}, {65, 0}, {19, 0}, {115, 118}, {255, 0}, {256, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api::key_to_mac(static_cast<Key>(c.key)), c.mac) << "key " << c.key;
}

TEST(KeyTables, EveryPairedMacCodeComesBackToItsKey)
{
    std::set<int> keys;
    // Each of the 128 codes with a pair must name a key that no other code names, and that key
    // must lead back to the same code.
    for (int code = 0; code < 128; ++code) {
        const Key key = api::mac_to_key(code);
        if (key == key_none)
            continue;
        EXPECT_TRUE(keys.insert(key).second) << "key " << key << " given twice";
        EXPECT_EQ(api::key_to_mac(key), code) << "key " << key;
    }
    // 97 of the 128 codes have a pair, each with its own key.
    EXPECT_EQ(keys.size() , 97u);
}

TEST(KeyTables, ScancodesReachTheKeysAtTheirPlace)
{
    struct Case {
        int scancode;
        int key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_F, 70},         {SDL_SCANCODE_LALT, 18},       {SDL_SCANCODE_RALT, 18},
        {SDL_SCANCODE_BACKSPACE, 8},  {SDL_SCANCODE_DELETE, 46},     {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_0, 96},      {SDL_SCANCODE_F4, 115},        {SDL_SCANCODE_LGUI, 91},
        {SDL_SCANCODE_APOSTROPHE, 222}, {SDL_SCANCODE_KP_ENTER, 0},  {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        // scancode_to_mac gives -1 for a scancode with no Mac code; the test turns that into
        // key_none itself. So both alt keys reach 18, while keypad enter and unknown reach 0.
        const int mac = api::scancode_to_mac(c.scancode);
        EXPECT_EQ(mac < 0 ? key_none : api::mac_to_key(mac), c.key) << "scancode " << c.scancode;
    }
    EXPECT_EQ(api::scancode_to_mac(-1), -1);
    EXPECT_EQ(api::scancode_to_mac(SDL_NUM_SCANCODES), -1);
}

TEST(KeyIsDown, ReadsTheKeyboardAtTheMacKeysPlace)
{
    struct Case {
        const char* what;
        int key;
        int pressed;
        bool down;
    };
    // A key with no Mac code, such as 19, or one past the table, such as 300, is looked up at code
    // 0, so it reads as down whenever A is held.
    const Case cases[] = {
        {"F held", 70, SDL_SCANCODE_F, true},
        {"other key held", 70, SDL_SCANCODE_G, false},
        {"left alt", 18, SDL_SCANCODE_LALT, true},
        {"right alt", 18, SDL_SCANCODE_RALT, true},
        {"control is not alt", 18, SDL_SCANCODE_LCTRL, false},
        {"unpaired key reads code 0, the A", 19, SDL_SCANCODE_A, true},
        {"unpaired key with A up", 19, SDL_SCANCODE_B, false},
        {"key past the table", 300, SDL_SCANCODE_A, true},
        {"nothing held", 70, SDL_SCANCODE_UNKNOWN, false},
    };
    for (const Case& c : cases) {
        // A fresh keyboard for each case, so nothing pressed in one case stays held in the next.
        api::ManualKeyboard keyboard;
        if (c.pressed != SDL_SCANCODE_UNKNOWN)
            keyboard.press(c.pressed);
        EXPECT_EQ(key_is_down(static_cast<Key>(c.key)), c.down) << c.what;
    }
}

TEST(KeyIsDown, MouseButtonsReadTheMouseSixteenEitherShiftAndSeventeenEitherControl)
{
    struct Case {
        const char* what;
        int key;
        int scancode;
        int button;
        bool down;
    };
    // Mouse keys never fall back to code 0, so holding A does not make the left button down.
    // Control and shift ignore the mouse.
    const Case cases[] = {
        {"left button", 1, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, true},
        {"left, right held", 1, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, false},
        {"right button", 2, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, true},
        {"middle button", 4, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_MIDDLE, true},
        {"middle, left held", 4, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, false},
        // Not the keyboard's A, which the Mac code 0 would be.
        {"left button, A held", 1, SDL_SCANCODE_A, 0, false},
        {"left control", 17, SDL_SCANCODE_LCTRL, 0, true},
        {"right control", 17, SDL_SCANCODE_RCTRL, 0, true},
        {"control, A held", 17, SDL_SCANCODE_A, 0, false},
        {"control, left button", 17, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, false},
        {"left shift", 16, SDL_SCANCODE_LSHIFT, 0, true},
        {"right shift", 16, SDL_SCANCODE_RSHIFT, 0, true},
        {"shift, A held", 16, SDL_SCANCODE_A, 0, false},
    };
    for (const Case& c : cases) {
        api::ManualKeyboard keyboard;
        if (c.scancode != SDL_SCANCODE_UNKNOWN)
            keyboard.press(c.scancode);
        if (c.button)
            keyboard.press_button(c.button);
        EXPECT_EQ(key_is_down(static_cast<Key>(c.key)), c.down) << c.what;
    }
    api::ManualKeyboard keyboard;
    keyboard.press_button(SDL_BUTTON_LEFT);
    // Passing false lets the button go again.
    keyboard.press_button(SDL_BUTTON_LEFT, false);
    EXPECT_FALSE(key_is_down(key_mouse_left));
}

TEST(KeyIsDown, TheNewestManualKeyboardIsInForce)
{
    api::ManualKeyboard outer;
    outer.press(SDL_SCANCODE_F);
    {
        api::ManualKeyboard inner;
        // An empty inner keyboard hides the F held on the outer one.
        EXPECT_FALSE(key_is_down(key_f));
    }
    // Once the inner keyboard is gone, the outer one is in force again.
    EXPECT_TRUE(key_is_down(key_f));
    outer.press(SDL_SCANCODE_F, false);
    EXPECT_FALSE(key_is_down(key_f));
}

TEST(KeyNames, NamedKeysReadAndUnnamedOnesFail)
{
    const rtti::EnumBase* desc = TypeRegistry::get_enum(type_of<Key>());
    ASSERT_NE(desc, nullptr);
    struct Case {
        const char* name;
        int value;
    };
    const Case cases[] = {
        {"key_none", 0},   {"key_mouse_left", 1}, {"key_mouse_middle", 4}, {"key_enter", 13},
        {"key_escape", 27}, {"key_space", 32},    {"key_0", 48},           {"key_9", 57},
        {"key_a", 65},     {"key_z", 90},         {"key_f2", 113},         {"key_f3", 114},
        {"key_f6", 117},   {"key_f12", 123},
    };
    for (const Case& c : cases) {
        // Each name must give its value, and the value must give the same name back.
        EXPECT_EQ(desc->value_of(c.name), c.value) << c.name;
        EXPECT_EQ(desc->name_of(c.value), c.name);
    }
    // These keys have no name, so looking them up throws EnumValueInterpretationNotFound.
    for (const char* unnamed : {"key_f1", "key_f4", "key_f5", "key_alt"})
        EXPECT_THROW(desc->value_of(unnamed), errors::EnumValueInterpretationNotFound) << unnamed;
}

} // namespace
} // namespace vek
