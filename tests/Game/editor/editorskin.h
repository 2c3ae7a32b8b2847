// The level editor's skin nodes as the tests need them: the frame with its
// menu tree (commands, rooms, brushes, item and decor palettes), the rooms'
// popup menu, the property dialog, and the editor's two talks.
#pragma once

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include <string>

namespace vek {
namespace testing {

// A plain option sprite of the menus.
inline std::string editor_option(const char* id, const std::string& rest = std::string())
{
    // Builds one option node as text: the id, the option tag, a 40 x 20 sprite, then whatever rest
    // holds (a submenu, as a rule) inside the same braces, ending in a newline so that options can
    // be joined one after another.
    return std::string(id) + " <option> : menu_option { sprite \"class vek::Sprite\" : screentest.node { size \"(40, 20)\" } " +
           rest + " }\n";
}

// Wraps the options in a vertical, auto-sized menu named "1"; empty options give an empty menu,
// which is how the palette options are made.
inline std::string editor_submenu(const std::string& options)
{
    return "submenu \"1\" : menu { style vertical auto_size true\n" + options + "}";
}

// A caption sprite under a menu's "option" node.
inline std::string caption_option()
{
    // The same caption option shape serves the rooms submenu and the rooms' popup menu, each a 100
    // x 20 sprite with a TextSprite child named caption.
    return "option { sprite \"class vek::Sprite\" : screentest.node { size \"(100, 20)\"\n"
           "  caption <child> \"class vek::TextSprite\" : screentest.text { } } }\n";
}

inline void add_editor_skin(Skin& skin)
{
    // Each of these nodes is removed first if present, so that it is built only from the text
    // below, whatever the skin held before.
    for (const char* node : {"frames.editor_frame", "dialogs.properties", "sui.popup_menu", "talks.editor_invalid_mode",
                             "talks.srv_endtest"})
        if (skin_has_node(SkinPath(node), false))
            skin.remove_node(SkinPath(node));
    // The File submenu's commands, in the order the menu shows them.
    const std::string commands = editor_option("save") + editor_option("properties") + editor_option("test") +
                                 editor_option("exit") + editor_option("center");
    // One empty submenu text, reused for every palette option below.
    const std::string palette = editor_submenu("");
    // Plates, chains, prizes, tokens, pieces and scenery each carry an empty submenu, while
    // crates, roads, gloom and cleans are bare options; the groups tokens and scenery match the
    // editor_group values the fixture gives its items.
    skin.add_text(
        SkinPath("frames"),
        "editor_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative music \"\"\n"
        "  info \"class vek::TextSprite\" : screentest.text { }\n"
        "  prize \"class vek::TextSprite\" : screentest.text { }\n"
        "  interface_spr \"\"\n"
        "  menu : menu { sx 1024 sy 20 auto_size true\n" +
            editor_option("file", editor_submenu(commands)) +
            editor_option("rooms", editor_submenu(caption_option())) +
            editor_option("brushes", editor_submenu(editor_option("plates", palette) + editor_option("chains", palette) +
                                                    editor_option("crates") + editor_option("roads") +
                                                    editor_option("gloom") + editor_option("cleans"))) +
            editor_option("items", editor_submenu(editor_option("prizes", palette) + editor_option("tokens", palette) +
                                                  editor_option("pieces", palette))) +
            editor_option("decors", editor_submenu(editor_option("scenery", palette))) + "} }");
    // The popup menu needs a sui parent, so an empty one goes under the root when the skin lacks
    // it.
    if (!skin_has_node(SkinPath("sui"), false))
        skin.add_text(SkinPath(), "sui { }");
    // The popup gets the same caption option as the rooms submenu.
    skin.add_text(SkinPath("sui"), "popup_menu : menu { style vertical auto_size true\n" + caption_option() + "}");
    // An exclusive dialog with two edit boxes, time and tokens, a rules list whose items show the
    // rule text, and ok and cancel buttons.
    skin.add_text(SkinPath("dialogs"),
                  "properties : dialog { sx 400 sy 300 exclusive true\n"
                  "  time : edit_box { x 10 y 10 sx 200 sy 20 caption : edit_box.caption { font \"\" } }\n"
                  "  rules : list_box { x 10 y 40 sx 200 sy 90\n"
                  "    item \"class vek::TextSprite\" : screentest.text { size \"(200, 30)\" text \"{&rule}\" } }\n"
                  "  tokens : edit_box { x 10 y 140 sx 200 sy 20 caption : edit_box.caption { font \"\" } }\n"
                  "  ok : button { x 10 y 200 sx 60 sy 30 } cancel : button { x 100 y 200 sx 60 sy 30 } }");
    // Each talk has one phrase whose text is the talk's own id, and once is false, so the same
    // talk can show again; one test counts nine editor_invalid_mode talks.
    skin.add_text(SkinPath("talks"),
                  "editor_invalid_mode { once false sound \"\" complete false\n"
                  "  p0 <phrase> : phrase_base { text \"editor_invalid_mode\" } }\n"
                  "srv_endtest { once false sound \"\" complete false\n"
                  "  p0 <phrase> : phrase_base { text \"srv_endtest\" } }");
}

} // namespace testing
} // namespace vek
