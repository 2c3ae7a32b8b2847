/*
 * Shows one picture and leaves the stack through its manager. on_attached schedules a single close
 * after the lifetime, a key press closes it sooner, and close pops it with a fade to black that
 * replaces any running fade. The lifetime is the skin's appear time plus 1000 ms, and the fade-out
 * time equals the appear time.
 */
#include "UI/introframe.h"

#include "UI/framemanager.h"

#include "sprite/imagesprite.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vek {

IntroFrame::IntroFrame(ControlIniter& initer) : Frame(initer) {}

void IntroFrame::load()
{
    Frame::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("appear_time"), m_appear_time);
    // Held inside the int range: the time comes from outside data.
    m_lifetime = static_cast<int>(std::min<std::int64_t>(std::int64_t(m_appear_time) + 1000, INT_MAX));
    m_fade_out_time = m_appear_time;
}

void IntroFrame::on_attached()
{
    Frame::on_attached();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task([this] { close(); }, m_lifetime, TASK_ONCE, this);
}

bool IntroFrame::on_key(Key, KeyState state)
{
    if (state == state_down)
        close();
    return true;
}

void IntroFrame::close()
{
    FrameManager* manager = this->manager();
    // Gone already: popping it again would empty the whole stack.
    if (!manager || !manager->contains(this))
        return;
    std::int64_t length = m_fade_out_time;
    if (manager->fade_start() != -1)
        length = static_cast<std::int64_t>(api::time_ms()) - manager->fade_start();
    LinearSpline<float, Color> fade = fade_spline_black(static_cast<int>(std::min<std::int64_t>(length, INT_MAX)), 0);
    fade.set_replaces_running(true);
    manager->pop(this, fade);
}

void IntroFrame::set_picture(const ResHandle<Texture>& picture)
{
    if (ImageSprite* image = dynamic_cast<ImageSprite*>(m_sprite.get()))
        image->set_texture(picture);
}

} // namespace vek
