// The home's three shelf views, opened from the closet shelves of the main
// view: their things, and the ways they close.
#include "Game/scripts/home/home.h"

namespace vek {
namespace home {

using namespace script;

namespace {

// Fills the zone's caption from the thing's name before zone_step marks it as a hintable take. It
// is used for view 1's three tools.
void caption_step(QuestZone& zone, const Call& c, const char* thing)
{
    fill_caption(c, zone, thing_caption, thing);
    zone_step(zone, c, k_hintable, "take");
}

// The shelf view for shelf 1. Step number 1 is the view number, and closing_steps gets this view's
// tag, close zone and t41..t43.
void view1(Home& h, const Call& c)
{
    Quest& q = c.quest;
    zone_step(h.zoom1_close, c, k_not_hintable, "default");
    caption_step(h.pendulumoff, c, "pendulumoff");
    step(*h.t36, c, 1, {}, [&] {
        pick_up(q, h.pendulumoff, "pendulumoff");
        q.say("home_take_pendulumoff");
    });
    caption_step(h.glue, c, "glue");
    step(*h.t37, c, 1, {}, [&] { pick_up(q, h.glue, "glue"); });
    caption_step(h.silkcloth, c, "silkcloth");
    step(*h.t38, c, 1, {}, [&] { pick_up(q, h.silkcloth, "silkcloth"); });
    zone_step(h.sewing1_1, c, k_hintable, "take");
    step(*h.t39, c, 1, {}, [&] { pick_up(q, h.sewing1_1, "sewing"); });
    zone_step(h.sewing1_2, c, k_hintable, "take");
    step(*h.t40, c, 1, {}, [&] { pick_up(q, h.sewing1_2, "sewing"); });
    closing_steps({k_location, 1, h.zoom1_active, h.zoom1_close, *h.t41, *h.t42, *h.t43}, c);
}

// Views 2 and 3 hold the same: two spice places and three sewing pieces,
// made active on entering.
struct SpiceShelf {
    CloseUp view;
    QuestZone* spicery[2];
    QuestZone* sewing[3];
    // Kept in pick-up order: entries 0 and 1 belong to the spice places, and entries 2 to 4 to the
    // sewing pieces.
    ClickTrigger* takes[5];
    EnterTrigger& spice_enter;
    EnterTrigger& sewing_enter;
};

void spice_view(const SpiceShelf& s, const Call& c)
{
    Quest& q = c.quest;
    const int n = s.view.view;
    zone_step(s.view.close, c, k_not_hintable, "default");
    for (int i = 0; i < 5; ++i) {
        // Maps loop index to zone. For example, i = 1 gives spicery[1], and i = 3 gives sewing[1].
        QuestZone& zone = i < 2 ? *s.spicery[i] : *s.sewing[i - 2];
        zone_step(zone, c, k_hintable, "take");
        step(*s.takes[i], c, n, {}, [&] { pick_up(q, zone, i < 2 ? "spicery" : "sewing"); });
    }
    // On entering, the spice places wake only once sham_task5 is 1. The sewing pieces wake only
    // while the player holds homekey.
    step(s.spice_enter, c, n, {k_once, [&q] { return global(q, Quest::sham_task5) == 1; }}, [&] {
        for (QuestZone* zone : s.spicery)
            q.set_zone_state(*zone, QuestZone::active);
    });
    step(s.sewing_enter, c, n, {k_once, [&q] { return holds(q, "homekey"); }}, [&] {
        for (QuestZone* zone : s.sewing)
            q.set_zone_state(*zone, QuestZone::active);
    });
    closing_steps(s.view, c);
}

} // namespace

// Three independent filters, one per shelf view. Each is open while its active tag is 1, using the
// view numbers main_view's shelf rules use.
void shelf_views(Home& h, const Call& c)
{
    Quest& q = c.quest;
    if (q.zoom_filter(1, h.zoom1_active.value() == 1, c.event, c.record))
        view1(h, c);
    // Each SpiceShelf is a temporary built for this one call from the shelf's zones and triggers.
    if (q.zoom_filter(2, h.zoom2_active.value() == 1, c.event, c.record))
        spice_view({{k_location, 2, h.zoom2_active, h.zoom2_close, *h.t51, *h.t52, *h.t53},
                    {&h.spicery2_1, &h.spicery2_2},
                    {&h.sewing2_1, &h.sewing2_2, &h.sewing2_3},
                    {&*h.t44, &*h.t45, &*h.t46, &*h.t47, &*h.t48},
                    *h.t49,
                    *h.t50},
                   c);
    if (q.zoom_filter(3, h.zoom3_active.value() == 1, c.event, c.record))
        spice_view({{k_location, 3, h.zoom3_active, h.zoom3_close, *h.t61, *h.t62, *h.t63},
                    {&h.spicery3_1, &h.spicery3_2},
                    {&h.sewing3_1, &h.sewing3_2, &h.sewing3_3},
                    {&*h.t54, &*h.t55, &*h.t56, &*h.t57, &*h.t58},
                    *h.t59,
                    *h.t60},
                   c);
}

} // namespace home
} // namespace vek
