// The stack of the application's screens. Only the top frame is shown and
// takes input. Every change of the stack may be covered by a fade: a
// snapshot of the last picture drawn, tinted along a colour curve and drawn
// over the new state until the curve's last key. The music of the topmost
// frame that has music plays, crossfaded over the length of the fade.
#pragma once

#include "UI/control.h"
#include "UI/frame.h"

#include "audio/audio.h"

#include "Math/color.h"
#include "Math/linearspline.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <cstdint>
#include <vector>

namespace vek {

class Artist;
class Texture;

class FrameManager : public Control {
public:
    // Built in code and loaded later, as the shell does.
    FrameManager();
    explicit FrameManager(ControlIniter& initer);
    // The frames still on the stack are detached, not deactivated, and
    // forget this manager.
    ~FrameManager() override;

    void push(SharedPtr<Frame> frame, const LinearSpline<float, Color>& fade);
    // Null pops the top; a target pops it and every frame above it, and a
    // target not on the stack empties the stack.
    void pop(Frame* target, const LinearSpline<float, Color>& fade);
    // Pushes the frame and runs a nested main loop while it is on the stack;
    // the frame's result.
    StrCache run_modal(SharedPtr<Frame> frame, const LinearSpline<float, Color>& fade);

    // Null on an empty stack.
    Frame* top() const;
    Frame* bottom() const;
    // The frame pushed right after the given one; null for the top or a
    // frame not on the stack.
    Frame* frame_above(const Frame* frame) const;
    bool contains(const Frame* frame) const;
    const std::vector<SharedPtr<Frame>>& frames() const { return m_frames; }

    // Plays the music of the topmost frame that has music, else the music
    // that played before any frame had some.
    void update_music();
    // Runs the main loop while a fade runs.
    void wait_fade();
    bool is_fading() const { return m_fade_start != -1; }
    // ms of the clock when the running fade began; -1 without one.
    std::int64_t fade_start() const { return m_fade_start; }
    bool crossfading_enabled() const { return m_crossfading_enabled; }
    // The curve of the running or the last fade, and its snapshot.
    const LinearSpline<float, Color>& fade() const { return m_fade; }
    const SharedPtr<Texture>& snapshot() const { return m_snapshot; }

    void draw_over(Artist& artist) override;
    void on_attached() override;
    void load() override;

private:
    friend class Frame;

    void link(Frame* frame);
    void unlink(Frame* frame);
    void start_fade(const LinearSpline<float, Color>& fade);
    void play_music(const MusicTrack& track);

    std::vector<SharedPtr<Frame>> m_frames;
    // Every frame whose manager this is, popped ones too: they forget it when
    // it goes.
    std::vector<Frame*> m_linked;
    bool m_crossfading_enabled = true;
    // ms of the clock; -1 while no fade runs.
    std::int64_t m_fade_start = -1;
    LinearSpline<float, Color> m_fade;
    SharedPtr<Texture> m_snapshot;
    MusicTrack m_saved_music;
    bool m_music_saved = false;
};

// Darkens the old picture to black over out_ms, then clears the black over
// the new picture over in_ms; empty (no fade) when both are 0 or less.
LinearSpline<float, Color> fade_spline_black(int out_ms, int in_ms);
// Half of ms out, half in.
LinearSpline<float, Color> fade_spline_black_even(int ms);
// The old picture fades straight out over the new one; empty for 0 or less.
LinearSpline<float, Color> fade_spline_cross(int ms);

} // namespace vek
