// The match-3 screen on the shipped content, as the game runs it: the
// resource and skin services on the build tree's folder (its documents,
// words and baked maps), the UI over a window the test drives, the game
// service on its shipped node (its flow left out), the game data and a
// player of the kind; silent audio, pictures without GL and a drawing that
// goes nowhere, under the manual clock.
#pragma once

#include "../missionbot.h"

#include "../../content/contentservices.h"
#include "../../engine/Art/faketexture.h"
#include "../../engine/base/tempdir.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/piecetypes.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"
#include "Game/service/game.h"

#include "UI/controliniter.h"
#include "UI/framemanager.h"
#include "UI/ui.h"
#include "UI/uitypes.h"

#include "window/winapi_sdl.h"

#include "Art/artist.h"
#include "Art/artservice.h"
#include "Art/arttypes.h"

#include "audio/audio.h"
#include "audio/mixer.h"

#include "sprite/spritetypes.h"


#include "res/res.h"

#include "mainframe/mainframe.h"

#include "base/files.h"
#include "base/platform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

// A window without a native one, 1024 x 768, that the rig sends messages.
class RigWindow : public APIWindow {
public:
    RigWindow() : APIWindow(settings()) {}

    static Settings settings()
    {
        Settings settings;
        settings.size = Vector2<int>(1024, 768);
        settings.caption = "missions";
        return settings;
    }

    void set_cursor(Cursor*) override {}
    Vector2<int> pointer_position() override { return m_pointer; }
    void capture_pointer() override {}
    void release_pointer() override {}
    void show(bool) override {}
    bool is_visible() override { return true; }

    void send(int kind, int a = 0, int b = 0)
    {
        api::WindowMessage message;
        message.kind = kind;
        message.a = a;
        message.b = b;
        handle_message(message);
    }
    void move_to(const Vector2<int>& point)
    {
        m_pointer = point;
        send(api::message_pointer_move, point.x, point.y);
    }

private:
    Vector2<int> m_pointer{0, 0};
};

// Draws nothing, fast: the sprites still tick as the drawing walks them.
class NullArtist : public Artist {
public:
    void lock_vertices() override
    {
        Artist::lock_vertices();
        set_vertex_buffer(m_storage.data());
    }
    SharedPtr<Texture> grab_frame() override { return nullptr; }
    RectF viewport_rect() const override { return RectF(0, 0, 1024, 768); }
    void apply_blend(int) override {}
    void apply_address_mode(bool) override {}
    bool begin() override { return true; }
    void end() override {}
    void draw_vertices() override {}

private:
    std::vector<BatchVertex> m_storage = std::vector<BatchVertex>(k_capacity);
};

// No sound card: the audio service runs without output.
class NoDevice : public MixerDevice {
public:
    bool open() override { return false; }
    void close() override {}
    void lock() override {}
    void unlock() override {}
};

// The game without its flow (logos, title, menus): the rig pushes screens.
class RigGame : public Game {
public:
    using Game::Game;
    void run() override {}
};

class MissionRig {
public:
    // One tick: 40 ms, the field's longest step.
    static constexpr int k_tick_ms = 40;

    MissionRig()
    {
        sprite_types_anchor();
        piece_types_anchor();
        ui_types_anchor();
        art_types_anchor();
        audio_types_anchor();
        game_types_anchor();
        api::set_personal_dir(FilePath(m_personal.path()));
        start_content_services(m_home);
        init_audio_service(SkinPath("audio"), [](Mixer&) { return std::unique_ptr<MixerDevice>(new NoDevice); });
        init_art_service();
        Res::instance()->add_loader(SharedPtr<ResLoader>(new FakeTextureLoader), type_of<Texture>());
        m_ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(m_window), &m_artist);
        m_window->send(api::message_activated);
        m_game = new RigGame(SkinPath("quorvale.game"), SharedPtr<Window>(m_window), SharedPtr<UI>(m_ui));
        Mainframe::instance()->register_service(SharedPtr<Service>(m_game));
        // The loop waits for what is due, so that the manual clock moves.
        m_game->set_idle_mode(0);
        pump();
        // The flow's end asks the loop to quit.
        Mainframe::instance()->cancel_quit();
        // As the map screen, below every mission, lets them show.
        m_game->enable_talks(true);
        GameData::create();
    }
    ~MissionRig()
    {
        close_frames();
        Game::destroy();
        shutdown_ui_service(m_ui);
        shutdown_art_service();
        shutdown_audio_service();
        m_player = nullptr;
        stop_content_services(m_home);
    }
    MissionRig(const MissionRig&) = delete;
    MissionRig& operator=(const MissionRig&) = delete;

    // A new player of the kind with what the story has given by then.
    void new_player(GameKind kind, const std::vector<std::string>& tokens,
                    const std::vector<std::pair<Powerup, int>>& powerups)
    {
        m_player = std::make_unique<Profile>();
        m_player->m_kind = kind;
        m_player->new_game();
        for (const std::string& token : tokens)
            m_player->m_tokens.insert(StrCache(token.c_str()));
        for (const auto& [powerup, level] : powerups)
            m_player->m_powerups.at(static_cast<std::size_t>(powerup)).level = level;
        m_player->activate();
    }

    // The mission's screen pushed over the stack, without a location.
    void open(int mission)
    {
        m_frame = SharedPtr<GameFrame>(
            new GameFrame(mission, nullptr, true, Control::independent_initer(SkinPath("frames.game_frame")).self()));
        m_game->frame_manager().push(m_frame, fade_spline_cross(GameFrame::k_fade_ms));
        pump();
    }
    void close_frames()
    {
        if (!m_game)
            return;
        FrameManager& frames = m_game->frame_manager();
        while (Frame* top = frames.top())
            frames.pop(top, LinearSpline<float, Color>());
        pump();
        m_frame = nullptr;
    }

    MissionBotHost host()
    {
        MissionBotHost host;
        host.game_frame = [this] { return dynamic_cast<GameFrame*>(m_game->frame_manager().top()); };
        host.drag = [this](Vector2<int> from, Vector2<int> to) { drag(from, to); };
        host.tick = [this] { tick(); };
        return host;
    }

    void pump()
    {
        for (int i = 0; i < 1000 && Mainframe::instance()->step(false) == 0; ++i) {
        }
    }
    void tick()
    {
        m_clock.advance(k_tick_ms);
        pump();
    }
    void drag(const Vector2<int>& from, const Vector2<int>& to)
    {
        m_window->move_to(from);
        pump();
        m_window->send(api::message_key, key_mouse_left, state_down);
        pump();
        m_window->move_to(to);
        pump();
        m_window->send(api::message_key, key_mouse_left, state_up);
        pump();
    }

    Game& game() { return *m_game; }
    Profile& player() { return *m_player; }
    GameFrame* frame() { return m_frame.get(); }

private:
    std::string m_home;
    TempDir m_personal;
    api::ManualClock m_clock{1000};
    SharedPtr<RigWindow> m_window{new RigWindow};
    NullArtist m_artist;
    UI* m_ui = nullptr;
    Game* m_game = nullptr;
    std::unique_ptr<Profile> m_player;
    SharedPtr<GameFrame> m_frame;
};

} // namespace testing
} // namespace vek
