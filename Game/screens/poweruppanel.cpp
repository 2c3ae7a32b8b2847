/*
 * Builds one Indicator for each id the skin lists under the panel's "indicator" node. Each
 * indicator is keyed by the Powerup that the id names, and its sprite is kept in step with the
 * current profile. On attach, each indicator shows its profile level, and deferred handlers are
 * connected: presses become m_selected, and logic events of an indicator's sprite re-read its
 * charge. The profile's level and charge signals also update the display. show_level swaps in the
 * level's backdrop and picture and then shows the charge. show_charge moves the filler bar and
 * sets the charged bit, and update_picture decides whether the picture shows.
 */
#include "Game/screens/poweruppanel.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/options.h"
#include "Game/profile/profile.h"

#include "sprite/imagesprite.h"
#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/clone.h"
#include "base/typedesc.h"

#include <list>

namespace vek {

namespace {

// Child sprite names looked up below an indicator's sprite: the charge bar image, the level's
// picture and the level's backdrop.
const StrCache k_poweruppanel_filler("filler");
const StrCache k_poweruppanel_picture("powerup_sprite");
const StrCache k_back("powerup_back");

// The profile keeps no record of the relaxed clock: its indicator, which
// the skin may give, reads as not owned.
const Profile::PowerupState* held(const Profile* profile, Powerup p)
{
    const int index = static_cast<int>(p);
    // Null for no profile or for an index outside the profile's power-up array, k_none's -1
    // included, so callers treat such a power-up as not owned.
    if (!profile || index < 0 || index >= Profile::k_powerups)
        return nullptr;
    return &profile->m_powerups[static_cast<std::size_t>(index)];
}

bool charged(const Profile* profile, Powerup p)
{
    // The && keeps powerup_charged from ever being asked about a power-up without a state.
    return held(profile, p) && profile->powerup_charged(static_cast<int>(p));
}

// The bar's height for the charge out of the needed one, rounded to the
// nearest whole charge first. A level that needs nothing shows it full.
int bar_height(float charge, int needed)
{
    if (needed <= 0)
        return PowerupPanel::k_bar;
    // Written as a negation so that a NaN charge also shows an empty bar.
    if (!(charge > 0.0f))
        return 0;
    // Full from the need on, whatever the charge: the product stays small.
    if (charge >= static_cast<float>(needed))
        return PowerupPanel::k_bar;
    // A charge of 2.6 out of 5 rounds to 3, and 3 * 72 / 5 gives a bar of 43 pixels.
    const long long nearest = static_cast<long long>(charge + 0.5f);
    return static_cast<int>(nearest * PowerupPanel::k_bar / needed);
}

// Drops the sprite of that name below `parent` and appends a deep copy of
// `source` under the name in its place.
void replace_child(Sprite& parent, const StrCache& name, const SharedPtr<Sprite>& source)
{
    // The old child is removed from whichever sprite holds it. With a null source it is still
    // dropped and nothing takes its place.
    if (Sprite* old = parent.find(name, false))
        if (Sprite* holder = old->parent_sprite())
            holder->remove_child(old);
    if (!source)
        return;
    SharedPtr<Sprite> copy;
    {
        CloneScope scope;
        copy = SharedPtr<Sprite>(clone<Sprite>(source.get()));
    }
    // Renamed so that a later replace_child or find by the same name reaches this copy.
    copy->set_name(name);
    parent.add_child(copy);
}

} // namespace

bool Indicator::on_key(Key key, KeyState state)
{
    // Only left-button down and up are reported. Control still handles every key, and its result
    // is returned.
    if (key == key_mouse_left) {
        if (state == state_down)
            m_pressed.emit(true);
        else if (state == state_up)
            m_pressed.emit(false);
    }
    return Control::on_key(key, state);
}

PowerupPanel::PowerupPanel(ControlIniter& initer) : Control(initer) {}

PowerupPanel::~PowerupPanel()
{
    m_links.disconnect_all();
    // The calls still queued run as their tasks go; the game data may be
    // gone by now, so they find no indicators to show.
    m_indicators.clear();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void PowerupPanel::load()
{
    Control::load();
    std::list<StrCache> names;
    // Each id found becomes an indicator built from its own skin node below the panel's path.
    skin_enum_ids(skin_path(), "indicator", names);
    for (const StrCache& name : names) {
        SharedPtr<Indicator> indicator(new Indicator(Control::independent_initer(skin_path().join_name(name)).self()));
        // The id is read as the name of a Powerup value, and that value keys the map.
        const auto p = static_cast<Powerup>(rtti::EnumDesc<Powerup>::instance()->value_of(name.c_str()));
        m_indicators[p] = indicator;
        attach(indicator.get());
    }
}

void PowerupPanel::on_attached()
{
    Control::on_attached();
    Profile* profile = Profile::current();
    for (auto& [p, indicator] : m_indicators) {
        // A plain copy of the binding, so that each lambda captures its own power-up.
        const Powerup bound = p;
        m_links.connect_deferred(indicator->m_pressed, [this, bound](bool pressed) { on_pressed(pressed, bound); });
        // Any logic event of the sprite, such as the end of the fill effect, re-reads the
        // profile's charge without effect. That call sets the charged bit which show_charge leaves
        // alone while the effect plays.
        if (Sprite* sprite = indicator->sprite().get())
            m_links.connect_deferred(sprite->get_logic().events,
                                     [this, bound](const SpriteLogic::Event&) { show_profile_charge(bound); });
        const Profile::PowerupState* state = held(profile, p);
        // Without a profile state the level is 0, which hides the indicator.
        show_level(p, state ? state->level : 0);
    }
    if (profile) {
        // Charge changes from the profile may play the fill effect, and level changes rebuild the
        // indicator's children.
        m_links.connect_deferred(profile->m_charge_changed,
                                 [this](Powerup p, float charge) { show_charge(p, charge, true); });
        m_links.connect_deferred(profile->m_level_changed, [this](Powerup p, int level) { show_level(p, level); });
    }
}

// Attached again, the panel connects afresh and each press is still told
// once.
void PowerupPanel::on_detach()
{
    m_links.disconnect_all();
    Control::on_detach();
}

Indicator* PowerupPanel::indicator(Powerup p) const
{
    auto it = m_indicators.find(p);
    return it == m_indicators.end() ? nullptr : it->second.get();
}

Vector2<int> PowerupPanel::indicator_center(Powerup p) const
{
    // at() throws for a power-up with no indicator. The centre rounds down: a width of 10 at x 20
    // gives 24.
    const Indicator& control = *m_indicators.at(p);
    const Vector2<int> at = control.position();
    const Vector2<int> size = control.size();
    return {at.x + (size.x - 1) / 2, at.y + (size.y - 1) / 2};
}

void PowerupPanel::select(Powerup p)
{
    m_current = p;
    for (auto& [q, indicator] : m_indicators) {
        // Every picture is re-evaluated, since the previously selected one may show again.
        update_picture(q);
        if (Sprite* sprite = indicator->sprite().get())
            sprite->set_state_bits(k_selected_bit, q == p ? k_selected_bit : 0);
    }
}

void PowerupPanel::show_level(Powerup p, int level)
{
    Indicator* control = indicator(p);
    if (!control)
        return;
    // A level below 1 means not owned: the indicator is hidden and nothing else changes.
    if (level < 1) {
        control->set_shown(false);
        return;
    }
    control->set_shown(true);
    Sprite* sprite = control->sprite().get();
    if (!sprite)
        return;
    // The level goes into bits 8 and 9 of the state word, so level 2 gives 0x200.
    sprite->set_state_bits(k_level_mask, level << 8);
    // The new level's backdrop and picture are copied below the sprite, and the charge is then
    // shown against this level's need.
    const PowerupLevelData& entry = GameData::instance()->powerup_levels(static_cast<int>(p)).level(level);
    replace_child(*sprite, k_back, entry.back);
    replace_child(*sprite, k_poweruppanel_picture, entry.sprite);
    show_profile_charge(p);
}

void PowerupPanel::show_profile_charge(Powerup p)
{
    if (const Profile::PowerupState* state = held(Profile::current(), p))
        show_charge(p, state->charge, false);
}

void PowerupPanel::show_charge(Powerup p, float charge, bool effect)
{
    const Profile* profile = Profile::current();
    Indicator* control = indicator(p);
    // Nothing is shown for a power-up that the profile does not hold, or that has no indicator or
    // sprite.
    if (!held(profile, p) || !control || !control->sprite())
        return;
    Sprite& sprite = *control->sprite();
    // The level data's param1 is the charge needed for a full bar.
    const int b = bar_height(charge, profile->powerup_level_data(static_cast<int>(p)).param1);
    auto* filler = dynamic_cast<ImageSprite*>(sprite.find(k_poweruppanel_filler, false));
    if (filler) {
        // The image moves up by b pixels and its texture starts b rows above its bottom. With b at
        // 43, the position is -43, the texture begins at row 29, and only the lowest 43 rows show.
        filler->set_position({0.0f, static_cast<float>(-b)});
        filler->set_tbegin({0, k_bar - b});
    }
    const bool full = charged(profile, p);
    // Only the profile's charge signal passes effect, so re-reading the charge never replays the
    // fill.
    if (full && effect) {
        // The charged bit waits for the effect's end, an event of the
        // indicator's sprite.
        SharedPtr<Sprite> fill;
        read_skin_value(SkinPath("effects.powerup_fill"), fill);
        if (fill && filler) {
            fill->set_temporary(true);
            filler->add_child(fill);
        }
        if (GameHost* game = GameHost::current()) {
            game->play_sound(StrCache("bonus_ready"));
            const StrCache& hint = GameData::instance()->powerup_levels(static_cast<int>(p)).hint;
            if (!hint.empty())
                game->show_talk(hint, false);
        }
        update_picture(p);
        return;
    }
    // The bit is also cleared when the charge falls below the need.
    sprite.set_state_bits(k_charged_bit, full ? k_charged_bit : 0);
    update_picture(p);
}

void PowerupPanel::update_picture(Powerup p)
{
    Indicator* control = indicator(p);
    if (!control || !control->sprite())
        return;
    Sprite* picture = control->sprite()->find(k_poweruppanel_picture, false);
    if (!picture)
        return;
    // The picture shows only on a charged indicator that is not the selected one.
    picture->set_hidden(p == m_current || !charged(Profile::current(), p));
}

void PowerupPanel::on_pressed(bool pressed, Powerup p)
{
    if (pressed)
        m_selected.emit(p);
    else if (option_on(config_control_touch))
        m_selected.emit(k_none);
}

} // namespace vek
