// What connects the board with the rest of the game: demons spawned on new
// tokens, prizes collected and prize boxes opened, cargo handed to whoever
// listens or else to the player's profile, and the object under a point.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/demon.h"
#include "Game/pieces/item.h"
#include "Game/pieces/prize.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/clone.h"

namespace vek {

namespace {

// The quest records it; without a player or game data there is nobody to
// record it for.
void record_prize(int mission, int prize)
{
    GameData* data = GameData::instance();
    if (data && Profile::current())
        data->quest().collect_prize(mission, prize);
}

} // namespace

void Field::add_new_token(Token* token)
{
    add_object(token);
    // No place on the screen allows no demon.
    if (m_demons_spawned >= m_demons_limit || m_demons_on_screen <= 0)
        return;
    const long long r = static_cast<long long>(sprite_random() % 32768) * 100 / 32768;
    // The share of free places, wide: a saved field may hold any counts.
    const long long free = static_cast<long long>(m_demons_destroyed) - m_demons_spawned + m_demons_on_screen;
    if (free * 100 / m_demons_on_screen <= r)
        return;
    Demon* made = nullptr;
    create_item_from_skin(SkinPath("items.demon"), made);
    const SharedPtr<Demon> demon(made);
    if (!demon)
        return;
    demon->set_target(token);
    add_object(demon.get());
    ++m_demons_spawned;
}

void Field::deliver_cargo(int type, int count, const Vector2<float>& position, int source)
{
    if (!m_cargo.connected()) {
        if (Profile* profile = Profile::current())
            profile->add_cargo(static_cast<CargoType>(type), count);
        return;
    }
    m_cargo.emit(CargoInfo{type, count, position, source, WeakPtr<Prize>()});
}

void Field::collect_prize(int prize, const Vector2<float>& point)
{
    if (is_prize_collected(prize))
        return;
    const PrizeData* entry = this->prize(prize);
    if (!entry)
        return;
    if (entry->sprite) {
        const SharedPtr<Sprite> picture(clone<Sprite>(entry->sprite.get()));
        picture->set_position(point);
        picture->set_timer(nullptr);
        SharedPtr<Sprite> effect;
        read_skin_value(SkinPath("effects.prize_disappear"), effect);
        picture->merge_from(effect);
        add_effect(picture, 0);
    }
    // Recorded after this frame's work, and also when the field goes first:
    // the task holds nothing of the field.
    const int mission = m_map_id;
    Mainframe* mainframe = Mainframe::instance();
    if (!mainframe) {
        record_prize(mission, prize);
        return;
    }
    mainframe->add_task([mission, prize] { record_prize(mission, prize); }, 0, TASK_DEFERRED,
                        m_dying ? nullptr : this);
}

void Field::request_prize_open(Prize* box)
{
    if (!m_cargo.connected()) {
        box->open();
        return;
    }
    m_cargo.emit(CargoInfo{k_cargo_prize_box, 0, Vector2<float>(0, 0), 0, WeakPtr<Prize>(box)});
}

bool Field::is_prize_collected(int prize) const
{
    GameData* data = GameData::instance();
    // An index the mission lacks has no tag to look at.
    if (!data || !Profile::current() || prize < 0 || prize >= prize_count())
        return false;
    return data->quest().is_prize_collected(m_map_id, prize);
}

Item* Field::object_at(const Vector2<float>& point) const
{
    for (const SharedPtr<Item>& object : m_objects)
        if (object->contains_point(point))
            return object.get();
    return nullptr;
}

} // namespace vek
