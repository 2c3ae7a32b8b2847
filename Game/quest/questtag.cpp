/*
 * Implements the quest tags and zones on top of the current profile's tag store: reads fall back
 * to the default and writes are dropped while no profile is current. A zone's state is itself an
 * int tag. set_state stores the state and mirrors it on the bound sprite. process binds that
 * sprite by name from the location's scene on the build event and drops it on leave. A zone
 * without a bound sprite can never be hit or glint, but the all-zones query still lists it.
 */
#include "Game/quest/questtag.h"

#include "Game/quest/questevent.h"

#include "Game/profile/profile.h"
#include "Game/quest/location.h"
#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"

#include "sprite/sprite.h"

namespace vek {

namespace {

const Vector2<float> k_layout_middle(512.0f, 384.0f);

// Null while no player is chosen: tags and zones then answer their
// defaults and store nothing.
Profile* questtag_profile()
{
    return Profile::current();
}

// The cursor of a zone under the pointer.
const StrCache& action_cursor()
{
    // A function-local static, so the StrCache is built once, on first use, and every pointed zone
    // hands out the same value.
    static const StrCache cursor("action");
    return cursor;
}

} // namespace

QuestTag::QuestTag(const std::string& prefix, const char* name, int default_value)
    : m_name(prefix + "." + name), m_default(default_value)
{
}

void QuestTag::process(int event)
{
    Profile* player = questtag_profile();
    if (event == quest_event::k_reset && player)
        player->set_tag(m_name, m_default);
}

int QuestTag::value() const
{
    Profile* player = questtag_profile();
    return player ? player->get_tag(m_name, m_default) : m_default;
}

void QuestTag::set_value(int value)
{
    if (Profile* player = questtag_profile())
        player->set_tag(m_name, value);
}

QuestZone::QuestZone(const std::string& prefix, const std::string& name, int default_state,
                     const std::string& caption)
    : m_prefix(prefix), m_name(name), m_caption(caption), m_default_state(default_state),
      m_state_tag(prefix + "." + name + ".state"), m_sprite_name(name)
{
}

int QuestZone::state() const
{
    Profile* player = questtag_profile();
    return player ? player->get_tag(m_state_tag, m_default_state) : m_default_state;
}

void QuestZone::set_state(int state)
{
    Profile* player = questtag_profile();
    // An unchanged state returns early, so the tag write and apply_state run only on a real
    // change. For example, setting an active zone (2) to 2 again does not touch its sprite.
    if (!player || state == this->state())
        return;
    player->set_tag(m_state_tag, state);
    apply_state(state);
}

void QuestZone::apply_state(int state)
{
    if (Sprite* bound = sprite())
        bound->set_hidden(state == hidden);
}

Sprite* QuestZone::sprite() const
{
    // When the weak pointer no longer holds a live sprite, every caller sees null and treats the
    // zone as unbound.
    return m_sprite.valid() ? m_sprite.get() : nullptr;
}

Vector2<float> QuestZone::center()
{
    if (Sprite* bound = sprite())
        return bound->world_center();
    // Without its sprite a zone stands in the middle of the 1024 by 768
    // layout, where an arrow pointing at it still means something.
    return k_layout_middle;
}

bool QuestZone::hit_test(const Vector2<float>& point)
{
    // The state is checked before the sprite, so a shown zone under the pointer is still not hit.
    if (state() != active)
        return false;
    Sprite* bound = sprite();
    // The pick stays within the zone sprite's subtree.
    return bound && bound->pick(point) != nullptr;
}

void QuestZone::process(int event, QuestData* record, QuestContext& context)
{
    switch (event) {
    case quest_event::k_reset:
        if (Profile* player = questtag_profile())
            player->set_tag(m_state_tag, m_default_state);
        break;
    case quest_event::k_build: {
        Sprite* found = nullptr;
        // Without a location or scene, found stays null, and this unbinds any sprite from an
        // earlier build.
        if (context.location && context.location->scene)
            found = context.location->scene->find(m_sprite_name, false);
        m_sprite = WeakPtr<Sprite>(found);
        // This runs again on every build, because a freshly built scene's sprite does not carry
        // the stored state.
        apply_state(state());
        break;
    }
    case quest_event::k_leave:
        // After leave the zone can no longer be hit or glint until the next build binds it again.
        m_sprite.reset();
        break;
    case quest_event::k_pointed_zone: {
        auto* query = static_cast<QDGetPointedZone*>(record);
        // Every zone under the point overwrites zone and cursor, so the last hit zone in dispatch
        // order is the answer.
        if (hit_test(Vector2<float>(query->x, query->y))) {
            query->zone = this;
            query->cursor = action_cursor();
        }
        break;
    }
    case quest_event::k_glint_zones:
        if (m_hintable && sprite() && state() == active)
            static_cast<QDGetGlintZones*>(record)->zones.push_back(this);
        break;
    case quest_event::k_all_zones:
        // Every zone is listed, whatever its state or binding.
        static_cast<QDGetAllZones*>(record)->zones.push_back(this);
        break;
    default:
        break;
    }
}

} // namespace vek
