// The game as a player runs it, with a meter for bench/frames.py: the
// script drives the game with a player's clicks and keys and, at each
// screen it measures, writes a line "LABEL SCREEN" to the file named by
// $FRAMEMETER_IN. The meter waits until that screen is on top and has
// settled, then has every frame drawn and presented (still frames are
// not skipped while it measures), and after 100 frames appends to
// $FRAMEMETER_OUT: "LABEL cpu_ms main_ms filled draw_calls", the process's
// CPU per frame (the rasteriser's threads included), the game thread's
// CPU per frame, the pixels filled over the window's pixels and the
// batches of one frame. SCREEN is title, map, location or mission.
#include "Game/frontend/titleframe.h"
#include "Game/screens/gameframe.h"
#include "Game/screens/locationframe.h"
#include "Game/screens/mapframe.h"
#include "Game/service/game.h"
#include "app/tolm.h"

#include "UI/ui.h"

#include "Art/artist.h"

#include "mainframe/appapi.h"
#include "mainframe/application.h"
#include "mainframe/mainframe.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vek {
namespace {

double cpu_seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool screen_on_top(const std::string& screen)
{
    Game* game = Game::instance();
    Frame* top = game ? game->frame_manager().top() : nullptr;
    if (screen == "title")
        return dynamic_cast<TitleFrame*>(top) != nullptr;
    if (screen == "map")
        return dynamic_cast<MapFrame*>(top) != nullptr;
    if (screen == "location")
        return dynamic_cast<LocationFrame*>(top) != nullptr;
    if (screen == "mission")
        return dynamic_cast<GameFrame*>(top) != nullptr;
    return false;
}

class Meter {
public:
    explicit Meter(Tolm& application) : m_application(application) {}

    // Every 10 ms, as often as the UI draws.
    void tick()
    {
        Artist* artist = m_application.ui() ? m_application.ui()->artist() : nullptr;
        if (!artist)
            return;
        switch (m_phase) {
        case idle:
            read_command();
            break;
        case waiting:
            wait_for_screen(*artist);
            break;
        case measuring:
            measure(*artist);
            break;
        }
    }

private:
    enum Phase { idle, waiting, measuring };
    static constexpr int k_frames = 100;
    static constexpr int k_warm_up = 5;

    void read_command()
    {
        const char* path = std::getenv("FRAMEMETER_IN");
        if (!path)
            return;
        std::ifstream in(path);
        if (!(in >> m_label >> m_screen))
            return;
        in.close();
        std::remove(path);
        m_phase = waiting;
        m_still = 0;
        m_passes = 0;
        m_last_presented = -1;
    }

    // On top, and either still for a second (no frame presented in 100
    // looks) or on top for 8 s: a screen with something always moving.
    void wait_for_screen(Artist& artist)
    {
        if (!screen_on_top(m_screen)) {
            m_passes = 0;
            m_still = 0;
            return;
        }
        ++m_passes;
        if (artist.presented_frames() == m_last_presented)
            ++m_still;
        else
            m_still = 0;
        m_last_presented = artist.presented_frames();
        if (m_still < 100 && m_passes < 800)
            return;
        artist.set_skip_unchanged(false);
        m_phase = measuring;
        m_first = artist.presented_frames() + k_warm_up;
        m_started = false;
    }

    void measure(Artist& artist)
    {
        const int presented = artist.presented_frames();
        if (!m_started) {
            if (presented < m_first)
                return;
            m_started = true;
            m_first = presented;
            m_cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
            m_main = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            return;
        }
        if (presented - m_first < k_frames)
            return;
        const double frames = presented - m_first;
        const double cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - m_cpu;
        const double main = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - m_main;
        const RectF window = artist.viewport_rect();
        const double filled = artist.last_filled() / (double(window.width) * window.height);
        if (const char* path = std::getenv("FRAMEMETER_OUT")) {
            if (FILE* out = std::fopen(path, "a")) {
                std::fprintf(out, "%s %.3f %.3f %.3f %d\n", m_label.c_str(), 1000 * cpu / frames,
                             1000 * main / frames, filled, artist.last_draw_calls());
                std::fclose(out);
            }
        }
        artist.set_skip_unchanged(true);
        m_phase = idle;
    }

    Tolm& m_application;
    Phase m_phase = idle;
    std::string m_label;
    std::string m_screen;
    int m_still = 0;
    int m_passes = 0;
    int m_last_presented = -1;
    int m_first = 0;
    bool m_started = false;
    double m_cpu = 0;
    double m_main = 0;
};

class MeteredGame : public Tolm {
public:
    void on_init() override
    {
        Tolm::on_init();
        Mainframe::instance()->add_task([this] { m_meter.tick(); }, 10, TASK_PERIODIC, this);
    }
    void on_done() override
    {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(this);
        Tolm::on_done();
    }

private:
    Meter m_meter{*this};
};

} // namespace
} // namespace vek

int main()
{
    vek::MeteredGame application;
    return vek::run_application();
}
