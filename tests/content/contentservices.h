// The services the shipped content is read with, as the game starts them:
// the resource and skin services on the shipped folder, the dictionary
// installed; and the skin documents the screens are built from.
#pragma once

#include "skin/dictionary.h"
#include "skin/skin.h"
#include "skin/skindocument.h"

#include "res/res.h"
#include "res/reshandle.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace vek {

// `folder` gets the working folder to come back to.
inline void start_content_services(std::string& folder)
{
    char here[4096];
    folder = ::getcwd(here, sizeof(here)) ? here : "";
    ASSERT_EQ(::chdir(QUORVALE_RESOURCES), 0);
    global_config().set("platform", "mac");
    global_config().set("device", "desktop");
    Mainframe::create();
    init_res_service(0);
    init_skin_service();
    ResHandle<Dictionary> words(ResID("skin/main/dic.xml", 0));
    if (Dictionary* dictionary = words.get())
        dictionary->install();
}

// The engine's, the front end's, the play screens' and the editor's.
inline void attach_screen_skins()
{
    for (const char* name :
         {"window/window.sdt", "art/art.sdt", "art/sprites.sdt", "gldraw/gldraw.sdt", "audio/audio.sdt", "ui/ui.sdt",
          "ui/controls.sdt", "skin/game/controls.sdt", "skin/game/game.sdt", "skin/game/dialogs.sdt",
          "skin/game/panels.sdt", "skin/game/effects.sdt", "skin/game/missions.sdt", "skin/game/frames.sdt",
          "skin/game/playframe.sdt", "skin/game/gameframe.sdt", "skin/game/cursors.sdt", "skin/game/mapframe.sdt",
          "skin/game/locationframe.sdt"})
        Skin::instance()->attach(ResHandle<SkinDocument>(ResID(name, 0)));
}

inline void stop_content_services(const std::string& folder)
{
    shutdown_skin_service();
    shutdown_res_service();
    Mainframe::destroy();
    EXPECT_EQ(::chdir(folder.c_str()), 0);
}

} // namespace vek
