// An overlay of run-time statistics in four text lines: the frame rate, the
// main loop's load, the renderer's counters of the last frame and the
// pointer's position in the pointed control.
#pragma once

#include "UI/dialog.h"

#include "sprite/textsprite.h"

#include <cstdint>
#include <string>

namespace vek {

class DebugDialog : public Dialog {
public:
    explicit DebugDialog(ControlIniter& initer);
    ~DebugDialog() override;

    const TextSprite& fps() const { return m_fps; }
    const TextSprite& dips() const { return m_dips; }
    const TextSprite& load_text() const { return m_load; }
    const TextSprite& pos() const { return m_pos; }

    void draw(Artist& artist) override;
    void on_attach() override;
    void load() override;

private:
    // Each second: the share of the interval the main loop did not sleep.
    void meter_load(int time);

    int m_last_time = 0;
    std::int64_t m_last_slept = 0;
    TextSprite m_fps;
    TextSprite m_dips;
    TextSprite m_load;
    TextSprite m_pos;
};

// Hundredths as a decimal: "-" when negative, the whole part, then "." and
// the remainder without its trailing zeros when there is one: 150 is "1.5",
// 7 is "0.07", 200 is "2".
std::string hundredths_text(int value);
// The renderer's lines: draw calls, quads from the primitives, and the drawn
// area in hundredths of a 1024 by 768 screen.
std::string render_counters_text(int draw_calls, int primitives, float area);

} // namespace vek
