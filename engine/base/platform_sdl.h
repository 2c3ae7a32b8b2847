// SDL is started and stopped here and nowhere else. A part of it (events,
// video, audio) runs while some use holds it; stopping SDL as a whole first
// lets every holder drop what it keeps of SDL's state.
#pragma once

#include <cstdint>
#include <functional>

namespace vek::api {

// SDL's own numbers for its parts.
enum SdlPart : std::uint32_t {
    sdl_audio = 0x10,
    sdl_video = 0x20,
    sdl_events = 0x4000,
};

// Holds one part of SDL running from start until stop, its end, or SDL's
// stop as a whole, whichever comes first. Main thread only.
class SdlUse {
public:
    SdlUse() = default;
    ~SdlUse();
    SdlUse(const SdlUse&) = delete;
    SdlUse& operator=(const SdlUse&) = delete;

    // Starts the part unless another use holds it already; false, holding
    // nothing, when it cannot start. `on_stop` runs if SDL is stopped as a
    // whole while this use holds the part, before SDL lets go of it, and not
    // on the use's own stop. A use that holds a part lets it go first.
    bool start(SdlPart part, std::function<void()> on_stop = {});
    // The part stops with the last use that holds it.
    void stop();
    bool held() const { return m_part != 0; }
    // 0 when nothing is held.
    std::uint32_t part() const { return m_part; }

private:
    friend void quit_sdl();

    std::uint32_t m_part = 0;
    std::function<void()> m_on_stop;
};

// Stops SDL as a whole, whatever is still held: each holder's on_stop runs
// and its use is let go, newest first, then SDL quits. SDL may be started
// again afterwards.
void quit_sdl();

} // namespace vek::api
