/*
 * Fills the overlay's four text sprites: draw rewrites the frame rate, the render counters and the
 * pointer line every frame, while a one-second timer set up on attach rewrites the load line from
 * the main loop's slept time. The free helpers format the counters, giving the drawn area as
 * hundredths of a reference screen.
 */
#include "UI/debugdialog.h"

#include "UI/ui.h"

#include "Art/artist.h"

#include "Math/intround.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <cstdlib>

namespace vek {

namespace {

// The pixels of the reference screen, 1024 by 768.
constexpr double k_screen_area = 786432;

// Without a main frame the slept time stays 0, and each interval then reads as 100% load.
std::int64_t slept_now()
{
    const Mainframe* mainframe = Mainframe::instance();
    return mainframe ? mainframe->slept_ms() : 0;
}

// The tick carries the current time in milliseconds, cut to an int.
void tick_and_draw(TextSprite& sprite, Artist& artist)
{
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = static_cast<int>(api::time_ms());
    sprite.tick(tick);
    sprite.draw(artist);
}

} // namespace

// Trace of -5: magnitude 5, text "-", whole part "0", rest 5, then ".", '0' + 0 and '0' + 5,
// giving "-0.05"; -1234 gives "-12.34".
std::string hundredths_text(int value)
{
    // Wide, so that the int minimum has a magnitude.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    std::string text = value < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    const int rest = static_cast<int>(magnitude % 100);
    if (rest != 0) {
        text += '.';
        text += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0)
            text += static_cast<char>('0' + rest % 10);
    }
    return text;
}

std::string render_counters_text(int draw_calls, int primitives, float area)
{
    // Half the reference area, 393216 pixels, gives 50 hundredths, shown as "0.5"; primitives / 2
    // counts two per quad and drops an odd one.
    const int hundredths = round_int(double(area) / k_screen_area * 100);
    return "DIPS: " + std::to_string(draw_calls) + "\nQUADS: " + std::to_string(primitives / 2) +
           "\nAREA: " + hundredths_text(hundredths);
}

DebugDialog::DebugDialog(ControlIniter& initer) : Dialog(initer) {}

DebugDialog::~DebugDialog() = default;

void DebugDialog::load()
{
    Dialog::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("fps"), m_fps);
    read_skin_key(at, StrCache("load"), m_load);
    read_skin_key(at, StrCache("dips"), m_dips);
    read_skin_key(at, StrCache("pos"), m_pos);
}

// Each attach resets both baselines: the first interval runs from time 0, and slept time counts
// from now.
void DebugDialog::on_attach()
{
    Dialog::on_attach();
    create_timer(1000, [this](int time) {
        meter_load(time);
        return true;
    });
    m_last_time = 0;
    m_last_slept = slept_now();
}

void DebugDialog::meter_load(int time)
{
    const std::int64_t slept = slept_now();
    const std::int64_t interval = std::int64_t(time) - m_last_time;
    // The timer's clock only grows; an interval of nothing has no share.
    if (interval > 0) {
        // Over 1000 ms with 250 ms slept the load is 100 - 250 * 100 / 1000 = 75, shown as "LOAD:
        // 75%"; the division is integer.
        const std::int64_t load = 100 - (slept - m_last_slept) * 100 / interval;
        m_load.set_text("LOAD: " + std::to_string(load) + "%");
    }
    // The baselines move even when the interval was not positive, so the next tick measures from
    // this one.
    m_last_slept = slept;
    m_last_time = time;
}

void DebugDialog::draw(Artist& artist)
{
    Dialog::draw(artist);
    m_fps.set_text("FPS: " + std::to_string(artist.fps()));
    tick_and_draw(m_fps, artist);
    tick_and_draw(m_load, artist);
    m_dips.set_text(render_counters_text(artist.last_draw_calls(), artist.last_triangles(), artist.last_area()));
    tick_and_draw(m_dips, artist);
    // With no UI or nothing pointed at, the line shows dashes.
    const Control* pointed = m_ui ? m_ui->pointed() : nullptr;
    if (pointed) {
        const Vector2<int> p = pointed->pointer_position();
        m_pos.set_text("P: " + std::to_string(p.x) + ", " + std::to_string(p.y));
    } else {
        m_pos.set_text("P: -, -");
    }
    tick_and_draw(m_pos, artist);
}

} // namespace vek
