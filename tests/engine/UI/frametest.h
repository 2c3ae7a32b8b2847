// What the frame and frame manager tests share: the UI over the signal
// window, the audio service over an output nobody plays, three music files,
// a frame manager on the root, frames that trace their hooks, and the
// recording artist's snapshot texture.
#pragma once

#include "uitest.h"

#include "../Art/faketexture.h"
#include "../audio/audiorig.h"

#include "UI/frame.h"
#include "UI/framemanager.h"

#include <memory>
#include <string>

namespace vek {
namespace testing {

class TracedFrame : public Frame {
public:
    TracedFrame(ControlIniter& initer, Trace& trace, const std::string& name)
        : Frame(initer), m_trace(trace), m_name(name)
    {
    }

    void on_cover() override { m_trace.push_back(m_name + " cover"); }
    void on_uncover() override { m_trace.push_back(m_name + " uncover"); }
    void on_activate() override { m_trace.push_back(m_name + " activate"); }
    void on_deactivate() override { m_trace.push_back(m_name + " deactivate"); }
    void on_detach() override
    {
        m_trace.push_back(m_name + " detach");
        Frame::on_detach();
    }
    void on_shown_changed(bool shown) override
    {
        m_trace.push_back(m_name + (shown ? " shown" : " hidden"));
        Frame::on_shown_changed(shown);
    }

private:
    Trace& m_trace;
    std::string m_name;
};

class FrameTest : public UITest {
protected:
    FrameTest()
    {
        m_folder.put("music/a.ogg", tone_ogg(220.0f));
        m_folder.put("music/b.ogg", tone_ogg(330.0f));
        m_folder.put("music/c.ogg", tone_ogg(440.0f));
        audio = init_manual_audio_service();
        add("frames {\n"
            "  manager : frame_manager { }\n"
            "  still : frame_manager { crossfading_enabled false }\n"
            "  silent : frame { }\n"
            "  a : frame { music \"Music/A.ogg\" }\n"
            "  b : frame { music \"music/b.ogg\" }\n"
            "}\n");
        manager.reset(new FrameManager(Control::independent_initer(SkinPath("frames.manager")).self()));
        root->attach(manager.get());
        artist.grabbed = SharedPtr<Texture>(new FakeTexture({1024, 1024}, {1024, 768}, 7));
        m_trace.clear();
    }
    ~FrameTest() override
    {
        if (manager)
            manager->detach_self();
        stop();
    }

    // A frame built from "frames.<node>" that traces under the name.
    SharedPtr<TracedFrame> frame(const char* node, const std::string& name)
    {
        const SkinPath path(std::string("frames.") + node);
        return SharedPtr<TracedFrame>(new TracedFrame(Control::independent_initer(path).self(), m_trace, name));
    }
    // A one-shot task of the next step.
    static void later(std::function<void()> function)
    {
        Mainframe::instance()->add_task(function, 0, TASK_ONCE);
    }
    // The sample the music plays or fades to, by file name; "" for none.
    std::string music() const
    {
        MusicTrack track;
        audio->current_music(track);
        return track.sample.id().m_name.str();
    }

    Audio* audio = nullptr;
    std::unique_ptr<FrameManager> manager;
    const LinearSpline<float, Color> no_fade;
};

} // namespace testing
} // namespace vek
