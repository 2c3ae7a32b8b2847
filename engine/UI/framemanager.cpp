/*
 * Keeps the application's screens as a stack of shared frames and attaches each pushed frame as a
 * child. A push covers, deactivates and hides the old top before attaching and activating the new
 * one; a pop reverses that, and pops down to a target one frame at a time. Every push of a frame
 * and every pop first calls start_fade, which grabs the last drawn picture and records the clock;
 * draw_over then tints that snapshot along the curve until its last key has passed. Music is
 * chosen again after each change, and frames keep a back pointer to the manager through link.
 */
#include "UI/framemanager.h"

#include "UI/ui.h"

#include "Art/artist.h"
#include "Art/texture.h"

#include "Math/intround.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"
#include "base/platform.h"

#include <algorithm>

namespace vek {

namespace {

std::int64_t framemanager_now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

// Key times are the integer milliseconds times 0.001 in single precision.
float seconds(std::int64_t ms)
{
    return static_cast<float>(ms) * 0.001f;
}

} // namespace

FrameManager::FrameManager() = default;

FrameManager::FrameManager(ControlIniter& initer) : Control(initer) {}

FrameManager::~FrameManager()
{
    // Popped frames stay in m_linked, so clearing their back pointer here keeps every frame this
    // manager ever linked from reaching it once it is gone.
    for (Frame* frame : m_linked)
        frame->m_manager = nullptr;
    m_linked.clear();
    // The stack is swapped out first, so it is already empty while drop_child runs and contains()
    // answers false for every frame.
    std::vector<SharedPtr<Frame>> frames;
    frames.swap(m_frames);
    for (const SharedPtr<Frame>& frame : frames)
        drop_child(frame.get());
}

void FrameManager::link(Frame* frame)
{
    // Linking again to the same manager returns here, so m_linked holds each frame once.
    if (frame->m_manager == this)
        return;
    // A frame coming from another manager leaves that manager's list first.
    if (frame->m_manager)
        frame->m_manager->unlink(frame);
    frame->m_manager = this;
    m_linked.push_back(frame);
}

void FrameManager::unlink(Frame* frame)
{
    m_linked.erase(std::remove(m_linked.begin(), m_linked.end(), frame), m_linked.end());
    frame->m_manager = nullptr;
}

// --- Stack.

void FrameManager::push(SharedPtr<Frame> frame, const LinearSpline<float, Color>& fade)
{
    if (!frame)
        return;
    // Started before the stack changes, so the snapshot shows the old top.
    start_fade(fade);
    if (!m_frames.empty()) {
        const SharedPtr<Frame> covered = m_frames.back();
        covered->on_cover();
        covered->on_deactivate();
        covered->set_hidden(true);
    }
    m_frames.push_back(frame);
    // The frame knows its manager before it is attached and activated.
    link(frame.get());
    attach(frame.get());
    frame->on_activate();
    update_music();
}

void FrameManager::pop(Frame* target, const LinearSpline<float, Color>& fade)
{
    // The inner pops of a targeted pop pass the same curve; once this call has started the fade
    // they change nothing, unless the curve replaces running fades, in which case each one grabs a
    // new snapshot.
    start_fade(fade);
    if (m_frames.empty()) {
        // On an empty stack the fade has still been started.
        report_assertion("engine/UI/framemanager", 76, "Frames stack empty.");
        return;
    }
    if (target) {
        // Only compared, never followed: the popped frame may be gone.
        const Frame* popped = nullptr;
        // With A, B, C on the stack and target B: C is popped (C is not B), then B, and the loop
        // stops with A left; a target not on the stack pops until the stack is empty.
        do {
            popped = m_frames.back().get();
            pop(nullptr, fade);
        } while (popped != target && !m_frames.empty());
    } else {
        // The local shared pointer keeps the frame alive through on_deactivate and detach after it
        // has left the vector.
        SharedPtr<Frame> frame = m_frames.back();
        m_frames.pop_back();
        frame->on_deactivate();
        detach(frame.get());
        if (!m_frames.empty()) {
            const SharedPtr<Frame> uncovered = m_frames.back();
            uncovered->set_hidden(false);
            uncovered->on_activate();
            uncovered->on_uncover();
        }
    }
    update_music();
}

StrCache FrameManager::run_modal(SharedPtr<Frame> frame, const LinearSpline<float, Color>& fade)
{
    if (!frame)
        return k_result_none;
    push(frame, fade);
    const Frame* running = frame.get();
    // An empty curve: start_fade returns at once, so the closing pop adds no fade of its own.
    const LinearSpline<float, Color> no_fade;
    if (Mainframe* mainframe = Mainframe::instance()) {
        try {
            // The nested loop ends when anything takes the frame off the stack, such as the frame
            // closing itself.
            mainframe->run_while([this, running] { return contains(running); });
        } catch (...) {
            // The frame leaves the stack before the exception goes on, so the stack does not keep
            // a frame whose loop has ended.
            if (contains(running))
                pop(frame.get(), no_fade);
            throw;
        }
    }
    // Without a main frame the frame is pushed and popped again at once.
    if (contains(running))
        pop(frame.get(), no_fade);
    return frame->result();
}

Frame* FrameManager::top() const
{
    return m_frames.empty() ? nullptr : m_frames.back().get();
}

Frame* FrameManager::bottom() const
{
    return m_frames.empty() ? nullptr : m_frames.front().get();
}

Frame* FrameManager::frame_above(const Frame* frame) const
{
    // i + 1 < size keeps the empty stack safe: with size 0 the loop does not run.
    for (std::size_t i = 0; i + 1 < m_frames.size(); ++i)
        if (m_frames[i].get() == frame)
            return m_frames[i + 1].get();
    return nullptr;
}

bool FrameManager::contains(const Frame* frame) const
{
    return std::any_of(m_frames.begin(), m_frames.end(),
                       [frame](const SharedPtr<Frame>& entry) { return entry.get() == frame; });
}

// --- Music.

void FrameManager::update_music()
{
    // Searched from the top, so the highest frame with music wins.
    const auto found = std::find_if(m_frames.rbegin(), m_frames.rend(),
                                    [](const SharedPtr<Frame>& frame) { return frame->has_music(); });
    if (found != m_frames.rend()) {
        // Saved only the first time a frame has music.
        if (!m_music_saved) {
            if (Audio* audio = Audio::instance())
                audio->current_music(m_saved_music);
            m_saved_music.position_ms = -2;
            m_music_saved = true;
        }
        play_music((*found)->music());
    } else if (m_music_saved) {
        // m_music_saved is never set back to false, so the track saved the first time is the one
        // restored every later time.
        play_music(m_saved_music);
    }
}

void FrameManager::play_music(const MusicTrack& track)
{
    MusicFade fade;
    if (m_fade_start != -1 && !m_fade.empty()) {
        // Half the whole fade's truncated milliseconds each way.
        const int half = trunc_int(double(m_fade.last_time()) * 1000.0) / 2;
        fade = make_music_fade(half, half);
    }
    if (Audio* audio = Audio::instance())
        audio->play_music(track, fade);
}

// --- Fades.

void FrameManager::start_fade(const LinearSpline<float, Color>& fade)
{
    // Skipped when crossfading is off in the skin, for an empty curve, or while a fade runs and
    // the new curve does not replace it.
    if (!m_crossfading_enabled || fade.empty() || (m_fade_start != -1 && !fade.replaces_running()))
        return;
    // The last picture drawn, before the stack changes.
    Artist* artist = m_ui ? m_ui->artist() : nullptr;
    // Without a UI or an artist the snapshot is empty, and the first draw_over ends the fade.
    m_snapshot = artist ? artist->grab_frame() : SharedPtr<Texture>();
    m_fade = fade;
    m_fade_start = framemanager_now_ms();
    set_disabled(m_fade.blocks_input());
}

void FrameManager::wait_fade()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->run_while([this] { return m_fade_start != -1; });
}

void FrameManager::draw_over(Artist& artist)
{
    if (m_fade_start == -1)
        return;
    // 250 ms since the start gives t = 0.25 s.
    const float t = seconds(framemanager_now_ms() - m_fade_start);
    if (t < m_fade.last_time() && m_snapshot) {
        artist.reset_state();
        // The snapshot covers the manager's whole size, tinted by the curve's colour at t.
        artist.draw_texture(RectF(0, 0, float(m_width), float(m_height)), m_snapshot.get(), m_fade.evaluate(t),
                            placement_full, Vector2<int>(0, 0), Vector2<int>(1, 1));
        return;
    }
    // Over at the first drawing at or after the last key; the manager takes
    // input again even when the fade did not block it.
    m_fade_start = -1;
    set_disabled(false);
}

void FrameManager::on_attached()
{
    Control::on_attached();
    // A fade dropped here ends as a finished one does: a blocking fade
    // would otherwise leave the manager disabled for good.
    if (m_fade_start != -1)
        set_disabled(false);
    // Any running fade is dropped, blocking or not.
    m_fade_start = -1;
}

void FrameManager::load()
{
    Control::load();
    SkinPath at(m_skin_path);
    read_skin_key(at, StrCache("crossfading_enabled"), m_crossfading_enabled);
}

// --- Curves.

LinearSpline<float, Color> fade_spline_black(int out_ms, int in_ms)
{
    LinearSpline<float, Color> fade;
    if (out_ms <= 0 && in_ms <= 0)
        return fade;
    // In this order: a later key at the same time replaces an earlier one.
    fade.set_key(0.0f, Color(1, 1, 1, 1));
    fade.set_key(seconds(out_ms), Color(0, 0, 0, 1));
    // The sum is taken in 64 bits so two large ints do not overflow; 250 and 250 give keys at 0,
    // 0.25 and 0.5 s.
    fade.set_key(seconds(std::int64_t(out_ms) + in_ms), Color(0, 0, 0, 0));
    return fade;
}

LinearSpline<float, Color> fade_spline_black_even(int ms)
{
    // An odd length loses a millisecond: 501 gives 250 out and 250 in.
    return fade_spline_black(ms / 2, ms / 2);
}

LinearSpline<float, Color> fade_spline_cross(int ms)
{
    LinearSpline<float, Color> fade;
    if (ms <= 0)
        return fade;
    fade.set_key(0.0f, Color(1, 1, 1, 1));
    // One colour, its alpha going from 1 to 0 over ms.
    fade.set_key(seconds(ms), Color(1, 1, 1, 0));
    return fade;
}

} // namespace vek
