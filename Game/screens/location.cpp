/*
 * Runs one location's scene for the quest. enter clones the room's pristine sprite into the
 * record, lets the sprite's texts read values through get_data, builds the scene with one-shot
 * sounds muted, runs it ahead, and then tells the quest of the entry. After that, advance moves
 * the clock and updates the scene, draw paints it, and pointer moves and clicks go on to the
 * quest.
 */
#include "Game/screens/location.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/quest/quest.h"

#include "sprite/soundsprite.h"
#include "sprite/sprite.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/clone.h"

namespace vek {

namespace {

Quest& location_quest()
{
    return GameData::instance()->quest();
}

// One-shot sounds stay silent while the scene runs ahead. The count comes
// down also when a script throws, or every later one-shot would be mute.
class Silence {
public:
    Silence() { ++sound_sprite_silence; }
    ~Silence() { --sound_sprite_silence; }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;
};

bool location_touch_control()
{
    return global_config().get(config_control.name()) == config_control_touch.value();
}

} // namespace

LocationScene::LocationScene(int index)
{
    // Until enter builds the scene, update_scene, draw and zone_center find no scene and do
    // nothing.
    m_record.id = index;
}

LocationScene::~LocationScene()
{
    // A screen destroyed without leaving must not leave the quest holding
    // this record for its next event.
    if (GameData* data = GameData::instance())
        data->quest().forget_location(m_record);
}

void LocationScene::enter()
{
    ResHandle<Sprite> handle = GameData::instance()->room(m_record.id).sprite;
    const Sprite* pristine = handle.get();
    // A room without a scene enters over an empty one.
    const Sprite empty;
    // The local empty sprite only has to live until enter_scene has cloned it.
    enter_scene(pristine ? *pristine : empty);
}

void LocationScene::enter_scene(const Sprite& pristine)
{
    {
        CloneScope scope;
        // A fresh clone, so each entry starts from the pristine sprite rather than from the last
        // visit's state.
        m_record.scene = SharedPtr<Sprite>(clone<Sprite>(&pristine));
    }
    m_record.scene->set_resolver(
        [this](const std::string& name, std::string& value) { return get_data(name, value); });
    {
        Silence silence;
        // Nothing held from before stays selected while the build scripts run.
        location_quest().unselect_thing();
        location_quest().on_location_build(m_record);
    }
    // With 10000 ms in 50 ms steps the scene runs at most 200 steps ahead, and then the quest
    // hears the entry with sounds audible again.
    fast_forward(k_settle_ms);
    location_quest().on_location_enter();
}

void LocationScene::leave()
{
    location_quest().unselect_thing();
    location_quest().on_location_leave();
}

void LocationScene::update_scene()
{
    if (m_record.scene)
        m_record.scene->tick({-1, m_clock});
}

void LocationScene::advance(int ms)
{
    m_clock += ms;
    update_scene();
}

void LocationScene::fast_forward(int ms)
{
    Silence silence;
    // Example: from clock 0 with ms 10000, updates run at 0, 50, 100 and on to 10000, unless the
    // scene finishes first.
    update_scene();
    const int end = m_clock + ms;
    while (m_record.scene && !m_record.scene->is_finished() && m_clock < end) {
        m_clock += k_fast_step_ms;
        update_scene();
    }
}

void LocationScene::draw(Artist& artist)
{
    if (m_record.scene)
        m_record.scene->draw(artist);
}

void LocationScene::point_at(const Vector2<float>& point)
{
    location_quest().on_mouse_move(point);
}

void LocationScene::click(Key key, KeyState state)
{
    if (location_touch_control()) {
        if (key != key_mouse_left)
            return;
        if (state == state_down) {
            m_pressed = true;
        } else if (state == state_up) {
            // A touch release clicks if the press began here or a thing is held, then drops the
            // thing, so one tap acts once.
            if (m_pressed || !location_quest().context().held_thing.empty()) {
                location_quest().on_click();
                location_quest().unselect_thing();
            }
            m_pressed = false;
        }
        return;
    }
    if (state != state_down)
        return;
    if (key == key_mouse_left)
        location_quest().on_click();
    else if (key == key_mouse_right)
        location_quest().unselect_thing();
}

bool LocationScene::zone_center(const StrCache& name, Vector2<float>& out) const
{
    if (!m_record.scene)
        return false;
    Sprite* sprite = m_record.scene->find(name, false);
    if (!sprite)
        return false;
    out = sprite->world_center();
    return true;
}

bool LocationScene::get_data(const std::string& name, std::string& value) const
{
    // Example: an unknown cost_p1 yields true and an empty value; any other unknown name yields
    // false.
    if (location_quest().store_text_var(name, value))
        return true;
    // A price the store does not quote shows nothing, not the text's name.
    if (name.compare(0, 6, "cost_p") != 0)
        return false;
    value.clear();
    return true;
}

} // namespace vek
