// Location 91, the store: eight papers to pick up, the merchant with his
// greetings, chat, first task and exchanges, and six lines of goods, each
// shown by one zone that offers the line's lowest level on sale.
#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/quest/location.h"
#include "Game/quest/store.h"
#include "Game/scripts/scriptstep.h"
#include "Game/scripts/store/storeblocks.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "base/exceptions.h"
#include "base/sharedobject.h"
#include "base/strcache.h"

#include <deque>
#include <string>

namespace vek {
namespace store {

namespace {

const StrCache k_take("take");
const StrCache k_tell("tell");

constexpr int k_location = Quest::store_location_id;
constexpr int k_lines = 6;
constexpr int k_papers = 8;
// The random chats of a visit: talks 1 to 3, one mask bit each.
constexpr int k_chats = 3;
constexpr int k_all_chats = (1 << k_chats) - 1;

// One purchase trigger: line, level, whether it hints, and the talk said
// after a clock is bought while the merchant is not busy with the trap.
struct Purchase {
    int line;
    int level;
    bool hints;
    const char* clock_talk;
};

// Highest level first, so that a purchase's refresh, which moves the line's
// level up, cannot reach a trigger of the same line in the same click.
const Purchase k_purchases[] = {
    {1, 2, true, nullptr},
    {1, 1, true, nullptr},
    {2, 2, false, "store_buy_clock3"},
    {2, 1, false, "store_buy_clock2"},
    {2, 0, false, "store_buy_clock1"},
    {3, 2, true, nullptr},
    {3, 1, true, nullptr},
    {3, 0, true, nullptr},
    {4, 2, true, nullptr},
    {4, 1, true, nullptr},
    {4, 0, true, nullptr},
    {5, 2, true, nullptr},
    {5, 1, true, nullptr},
    {5, 0, true, nullptr},
    {6, 2, false, nullptr},
    {6, 1, true, nullptr},
    {6, 0, true, nullptr},
};

std::string line_name(const char* before, int line, const char* after)
{
    return before + std::to_string(line) + after;
}

// The tags and zone of one goods line; the tags are bound to the scene's
// variables of the same names.
struct GoodsLine {
    GoodsLine(const std::string& prefix, int line)
        : level_var(line_name("p", line, "_level")), money_var(line_name("p", line, "_enough_money")),
          level(prefix, level_var.c_str(), 0), money(prefix, money_var.c_str(), 0),
          zone(prefix, line_name("powerup", line, ""), QuestZone::hidden, "")
    {
    }

    StrCache level_var;
    StrCache money_var;
    QuestTag level;
    QuestTag money;
    QuestZone zone;
};

struct Block {
    explicit Block(const std::string& base) : prefix(base + "." + std::to_string(k_location))
    {
        for (int line = 1; line <= k_lines; ++line)
            lines.emplace_back(prefix, line);
        for (int k = 1; k <= k_papers; ++k)
            papers.emplace_back(prefix, line_name("paper", k, ""), QuestZone::active, "{#zones.paper}");
        // Every trigger is built with the block, so that each keeps its
        // number whichever event first reaches the block.
        for (std::size_t k = 0; k < papers.size(); ++k)
            take_paper.emplace_back(trigger_name(prefix, static_cast<int>(k)), &papers[k]);
        for (int n = 8; n <= 13; ++n)
            enter.emplace_back(trigger_name(prefix, n));
        for (const Purchase& p : k_purchases)
            buy.emplace_back(trigger_name(prefix, 25 + static_cast<int>(buy.size())), &line(p.line).zone);
    }

    GoodsLine& line(int l) { return lines[static_cast<std::size_t>(l - 1)]; }

    std::string prefix;
    QuestTag man_f{prefix, "man_f", 0};
    QuestZone welding{prefix, "weldingapparatus", QuestZone::shown, "{#things.weldingapparatus}"};
    QuestZone merchant{prefix, "merchant", QuestZone::active, "{#zones.merchant}"};
    std::deque<GoodsLine> lines;
    std::deque<QuestZone> papers;
    QuestTag click_count{prefix, "rt_merchant_click_count", 0};
    QuestTag talks_mask{prefix, "rt_merchant_talks_mask", 0};

    // 0-7
    std::deque<ClickTrigger> take_paper;
    // 8-13: refresh, greeting, grapnel, weapons, trap set, trap sprung.
    std::deque<EnterTrigger> enter;
    EventTrigger store_check{trigger_name(prefix, 14), StrCache("store_check")};
    ClickTrigger first_click{trigger_name(prefix, 15), &merchant};
    ClickTrigger click_closed{trigger_name(prefix, 16), &merchant};
    EnterTrigger reset_chat{trigger_name(prefix, 17)};
    ClickTrigger chat{trigger_name(prefix, 18), &merchant};
    ClickTrigger click_welding{trigger_name(prefix, 19), &welding};
    UseTrigger use_papers{trigger_name(prefix, 20), &merchant, nullptr, nullptr, StrCache("papers")};
    UseTrigger use_photo{trigger_name(prefix, 21), &merchant, nullptr, nullptr, StrCache("photo")};
    UseTrigger use_claws{trigger_name(prefix, 22), &merchant, nullptr, nullptr, StrCache("ironclaws")};
    UseTrigger use_radio{trigger_name(prefix, 23), &merchant, nullptr, nullptr, StrCache("radio"),
                         StrCache("radiooff")};
    UseTrigger use_breakfast{trigger_name(prefix, 24), &merchant, nullptr, nullptr, StrCache("breakfast")};
    // 25-41, in the order of k_purchases.
    std::deque<ClickTrigger> buy;
    UseTrigger use_weapons{trigger_name(prefix, 42), &merchant, nullptr, nullptr, StrCache("weapons")};
};

// The pointed zone's own cursor, with nothing held.
void point_cursor(QuestZone& zone, const StrCache& cursor, QuestContext& context, int event, QuestData* record)
{
    if (event != 19 || !record || !context.held_thing.empty())
        return;
    auto* pointed = static_cast<QDGetPointedZone*>(record);
    if (pointed->zone == &zone)
        pointed->cursor = cursor;
}

// The purchase question's picture; none when it does not load.
SharedPtr<Sprite> goods_picture(StoreGoods& goods)
{
    try {
        return SharedPtr<Sprite>(goods.picture.get());
    } catch (const Exception&) {
        return SharedPtr<Sprite>();
    }
}

// What each line offers now, into its tags, zone and caption, and the
// offered levels into "store_commodities" once the store is open. A line
// with nothing on offer keeps its tags.
void refresh_goods(Quest& quest, Block& block)
{
    QuestTag& offer = *quest.global_tag(Quest::store_commodities);
    quest.set_tag(offer, 0);
    for (int l = 1; l <= k_lines; ++l) {
        GoodsLine& line = block.line(l);
        quest.set_zone_state(line.zone, QuestZone::hidden);
        for (int level = 0;; ++level) {
            StoreGoods goods;
            quest.goods(l, level, goods);
            if (!goods.exists)
                break;
            if (!goods.offered)
                continue;
            quest.set_tag(line.level, level);
            quest.set_tag(line.money, goods.affordable ? 1 : 0);
            quest.set_zone_state(line.zone, QuestZone::active);
            if (!goods.caption.empty())
                quest.set_zone_caption(line.zone, goods.caption);
            else if (!goods.thing.empty())
                quest.set_zone_caption(line.zone, script::thing_desc(goods.thing));
            else
                quest.set_zone_caption(line.zone, std::string());
            if (quest.is_store_open()) {
                const int shift = 3 * l;
                const int bits = quest.global_value(Quest::store_commodities);
                quest.set_tag(offer, (bits & ~(7 << shift)) | ((level + 1) << shift));
            }
            break;
        }
    }
}

// The scene's texts show prices: laid out again after the goods changed,
// and only while the store is on screen.
void refresh_scene(Quest& quest, QuestContext& context)
{
    if (quest.is_current_location(k_location) && context.location->scene)
        context.location->scene->handler_changed();
}

void set_talk_var(const char* key, const std::string& value)
{
    if (GameHost* game = GameHost::current())
        game->set_talk_var(key, value);
}

void set_talk_picture(SharedPtr<Sprite> picture)
{
    if (GameHost* game = GameHost::current())
        game->set_talk_picture(std::move(picture));
}

// The merchant's chat: two different random talks a visit, then the same
// remark. The mask comes from the profile and so from the console too: with
// every talk's bit set there is no talk left to draw.
void chat(Quest& quest, Block& block)
{
    if (quest.get_tag(block.click_count) > 1) {
        quest.say(StrCache("store_click_merchant2"));
        return;
    }
    const int mask = quest.get_tag(block.talks_mask);
    if ((mask & k_all_chats) == k_all_chats) {
        quest.say(StrCache("store_click_merchant2"));
        return;
    }
    int i = 0;
    do
        i = static_cast<int>(static_cast<long long>(sprite_random() % 32768) * k_chats / 32768);
    while (mask & (1 << i));
    quest.say_numbered(StrCache("store_click_merchant_r"), i + 1);
    quest.increment_tag(block.click_count);
    quest.set_tag(block.talks_mask, mask | (1 << i));
}

void purchase(Quest& quest, QuestContext& context, Block& block, const Purchase& p)
{
    GoodsLine& line = block.line(p.line);
    if (quest.global_value(Quest::store_task1_t) == 0) {
        quest.say(StrCache("store_no_task1"));
        return;
    }
    if (quest.get_tag(line.money) != 1) {
        quest.say(StrCache("store_no_money"));
        return;
    }
    set_talk_var("commodity", line.zone.caption());
    {
        StoreGoods goods;
        quest.goods(p.line, p.level, goods);
        set_talk_var("cost", std::to_string(goods.cost));
        set_talk_picture(goods_picture(goods));
    }
    if (quest.say(StrCache("store_buy")) != StrCache("yes"))
        return;
    quest.buy_goods(p.line, p.level, line.zone);
    if (p.clock_talk && quest.get_tag(block.man_f) == 0)
        quest.say(StrCache(p.clock_talk));
    // Also after a refused purchase: the offer may have changed meanwhile.
    refresh_goods(quest, block);
    refresh_scene(quest, context);
}

} // namespace

bool location91(Quest& quest, const std::string& base, QuestContext& context, int event, QuestData* record)
{
    static Block block(base);
    Block& b = block;
    const int at = k_location;

    b.man_f.process(event);
    quest.bind_scene_state(event, record, b.man_f, StrCache("man_f"));
    b.welding.process(event, record, context);
    b.merchant.process(event, record, context);
    if (event == 1)
        b.merchant.set_hintable(false);
    point_cursor(b.merchant, k_tell, context, event, record);

    for (GoodsLine& line : b.lines) {
        line.level.process(event);
        quest.bind_scene_state(event, record, line.level, line.level_var);
        line.money.process(event);
        quest.bind_scene_state(event, record, line.money, line.money_var);
        line.zone.process(event, record, context);
        if (event == 1)
            line.zone.set_hintable(false);
        point_cursor(line.zone, k_take, context, event, record);
    }

    for (int k = 0; k < k_papers; ++k) {
        QuestZone& paper = b.papers[static_cast<std::size_t>(k)];
        paper.process(event, record, context);
        point_cursor(paper, k_take, context, event, record);
        if (event < 19)
            run_trigger(b.take_paper[static_cast<std::size_t>(k)], event, record, context, at, default_flags, [&] {
                quest.play_sound(StrCache("take_thing"));
                quest.set_zone_state(paper, QuestZone::hidden);
                quest.give_thing(StrCache("papers"), SharedPtr<Sprite>(paper.sprite()));
            });
    }

    if (event < 19) {
        // Entry: the goods first, then the greetings in order.
        run_trigger(b.enter[0], event, record, context, at, uncounted, [&] {
            refresh_goods(quest, b);
            refresh_scene(quest, context);
        });
        run_trigger(
            b.enter[1], event, record, context, at, [&](TriggerFlags& flags) { once(b.enter[1], flags); },
            [&] {
                quest.wait(500);
                quest.say(StrCache("store_enter"));
                quest.add_task(StrCache("store_task1"));
            });
        run_trigger(
            b.enter[2], event, record, context, at,
            [&](TriggerFlags& flags) {
                once(b.enter[2], flags);
                flags.enabled = flags.enabled && quest.global_value(Quest::grapnel) == 1;
            },
            [&] {
                quest.wait(500);
                quest.say(StrCache("store_enter_need_grapnel"));
            });
        run_trigger(
            b.enter[3], event, record, context, at,
            [&](TriggerFlags& flags) {
                once(b.enter[3], flags);
                // Asked on entry only: reading a visited flag stores it.
                flags.enabled = flags.enabled && flags.matched && quest.location_visited(15);
            },
            [&] {
                quest.wait(500);
                quest.say(StrCache("store_find_weapon"));
                quest.add_task(StrCache("find_weapon"));
            });
        run_trigger(
            b.enter[4], event, record, context, at,
            [&](TriggerFlags& flags) {
                once(b.enter[4], flags);
                flags.enabled = flags.enabled && quest.global_value(Quest::trap) == 1;
            },
            [&] {
                quest.set_tag(b.man_f, 1);
                quest.wait(500);
                quest.say(StrCache("store_enter_trap"));
                quest.set_zone_state(b.welding, QuestZone::active);
            });
        run_trigger(
            b.enter[5], event, record, context, at,
            [&](TriggerFlags& flags) {
                once(b.enter[5], flags);
                flags.enabled = flags.enabled && quest.global_value(Quest::trap) == 2;
            },
            [&] { quest.set_tag(b.man_f, 0); });
        run_trigger(b.store_check, event, record, context, at, uncounted, [&] { refresh_goods(quest, b); });

        if (run_trigger(
                b.first_click, event, record, context, at, [&](TriggerFlags& flags) { once(b.first_click, flags); },
                [&] { quest.say(StrCache("store_first_click_merchant")); }))
            return false;
        run_trigger(
            b.click_closed, event, record, context, at,
            [&](TriggerFlags& flags) {
                uncounted(flags);
                flags.enabled = flags.enabled && quest.global_value(Quest::store_task1_t) == 0;
            },
            [&] { quest.say(StrCache("store_click_merchant1")); });
    }

    b.click_count.process(event);
    b.talks_mask.process(event);
    if (event > 18)
        return true;

    run_trigger(b.reset_chat, event, record, context, at, uncounted, [&] {
        quest.set_tag(b.click_count, 0);
        quest.set_tag(b.talks_mask, 0);
    });
    run_trigger(
        b.chat, event, record, context, at,
        [&](TriggerFlags& flags) {
            uncounted(flags);
            flags.enabled = flags.enabled && quest.global_value(Quest::store_task1_t) != 0;
        },
        [&] { chat(quest, b); });
    run_trigger(b.click_welding, event, record, context, at, uncounted,
                [&] { quest.say(StrCache("store_click_weldingapparatus")); });
    run_trigger(b.use_papers, event, record, context, at, default_flags, [&] {
        quest.take_thing(StrCache("papers"));
        quest.remove_task(StrCache("store_task1"));
        quest.say(StrCache("store_use_papers"));
        quest.set_tag(*quest.global_tag(Quest::store_task1_t), 1);
        refresh_goods(quest, b);
        refresh_scene(quest, context);
    });
    run_trigger(b.use_photo, event, record, context, at, default_flags, [&] {
        quest.say(StrCache("store_use_photo"));
        quest.take_thing(StrCache("photo"));
        quest.remove_task(StrCache("photo"));
        quest.play_sound(StrCache("take_thing"));
        quest.give_thing(StrCache("ironclaws"), SharedPtr<Sprite>());
    });
    run_trigger(b.use_claws, event, record, context, at, uncounted,
                [&] { quest.say(StrCache("store_use_ironclaws")); });
    run_trigger(b.use_radio, event, record, context, at, uncounted, [&] { quest.say(StrCache("store_use_radio")); });
    run_trigger(b.use_breakfast, event, record, context, at, uncounted,
                [&] { quest.say(StrCache("store_use_breakfast")); });

    for (std::size_t i = 0; i < b.buy.size(); ++i) {
        const Purchase& p = k_purchases[i];
        GoodsLine& line = b.line(p.line);
        run_trigger(
            b.buy[i], event, record, context, at,
            [&](TriggerFlags& flags) {
                const bool on_offer = quest.get_tag(line.level) == p.level;
                flags.pending = p.hints && on_offer && quest.get_tag(line.money) == 1;
                flags.counted = false;
                flags.enabled = flags.enabled && on_offer;
            },
            [&] { purchase(quest, context, b, p); });
    }

    run_trigger(b.use_weapons, event, record, context, at, default_flags, [&] {
        quest.say(StrCache("store_use_merchant_weapons"));
        quest.take_thing(StrCache("weapons"));
        quest.remove_task(StrCache("find_weapon"));
        quest.play_sound(StrCache("take_thing"));
        quest.set_zone_state(b.welding, QuestZone::hidden);
        quest.give_thing(StrCache("weldingapparatus"), SharedPtr<Sprite>(b.welding.sprite()));
    });
    return true;
}

} // namespace store
} // namespace vek
