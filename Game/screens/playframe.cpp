#include "Game/screens/playframe.h"

#include "base/textio.h"

namespace vek {

PlayFrame::PlayFrame(ControlIniter& initer)
    : Frame(initer), m_cursors(this), m_main_panel(independent_initer(SkinPath("panels.main")).self())
{
}

PlayFrame::~PlayFrame() = default;

void PlayFrame::draw_over(Artist& artist) { Control::draw_over(artist); }
bool PlayFrame::on_key(Key key, KeyState state) { return Control::on_key(key, state); }
void PlayFrame::on_attached() { Frame::on_attached(); }
void PlayFrame::on_detach() { Frame::on_detach(); }
void PlayFrame::load() { Frame::load(); }
void PlayFrame::on_deactivate() { Frame::on_deactivate(); }
int PlayFrame::fade_time() { return 0; }
void PlayFrame::on_token_unlocked(StrCache) {}
void PlayFrame::add_hint_point(char, TStream&, std::vector<Vector2<int>>&) {}
void PlayFrame::show_hint_path(const std::string&) {}
void PlayFrame::show_hint(const std::vector<Vector2<int>>&) {}
void PlayFrame::on_effect_event(const SpriteLogic::Event&) {}
void PlayFrame::tick() {}
void PlayFrame::show_menu() {}
void PlayFrame::on_options_changed() { m_options_changed.emit(); }
void PlayFrame::attach_effect(const SharedPtr<Sprite>&) {}
void PlayFrame::play_effect(const SkinPath&, const Vector2<float>&, bool) {}
void PlayFrame::show_floating_text(const std::string&, const Vector2<float>&, const Color&) {}
void PlayFrame::clear_effects() {}
void PlayFrame::start_flight(Flight&) {}
bool PlayFrame::advance_flight(Flight&) { return false; }
void PlayFrame::parse_hint_path(const std::string&, std::vector<Vector2<int>>& path) { path.clear(); }
void PlayFrame::collect_mission_prizes(int) {}
void PlayFrame::frame_step() {}
void PlayFrame::on_gold_given(int, const SharedPtr<Sprite>&) {}
void PlayFrame::on_story_scene(int) {}

} // namespace vek
