/*
 * Links a frame to its manager: close and the music setters go through m_manager, which the
 * destructor unlinks, while end_loop stops the nested loops through the main frame's quit flag and
 * on_detach takes that quit back once a result is set. load takes the music from the skin, where
 * the name "empty" means none.
 */
#include "UI/frame.h"

#include "UI/framemanager.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

#include <string>

namespace vek {

Frame::Frame(ControlIniter& initer) : Control(initer) {}

Frame::~Frame()
{
    if (m_manager)
        m_manager->unlink(this);
}

void Frame::close(const StrCache& result, const LinearSpline<float, Color>& fade)
{
    if (!m_manager) {
        report_assertion("engine/UI/frame", 35, "Frame not in manager.");
        return;
    }
    // The result is set before the pop, so it is in place while the pop runs.
    m_result = result;
    m_manager->pop(this, fade);
}

void Frame::end_loop(const StrCache& result)
{
    m_result = result;
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->quit();
}

bool Frame::is_top() const
{
    return m_manager && m_manager->top() == this;
}

void Frame::set_music(const MusicTrack& music)
{
    // The same track set again leaves the manager alone.
    if (m_has_music && m_music == music)
        return;
    m_music = music;
    m_has_music = true;
    if (m_manager)
        m_manager->update_music();
}

void Frame::clear_music()
{
    if (!m_has_music)
        return;
    m_has_music = false;
    if (m_manager)
        m_manager->update_music();
}

void Frame::on_detach()
{
    // The frame's own end_loop set the flag; a real quit leaves the result
    // "none" and survives.
    Mainframe* mainframe = Mainframe::instance();
    if (m_result != k_result_none && mainframe && mainframe->is_quitting())
        mainframe->cancel_quit();
    Control::on_detach();
}

void Frame::load()
{
    Control::load();
    SkinPath at(m_skin_path);
    std::string music;
    read_skin_key(at, StrCache("music"), music);
    // The music is reset on each load, and "empty" leaves the frame without any.
    m_has_music = music != "empty";
    m_music = MusicTrack();
    if (m_has_music) {
        // Resumed where the audio service left this sample.
        m_music.sample = ResHandle<Sample>(ResID(music, 1));
        m_music.position_ms = -2;
    }
}

// The four hooks do nothing here; subclasses override what they need.
void Frame::on_cover() {}

void Frame::on_uncover() {}

void Frame::on_activate() {}

void Frame::on_deactivate() {}

} // namespace vek
