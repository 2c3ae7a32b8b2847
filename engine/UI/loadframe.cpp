#include "UI/loadframe.h"

#include "UI/framemanager.h"

#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include <cmath>

namespace vek {

LoadFrame::LoadFrame(const Res::Predicate& filter, bool quick, ControlIniter& initer)
    : Frame(initer), m_filter(filter), m_quick(quick), m_progress(dependent_initer(StrCache("progress")).self())
{
    if (!m_quick)
        attach(&m_progress);
}

LoadFrame::~LoadFrame()
{
    drop_child(&m_progress);
}

void LoadFrame::load()
{
    Frame::load();
    if (m_quick) {
        SkinPath at(skin_path());
        SharedPtr<Sprite> sprite;
        read_skin_key(at, StrCache("quick_sprite"), sprite);
        m_sprite = sprite;
        // Not a child here, so not loaded with the frame; its node is
        // required all the same.
        m_progress.resolve_skin(skin_path());
    }
}

void LoadFrame::on_attach()
{
    Frame::on_attach();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task([this] { loading_run(); }, 0, TASK_DEFERRED, this);
}

void LoadFrame::loading_run()
{
    m_progress.set_total(100);
    m_last_percent = 0;
    FrameManager* manager = this->manager();
    if (manager)
        manager->wait_fade();
    Res::Progress progress;
    if (m_quick)
        progress = [](float) { return false; };
    else
        progress = [this](float fraction) { return progress_step(fraction); };
    if (Res* res = Res::instance())
        res->preload(m_filter, progress);
    // Taken off the stack before its run (the run must run even then):
    // popping it now would take every other frame with it.
    if (!manager || !manager->contains(this))
        return;
    manager->pop(this, m_quick ? fade_spline_black(0, 400) : fade_spline_black(250, 250));
}

bool LoadFrame::progress_step(float fraction)
{
    const long percent = std::lround(fraction * 100.0f);
    Mainframe* mainframe = Mainframe::instance();
    if (percent > m_last_percent + 1) {
        m_progress.set_share(static_cast<int>(percent), share_common());
        m_last_percent = static_cast<int>(percent);
        if (mainframe)
            mainframe->run_for(5);
    }
    return mainframe && mainframe->is_quitting();
}

} // namespace vek
