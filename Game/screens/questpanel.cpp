/*
 * Keeps the knapsack, the hint button with its gauge and the notepad in step with the quest held
 * by GameData, and forwards the player's clicks to that quest. The click handlers are connected
 * deferred from construction, and the quest's signals only between attach and detach. On attach,
 * the knapsack, notepad and gauge are first filled from the current profile and quest. Every
 * deferred handler goes through unless_closing, so the destructor silences calls still queued by
 * setting m_closing. A gift flies a still copy of its source through the host's effect layer, then
 * fills or increments a knapsack slot with a skin effect.
 */
#include "Game/screens/questpanel.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"
#include "Game/screens/playframe.h"
#include "Game/screens/zoomframe.h"

#include "sprite/imagesprite.h"
#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "Math/matrix.h"

#include "base/log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek {

namespace {

const StrCache k_questpanel_filler("filler");
const StrCache k_hint_full("hint_full");
const StrCache k_collect_thing("collect_thing");

// Null without game data; each handler then does nothing.
Quest* questpanel_quest()
{
    GameData* data = GameData::instance();
    return data ? &data->quest() : nullptr;
}

// A deferred call still queued when the panel closes returns at once.
template <class F>
auto unless_closing(const bool& closing, F handler)
{
    // The flag is captured by reference and read when the call runs, not when it was queued.
    return [&closing, handler](const auto&... args) {
        if (!closing)
            handler(args...);
    };
}

// Effects are content: a node the skin lacks shows nothing.
SharedPtr<Sprite> questpanel_build_effect(const char* path)
{
    SharedPtr<Sprite> sprite;
    const SkinPath at(path);
    // A missing node yields null rather than a read of an absent node.
    if (skin_has_node(at, false))
        read_skin_value(at, sprite);
    return sprite;
}

float axis_length(const Matrix3& m, int axis)
{
    // The length of a row's first two entries is the scale along that axis, whatever the rotation:
    // a row of (3, 4) gives 5.
    return std::hypot(m.m[axis][0], m.m[axis][1]);
}

} // namespace

QuestPanel::QuestPanel(PlayFrame* host, ControlIniter& initer)
    : Control(initer),
      m_host(host),
      m_knapsack(child_initer(StrCache("knapsack")).self()),
      m_hint(child_initer(StrCache("hint")).self()),
      m_notepad(child_initer(StrCache("notepad")).self())
{
    // Connected with the panel as key, so that the destructor can disconnect both clicks by this.
    m_knapsack.thing_clicked.connect_deferred(
        unless_closing(m_closing, [this](StrCache thing, KeyState state) { on_thing_clicked(thing, state); }), this);
    m_hint.clicked.connect_deferred(unless_closing(m_closing, [this] { on_hint_clicked(); }), this);
}

QuestPanel::~QuestPanel()
{
    // Removing the panel's tasks runs the calls still queued: they must
    // find the panel closing, not reach the quest or the host from here.
    m_closing = true;
    m_knapsack.thing_clicked.disconnect(this);
    m_hint.clicked.disconnect(this);
    disconnect_quest();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void QuestPanel::on_attached()
{
    Control::on_attached();
    const Profile* player = Profile::current();
    if (player)
        for (std::size_t i = 0; i < player->m_things.size(); ++i)
            m_knapsack.set_slot(static_cast<unsigned>(i), player->m_things[i].thing, player->m_things[i].count);
    m_knapsack.snap_layout();
    m_notepad.reload_tasks();
    Quest* q = questpanel_quest();
    // Without a quest or a player the gauge shows 0. It is set without effects, so attaching never
    // announces a full charge.
    set_hint_charge(q && player ? q->hint_charge() : 0, false);
    // Without a quest, none of the quest's signals are connected.
    if (!q)
        return;
    Connections& links = m_quest_links;
    links.connect_deferred(q->m_thing_given, unless_closing(m_closing, [this](StrCache thing, unsigned long index,
                                                                              SharedPtr<Sprite> from) {
                               on_thing_given(thing, index, from);
                           }));
    links.connect_deferred(q->m_thing_taken,
                           unless_closing(m_closing, [this](StrCache thing) { on_thing_removed(thing); }));
    links.connect_deferred(q->m_thing_selected,
                           unless_closing(m_closing, [this](StrCache thing) { on_thing_selected(thing); }));
    links.connect_deferred(q->m_task_added, unless_closing(m_closing, [this](StrCache task) { on_task_added(task); }));
    links.connect_deferred(q->m_task_removed,
                           unless_closing(m_closing, [this](StrCache task) { on_task_removed(task); }));
    links.connect_deferred(q->m_hint_charge_changed,
                           unless_closing(m_closing, [this](int charge) { set_hint_charge(charge, true); }));
}

void QuestPanel::on_detach()
{
    // Calls already queued still run.
    disconnect_quest();
    Control::on_detach();
}

void QuestPanel::disconnect_quest()
{
    m_quest_links.disconnect_all();
}

void QuestPanel::on_thing_clicked(StrCache thing, KeyState state)
{
    // An absent thing's index, -1, is no slot: not complete.
    const bool complete = m_knapsack.is_complete(static_cast<unsigned>(m_knapsack.index_of(thing)));
    // The quest decides what the click does, told whether the thing's slot is complete.
    if (Quest* q = questpanel_quest())
        q->on_thing_click(thing, state, complete);
}

void QuestPanel::on_hint_clicked()
{
    if (Quest* q = questpanel_quest())
        q->use_hint();
}

void QuestPanel::on_thing_selected(StrCache thing)
{
    m_knapsack.select(thing);
}

void QuestPanel::on_task_added(StrCache task)
{
    m_notepad.add_task(task);
}

void QuestPanel::on_task_removed(StrCache task)
{
    m_notepad.remove_task(task);
}

// --- The hint gauge.

int QuestPanel::gauge_fill(int charge)
{
    // Clamped before the product: a damaged profile's charge would overflow it.
    const int clamped = std::clamp(charge, 0, Quest::max_hint_charge);
    // When the maximum is even, half of it gives 36 of the 72 pixels; a negative charge gives 0.
    return clamped * k_gauge_height / Quest::max_hint_charge;
}

ImageSprite* QuestPanel::filler() const
{
    Sprite* button = m_hint.sprite().get();
    // Null when the button has no sprite or its filler is no ImageSprite.
    return button ? dynamic_cast<ImageSprite*>(button->find(k_questpanel_filler, false)) : nullptr;
}

void QuestPanel::set_hint_charge(int charge, bool effects)
{
    const int fill = gauge_fill(charge);
    // A hint button drawn without a gauge has none to fill.
    if (ImageSprite* gauge = filler()) {
        // A fill of 18 moves the image up 18 and starts its texture at row 54, so its bottom 18
        // rows show.
        gauge->set_position(Vector2<float>(0.0f, static_cast<float>(-fill)));
        gauge->set_tbegin(Vector2<int>(0, k_gauge_height - fill));
    }
    // The sound and effect come only with effects on, on a shown panel, at a full charge or more;
    // every such change plays them again.
    if (!effects || !is_shown() || charge < Quest::max_hint_charge)
        return;
    if (GameHost* game = GameHost::current())
        game->play_sound(k_hint_full);
    if (!m_host)
        return;
    const Vector2<int> at = m_hint.position();
    const Vector2<int> extent = m_hint.size();
    // The button's centre rounds down, in the panel's coordinates, then is converted in place to
    // screen coordinates.
    Vector2<int> centre(at.x + (extent.x - 1) / 2, at.y + (extent.y - 1) / 2);
    local_to_screen(centre);
    m_host->play_effect(SkinPath("effects.hint_ready"),
                        Vector2<float>(static_cast<float>(centre.x), static_cast<float>(centre.y)), false);
}

// --- Things given and taken.

void QuestPanel::on_thing_given(StrCache thing, unsigned long index, SharedPtr<Sprite> from)
{
    // Only a shown panel with a host flies the copy; the slot is filled either way.
    if (from && is_shown() && m_host)
        fly_copy(*from);
    add_thing(thing, index);
}

void QuestPanel::fly_copy(Sprite& from)
{
    const SharedPtr<Sprite> copy = copy_sprite(&from);
    if (!copy)
        return;
    // A still picture of the source: always active, nothing animates it.
    copy->set_state_condition(0, 0);
    copy->for_each_child(
        [](Sprite* below) {
            below->clear_controllers();
            below->set_deformer(nullptr);
        },
        true);
    copy->clear_controllers();
    copy->set_deformer(nullptr);
    const Matrix3& world = from.world_transform();
    // The translation row of the source's world transform is its scene position. A ZoomFrame host
    // maps it through its zoom and offset; any other host just rounds it.
    const Vector2<float> scene(world.m[2][0], world.m[2][1]);
    const auto* view = dynamic_cast<const ZoomFrame*>(m_host);
    const float zoom = view ? view->zoom() : 1.0f;
    const Vector2<int> screen =
        view ? view->scene_to_screen(scene) : Vector2<int>(ZoomFrame::nearest(scene.x), ZoomFrame::nearest(scene.y));
    copy->set_position(Vector2<float>(static_cast<float>(screen.x), static_cast<float>(screen.y)));
    // The source's world scale times the zoom, so the copy matches the source's size on the
    // screen.
    copy->set_scale(Vector2<float>(axis_length(world, 0) * zoom, axis_length(world, 1) * zoom));
    // Placed on the screen, not below a parent.
    copy->set_inherit_bits(IF_TRANSFORMATION, 0);
    copy->set_hidden(false);
    // The skin's disappear effect is merged into the copy, which the effect layer removes once its
    // timer has finished.
    copy->merge_from(questpanel_build_effect("effects.pickup_thing.disappear"));
    m_host->attach_effect(copy);
}

void QuestPanel::merge_effect(Sprite* into, const char* path)
{
    // A null slot sprite gets no effect.
    if (into)
        into->merge_from(questpanel_build_effect(path));
}

void QuestPanel::add_thing(StrCache thing, unsigned long index)
{
    const bool shown = is_shown();
    const int k = m_knapsack.index_of(thing);
    // A new thing takes the slot at the profile's index with a count of 1.
    if (k == -1) {
        m_knapsack.set_slot(static_cast<unsigned>(index), thing, 1);
        if (shown)
            merge_effect(m_knapsack.slot_sprite(static_cast<unsigned>(index)), "effects.pickup_thing.appear");
    } else {
        // A thing already held gains one. If that completes it, the complete effect and sound
        // play, otherwise the add effect.
        m_knapsack.increment_count(k);
        if (shown) {
            Sprite* slot = m_knapsack.slot_sprite(static_cast<unsigned>(k));
            if (m_knapsack.is_complete(static_cast<unsigned>(k))) {
                merge_effect(slot, "effects.pickup_thing.complete");
                if (GameHost* game = GameHost::current())
                    game->play_sound(k_collect_thing);
            } else {
                merge_effect(slot, "effects.pickup_thing.add");
            }
        }
    }
    // Only a hidden panel snaps the knapsack's layout here.
    if (!shown)
        m_knapsack.snap_layout();
}

void QuestPanel::on_thing_removed(StrCache thing)
{
    const int k = m_knapsack.index_of(thing);
    // A thing missing from the knapsack is reported, and the slots stay unchanged.
    if (k == -1) {
        report_assertion("Game/questpanel", 87,
                         ("Thing " + std::string(thing.c_str()) + " not found in knapsack.").c_str());
    } else {
        // The slot is emptied with no thing and a count of 0, then the knapsack is compacted.
        m_knapsack.set_slot(static_cast<unsigned>(k), StrCache(), 0);
        m_knapsack.compact();
    }
    if (!is_shown())
        m_knapsack.snap_layout();
}

} // namespace vek
