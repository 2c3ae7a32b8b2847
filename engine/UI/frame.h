// A full screen of the application: it lives on a frame manager's stack,
// covers the screen while on top, carries the music that plays while it is
// the topmost frame with music, and ends with a result like a dialog.
#pragma once

#include "UI/control.h"
#include "UI/dialogresults.h"

#include "audio/audio.h"

#include "Math/color.h"
#include "Math/linearspline.h"

#include "base/strcache.h"

namespace vek {

class FrameManager;

class Frame : public Control {
public:
    explicit Frame(ControlIniter& initer);

    // Pops this frame, and every frame above it, with the fade.
    void close(const StrCache& result, const LinearSpline<float, Color>& fade);
    // Ends every running nested loop at once; the frame clears the quit flag
    // again when it leaves the stack with its result.
    void end_loop(const StrCache& result);
    bool is_top() const;
    void set_music(const MusicTrack& music);
    void clear_music();

    // "none" until the frame is closed or ended.
    const StrCache& result() const { return m_result; }
    // The manager of the last push; kept after the pop, null once that
    // manager is gone.
    FrameManager* manager() const { return m_manager; }
    bool has_music() const { return m_has_music; }
    const MusicTrack& music() const { return m_music; }

    ~Frame() override;

    void on_detach() override;
    void load() override;

    // Called by the manager only.
    // Another frame is pushed over this one.
    virtual void on_cover();
    // The frame above was popped; this one is on top again.
    virtual void on_uncover();
    // This frame became the top of the stack.
    virtual void on_activate();
    // This frame stops being the top.
    virtual void on_deactivate();

private:
    friend class FrameManager;

    FrameManager* m_manager = nullptr;
    StrCache m_result = k_result_none;
    MusicTrack m_music;
    bool m_has_music = false;
};

} // namespace vek
