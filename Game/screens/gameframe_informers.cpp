// The match-3 screen's informers (the counters of what is left to do, the
// relaxed clock and the fighters' health and spell charge) and its prize
// lock, which opens in stages as the board's progress nears half-way.
#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gamerecords.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"

#include "UI/controliniter.h"
#include "UI/tooltip.h"

#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/selectors.h"

#include "base/log.h"

#include <algorithm>
#include <climits>
#include <string>

namespace vek {

namespace {

// Source name given to report_assertion when the skin lists more informers than there are kinds.
const char* const k_gameframe_informers_source = "Game/screens/gameframe_informers";

// The lock opens in this many stages on the way to half-way.
constexpr int k_lock_stages = 5;
// A relaxed clock informer counts in steps of this many ms.
constexpr int k_relax_step_ms = 5000;

// Whether the touch control scheme is on; informer and lock tooltips are skipped under it.
bool gameframe_informers_touch_control()
{
    return option_on(config_control_touch);
}

// True once the current profile holds the "shield" token; with no profile the shield informers
// stay hidden.
bool shield_unlocked()
{
    const Profile* profile = Profile::current();
    return profile && profile->m_tokens.count(StrCache("shield")) != 0;
}

bool has_spell(const Field::Fighter& fighter)
{
    return fighter.spell != SpellType::none;
}

// The fighter's charge in percent of what the spell needs; 0 for a spell
// that needs nothing, which would otherwise divide by zero.
int spell_percent(const Field::Fighter& fighter)
{
    // Missing game data and spell numbers outside m_spells give 0 rather than an index past the
    // table.
    const GameData* data = GameData::instance();
    const int spell = static_cast<int>(fighter.spell);
    if (!data || spell < 0 || spell >= k_spell_count)
        return 0;
    const int need = data->m_spells[static_cast<std::size_t>(spell)].mana;
    if (need <= 0)
        return 0;
    // Widened so mana * 100 cannot overflow int; for example 30 mana toward a 40-mana spell gives
    // 3000 / 40 = 75, and a charge above the need goes past 100.
    const long long percent = static_cast<long long>(fighter.mana) * 100 / need;
    return static_cast<int>(std::clamp<long long>(percent, INT_MIN, INT_MAX));
}

// A board without a mission record (a map tried out on its own) has no
// prize to hold back; the pointer's handlers must not throw for it.
bool has_prizes(const Field& field)
{
    // The catch covers only MissionNotFound; other errors from prize_count still propagate.
    try {
        return field.prize_count() > 0;
    } catch (const errors::MissionNotFound&) {
        return false;
    }
}

void set_number(Control& control, int value)
{
    control.set_data("number", std::to_string(value));
}

// Merges the effect node into the control's sprite: the informer's flash.
void flash(Control& control, const char* effect)
{
    const SkinPath path(effect);
    if (!control.sprite() || !skin_has_node(path, false))
        return;
    SharedPtr<Sprite> sprite;
    read_skin_value(path, sprite);
    control.sprite()->merge_from(sprite);
}

// Each informer the skin gave a control, in type order.
template <class Informers, class F>
void each_loaded(Informers& informers, F function)
{
    // The index is cast to InformerType, so the array's order must follow the enum's order.
    for (std::size_t index = 0; index < informers.size(); ++index)
        if (informers[index].control)
            function(informers[index], static_cast<GameFrame::InformerType>(index));
}

} // namespace

// Drops every existing informer, then builds one control for each "informer" node under the
// frame's skin path, reading its talk, tooltip and profit keys; clicks and pointing are routed
// back by array index.
void GameFrame::load_informers()
{
    // A skin loaded again while the frame shows puts the new counters up.
    bool showing = false;
    for (Informer& informer : informers) {
        if (informer.control) {
            // Disconnected before the control is released so the old control cannot call back into
            // this frame.
            informer.control->clicked.disconnect(this);
            informer.control->pointed.disconnect(this);
            if (informer.control->parent() == this) {
                detach(informer.control.get());
                showing = true;
            }
        }
        // Reset to a default Informer, so a slot the new skin does not fill is left without a
        // control.
        informer = Informer();
    }
    int index = 0;
    for (SkinNodeIterator it(skin_path(), "informer"); it.valid(); it.next(), ++index) {
        // There is nothing to show for a tenth kind of counter.
        if (index >= informer_count) {
            report_assertion(k_gameframe_informers_source, __LINE__,
                             ("More than " + std::to_string(static_cast<int>(informer_count)) +
                              " informers in " + skin_path().dotted() + "; the extra ones are ignored.")
                                 .c_str());
            break;
        }
        Informer& informer = informers[static_cast<std::size_t>(index)];
        informer.control = SharedPtr<Control>(new Control(Control::empty_initer().self()));
        informer.control->load_skin(it.path().join_name(StrCache("control")));
        read_skin_key(it.path(), StrCache("talk"), informer.talk);
        read_skin_key(it.path(), StrCache("tooltip"), informer.tooltip);
        read_skin_key(it.path(), StrCache("profit"), informer.profit);
        // The handlers reach the frame only while m_alive is set; index is captured by value, so
        // each control reports its own slot.
        informer.control->clicked.connect_deferred(
            [this, index] {
                if (m_alive)
                    on_informer_clicked(index);
            },
            this);
        informer.control->pointed.connect_deferred(
            [this, index](bool pointed) {
                if (m_alive)
                    on_informer_pointed(index, pointed);
            },
            this);
    }
    // Only a frame that was showing informers attaches the new ones here; otherwise they wait for
    // the next init_informers call.
    if (showing)
        init_informers();
}

bool GameFrame::informer_active(InformerType type) const
{
    if (!field)
        return false;
    // Counters ordered before player_health in the enum are all hidden while the
    // config_device_iphone option is on.
    if (type < player_health && option_on(config_device_iphone))
        return false;
    const bool normal = field->rules() == GameRules::normal;
    const bool fight = field->rules() == GameRules::fight;
    switch (type) {
    case plates:
        // The four board counters show only under normal rules and only while something of their
        // kind is left.
        return normal && field->count_plate_layers() > 0;
    case blocks:
        return normal && field->blocks_left() >= 1;
    case lianas:
        return normal && field->count_liana_cells() > 0;
    case glooms:
        return normal && field->count_gloom_cells() > 0;
    case relax_time:
        return field->powerup_time() > 0;
    case player_health:
    case enemy_health:
        return fight;
    case player_shield:
        // Shield charge needs fight rules, a fighter with a spell and the profile's shield token.
        return fight && has_spell(field->player()) && shield_unlocked();
    case enemy_shield:
        return fight && has_spell(field->enemy()) && shield_unlocked();
    default:
        return false;
    }
}

int GameFrame::informer_value(InformerType type) const
{
    if (!field)
        return 0;
    switch (type) {
    case plates:
        return field->count_plate_layers();
    case blocks:
        return field->blocks_left();
    case lianas:
        return field->count_liana_cells();
    case glooms:
        return field->count_gloom_cells();
    case relax_time:
        // Counts the steps still running, the partial one included: 12000 ms gives 12000 / 5000 +
        // 1 = 3, and 4999 ms gives 1.
        return field->powerup_time() / k_relax_step_ms + 1;
    case player_health:
        return field->player().current;
    case player_shield:
        return spell_percent(field->player());
    case enemy_health:
        return field->enemy().current;
    case enemy_shield:
        return spell_percent(field->enemy());
    default:
        return 0;
    }
}

void GameFrame::init_informers()
{
    each_loaded(informers, [this](Informer& informer, InformerType type) {
        attach(informer.control.get());
        // Starting shown at the current value means the first update_informers call flashes
        // nothing.
        informer.shown = informer_value(type);
        set_number(*informer.control, informer.shown);
        // Every loaded control is attached, even one hidden as inactive, because update_informers
        // resets visibility on each call.
        informer.control->set_hidden(!informer_active(type));
    });
}

bool GameFrame::prize_locked() const
{
    // The same conditions update_lock uses to set the lock, plus half-way not yet reached.
    return field && field->rules() == GameRules::normal && has_prizes(*field) && !field->half_way_reached();
}

void GameFrame::update_informers()
{
    each_loaded(informers, [this](Informer& informer, InformerType type) {
        const int value = informer_value(type);
        informer.control->set_hidden(!informer_active(type));
        if (value == informer.shown)
            return;
        if (value < informer.shown) {
            // A fall flashes the dec effect and, while the prize is still locked, plays a copy of
            // the informer's profit sprite as a separate effect; a rise flashes the inc effect.
            flash(*informer.control, "effects.informer_dec");
            if (informer.profit && prize_locked())
                attach_effect(copy_sprite(informer.profit.get()));
        } else {
            flash(*informer.control, "effects.informer_inc");
        }
        informer.shown = value;
        set_number(*informer.control, value);
        // The lock stage is refreshed only when some counter actually changed.
        update_lock();
    });
}

void GameFrame::on_informer_clicked(int index)
{
    if (index < 0 || index >= informer_count)
        return;
    const Informer& informer = informers[static_cast<std::size_t>(index)];
    if (informer.talk.empty())
        return;
    if (GameHost* game = GameHost::current())
        game->show_talk(informer.talk, false);
}

void GameFrame::on_informer_pointed(int index, bool pointed)
{
    // Tooltips appear only when the pointer enters, never under touch control, and only for an
    // informer that is currently active.
    if (index < 0 || index >= informer_count || gameframe_informers_touch_control() || !pointed)
        return;
    const Informer& informer = informers[static_cast<std::size_t>(index)];
    if (!informer.control || !informer_active(static_cast<InformerType>(index)))
        return;
    if (GameHost* game = GameHost::current())
        game->tooltip().show(informer.tooltip, informer.control.get());
}

void GameFrame::update_lock()
{
    // The lock is driven through variables on the frame's own sprite: lock is 1 while the board
    // has prizes under normal rules, and stage runs from 0 to k_lock_stages.
    Sprite* own = sprite().get();
    if (!own)
        return;
    if (field && field->rules() == GameRules::normal && has_prizes(*field)) {
        own->set_var(StrCache("lock"), 1);
        const int stage = field->half_way_reached()
                              ? k_lock_stages
                              : std::min(k_lock_stages, field->progress() * k_lock_stages / Field::k_half_way);
        own->set_var(StrCache("stage"), stage);
    } else {
        own->set_var(StrCache("lock"), 0);
    }
}

void GameFrame::on_unlocked()
{
    update_lock();
    GameHost* game = GameHost::current();
    // The sound plays only if, after the refresh, the sprite still has lock set to 1.
    if (game && sprite() && sprite()->get_var(StrCache("lock")) == 1)
        game->play_sound(StrCache("unlock"));
}

void GameFrame::on_lock_pointed(bool pointed)
{
    // Pointing shows the lock tooltip only while the prize is still held back and not under touch
    // control.
    if (gameframe_informers_touch_control() || !pointed || !prize_locked())
        return;
    if (GameHost* game = GameHost::current())
        game->tooltip().show("{#informers.lock}", &lock);
}

} // namespace vek
