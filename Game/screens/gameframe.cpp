#include "Game/screens/gameframe.h"

#include "Game/data/gametypes.h"
#include "Game/screens/location.h"

#include "UI/controliniter.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

namespace vek {

namespace {

bool on_iphone()
{
    return global_config().get(config_device.name()) == config_device_iphone.value();
}

bool lightweight()
{
    return global_config().get(config_dataweight.name()) == config_dataweight_lightweight.value();
}

} // namespace

GameFrame::GameFrame(int mission, LocationScene* location, bool with_bonus, ControlIniter& initer)
    : PlayFrame(initer),
      lock(on_iphone() ? empty_initer().self() : CIDependent(this, StrCache("lock")).self()),
      mission(mission),
      with_bonus(with_bonus),
      location(location),
      warning_sample(lightweight() ? 1 : 0),
      game_start_sample(lightweight() ? 1 : 0),
      scatter_field_sample(lightweight() ? 1 : 0),
      powerup_panel(empty_initer().self())
{
}

GameFrame::~GameFrame() = default;

void GameFrame::draw(Artist& artist) { PlayFrame::draw(artist); }
void GameFrame::draw_over(Artist& artist) { PlayFrame::draw_over(artist); }
void GameFrame::on_unpoint() { PlayFrame::on_unpoint(); }
void GameFrame::on_mouse_move(const Vector2<int>& local) { PlayFrame::on_mouse_move(local); }
bool GameFrame::on_key(Key key, KeyState state) { return PlayFrame::on_key(key, state); }
void GameFrame::on_attached() { PlayFrame::on_attached(); }
void GameFrame::on_detach() { PlayFrame::on_detach(); }
void GameFrame::on_resize() { PlayFrame::on_resize(); }
void GameFrame::load() { PlayFrame::load(); }
void GameFrame::add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path)
{
    PlayFrame::add_hint_point(code, rest, path);
}
void GameFrame::on_effect_event(const SpriteLogic::Event& event) { PlayFrame::on_effect_event(event); }
void GameFrame::tick() {}
void GameFrame::show_menu() {}
void GameFrame::on_warning_event(const SpriteLogic::Event&) {}
void GameFrame::start_mission() {}
void GameFrame::apply_factors(bool) {}
void GameFrame::complete() {}
Vector2<int> GameFrame::touch_offset(const Vector2<int>& point) const { return point; }
Vector2<int> GameFrame::field_to_screen(const Vector2<float>& point) const
{
    return Vector2<int>(static_cast<int>(point.x), static_cast<int>(point.y));
}
Vector2<float> GameFrame::screen_to_field(const Vector2<int>& point) const
{
    return Vector2<float>(static_cast<float>(point.x), static_cast<float>(point.y));
}
StrCache GameFrame::cursor_id() const { return StrCache("default"); }
std::vector<Rect<int>> GameFrame::screen_rects(GameRules) const { return {}; }

// Clock and time warning.
void GameFrame::set_warning(bool) {}
void GameFrame::update_warning() {}
void GameFrame::draw_clock(Artist&) {}

// Informers and prize lock.
bool GameFrame::informer_active(InformerType) const { return false; }
int GameFrame::informer_value(InformerType) const { return 0; }
void GameFrame::init_informers() {}
void GameFrame::update_informers() {}
void GameFrame::on_informer_clicked(int) {}
void GameFrame::on_informer_pointed(int, bool) {}
void GameFrame::update_lock() {}
void GameFrame::on_unlocked() {}
void GameFrame::on_lock_pointed(bool) {}

// Flights and power-ups.
void GameFrame::on_field_mode(int) {}
void GameFrame::on_cargo(Field::CargoInfo) {}
void GameFrame::on_powerup_reward(int, int, Vector2<float>) {}
void GameFrame::on_powerup_chosen(Powerup) {}

void GameFrame::connect_field() {}

} // namespace vek
