#include "app/tolm.h"

#include "Game/service/game.h"

#include "skin/dictionary.h"
#include "skin/skin.h"

#include "res/reshandle.h"
#include "res/res.h"

#include "window/winapi_sdl.h"

#include "Art/artist.h"
#include "Art/artservice.h"
#include "audio/audio.h"
#include "gldraw/gldraw.h"

#include "UI/ui.h"

#include "mainframe/mainframe.h"

namespace vek {

namespace {

const Version k_base_version{1, 6, 0};

} // namespace

Tolm::Tolm() : Application("Vek Works", "Quorvale", k_base_version.advanced(k_version_minor_increment, k_version_build_increment))
{
}

// Services join here, in start-up order, as the engine gains them.
void Tolm::on_init()
{
    Application::on_init();
    init_res_service(0);
    init_skin_service();
    install_dictionary();
    m_window = init_api_window_service(SkinPath("quorvale.window"));
    init_audio_service(SkinPath("audio"));
    init_art_service();
    Artist* artist = nullptr;
    if (GLDraw* draw = init_gldraw_service(SkinPath("gldraw"), SharedPtr<Window>(m_window)))
        if (m_window)
            artist = draw->artist_for_window(SharedPtr<Window>(m_window));
    // It draws the window from now on.
    m_ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(m_window), artist);
    // Last: the game runs on all the others; its shell takes the window's
    // commands.
    if (m_window && m_ui)
        Game::create(SkinPath("quorvale.game"), SharedPtr<Window>(m_window), SharedPtr<UI>(m_ui));
}

// Copies the words of the player's language into the word table that the
// texts' word macros read; the resource itself is not kept.
void Tolm::install_dictionary()
{
    // A missing dictionary fails the start; only an interceptor that lets the
    // load failure pass leaves nothing to install.
    ResHandle<Dictionary> words(ResID("skin/main/dic.xml", 0));
    if (Dictionary* dictionary = words.get())
        dictionary->install();
}

// Services stop in the reverse order of on_init.
void Tolm::on_done()
{
    Game::destroy();
    shutdown_ui_service(m_ui);
    m_ui = nullptr;
    shutdown_gldraw_service();
    shutdown_art_service();
    shutdown_audio_service();
    if (m_window) {
        shutdown_window_service(m_window);
        m_window = nullptr;
    }
    shutdown_skin_service();
    shutdown_res_service();
    Application::on_done();
}

} // namespace vek
