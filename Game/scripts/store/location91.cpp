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

#include <array>
#include <deque>
#include <iterator>
#include <optional>
#include <string>

namespace vek {
namespace store {

using namespace script;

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

    std::array<std::optional<ClickTrigger>, k_papers> take_paper;
    // Refresh, greeting, grapnel, weapons, trap set, trap sprung.
    std::array<std::optional<EnterTrigger>, 6> enter;
    std::optional<EventTrigger> store_check;
    std::optional<ClickTrigger> first_click;
    std::optional<ClickTrigger> click_closed;
    std::optional<EnterTrigger> reset_chat;
    std::optional<ClickTrigger> chat;
    std::optional<ClickTrigger> click_welding;
    std::optional<UseTrigger> use_papers;
    std::optional<UseTrigger> use_photo;
    std::optional<UseTrigger> use_claws;
    std::optional<UseTrigger> use_radio;
    std::optional<UseTrigger> use_breakfast;
    // In the order of k_purchases.
    std::array<std::optional<ClickTrigger>, std::size(k_purchases)> buy;
    std::optional<UseTrigger> use_weapons;
};

// Every trigger of the block, whichever event first reaches it.
void declare(TriggerCount& count, Block& b)
{
    for (std::size_t k = 0; k < b.take_paper.size(); ++k)
        count.declare(b.take_paper[k], &b.papers[k]);
    for (auto& enter : b.enter)
        count.declare(enter);
    count.declare(b.store_check, StrCache("store_check"));
    count.declare(b.first_click, &b.merchant);
    count.declare(b.click_closed, &b.merchant);
    count.declare(b.reset_chat);
    count.declare(b.chat, &b.merchant);
    count.declare(b.click_welding, &b.welding);
    count.declare(b.use_papers, &b.merchant, nullptr, nullptr, StrCache("papers"));
    count.declare(b.use_photo, &b.merchant, nullptr, nullptr, StrCache("photo"));
    count.declare(b.use_claws, &b.merchant, nullptr, nullptr, StrCache("ironclaws"));
    count.declare(b.use_radio, &b.merchant, nullptr, nullptr, StrCache("radio"), StrCache("radiooff"));
    count.declare(b.use_breakfast, &b.merchant, nullptr, nullptr, StrCache("breakfast"));
    for (std::size_t i = 0; i < b.buy.size(); ++i)
        count.declare(b.buy[i], &b.line(k_purchases[i].line).zone);
    count.declare(b.use_weapons, &b.merchant, nullptr, nullptr, StrCache("weapons"));
}

// The pointed zone's own cursor, with nothing held.
void point_cursor(QuestZone& zone, const StrCache& cursor, const Call& c)
{
    if (!c.record)
        return;
    set_cursor(c, zone, c.context.held_thing.empty(), cursor);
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

bool location91(const AreaCall& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    QuestContext& context = c.context;
    const int event = c.event;
    QuestData* record = c.record;
    static Block block(run.prefix);
    Block& b = block;
    TriggerCount count(run.names, b.prefix);
    declare(count, b);
    // The store's triggers all belong to its one view.
    const auto step = [&](auto& trigger, const Step& words, auto actions) {
        return run_step(trigger, c, k_location, -1, Order::once_first, words, actions);
    };

    b.man_f.process(event);
    quest.bind_scene_state(event, record, b.man_f, StrCache("man_f"));
    b.welding.process(event, record, context);
    b.merchant.process(event, record, context);
    if (event == quest_event::k_quest_start)
        b.merchant.set_hintable(false);
    point_cursor(b.merchant, k_tell, c);

    for (GoodsLine& line : b.lines) {
        line.level.process(event);
        quest.bind_scene_state(event, record, line.level, line.level_var);
        line.money.process(event);
        quest.bind_scene_state(event, record, line.money, line.money_var);
        line.zone.process(event, record, context);
        if (event == quest_event::k_quest_start)
            line.zone.set_hintable(false);
        point_cursor(line.zone, k_take, c);
    }

    for (int k = 0; k < k_papers; ++k) {
        QuestZone& paper = b.papers[static_cast<std::size_t>(k)];
        paper.process(event, record, context);
        point_cursor(paper, k_take, c);
        if (c.runs_triggers())
            step(*b.take_paper[static_cast<std::size_t>(k)], Step(), [&] {
                quest.play_sound(StrCache("take_thing"));
                quest.set_zone_state(paper, QuestZone::hidden);
                quest.give_thing(StrCache("papers"), SharedPtr<Sprite>(paper.sprite()));
            });
    }

    if (c.runs_triggers()) {
        // Entry: the goods first, then the greetings in order.
        step(*b.enter[0], Step(k_quiet), [&] {
            refresh_goods(quest, b);
            refresh_scene(quest, context);
        });
        step(*b.enter[1], Step(k_once | k_quiet), [&] {
                quest.wait(500);
                quest.say(StrCache("store_enter"));
                quest.add_task(StrCache("store_task1"));
            });
        step(*b.enter[2], Step(k_once | k_quiet, global_is(quest, Quest::grapnel, 1)), [&] {
                quest.wait(500);
                quest.say(StrCache("store_enter_need_grapnel"));
            });
        // Asked on entry only: reading a visited flag stores it.
        const auto weapon_room_seen = [&] { return event == k_enter && quest.location_visited(15); };
        step(*b.enter[3], Step(k_once | k_quiet, weapon_room_seen), [&] {
                quest.wait(500);
                quest.say(StrCache("store_find_weapon"));
                quest.add_task(StrCache("find_weapon"));
            });
        step(*b.enter[4], Step(k_once | k_quiet, global_is(quest, Quest::trap, 1)), [&] {
                quest.set_tag(b.man_f, 1);
                quest.wait(500);
                quest.say(StrCache("store_enter_trap"));
                quest.set_zone_state(b.welding, QuestZone::active);
            });
        step(*b.enter[5], Step(k_once | k_quiet, global_is(quest, Quest::trap, 2)),
             [&] { quest.set_tag(b.man_f, 0); });
        step(*b.store_check, Step(k_quiet), [&] { refresh_goods(quest, b); });

        if (step(*b.first_click, Step(k_once | k_quiet), [&] { quest.say(StrCache("store_first_click_merchant")); }))
            return false;
        step(*b.click_closed, Step(k_quiet, global_is(quest, Quest::store_task1_t, 0)),
             [&] { quest.say(StrCache("store_click_merchant1")); });
    }

    b.click_count.process(event);
    b.talks_mask.process(event);
    if (!c.runs_triggers())
        return true;

    step(*b.reset_chat, Step(k_quiet), [&] {
        quest.set_tag(b.click_count, 0);
        quest.set_tag(b.talks_mask, 0);
    });
    step(*b.chat, Step(k_quiet, [&] { return quest.global_value(Quest::store_task1_t) != 0; }),
         [&] { chat(quest, b); });
    step(*b.click_welding, Step(k_quiet), [&] { quest.say(StrCache("store_click_weldingapparatus")); });
    step(*b.use_papers, Step(), [&] {
        quest.take_thing(StrCache("papers"));
        quest.remove_task(StrCache("store_task1"));
        quest.say(StrCache("store_use_papers"));
        quest.set_tag(*quest.global_tag(Quest::store_task1_t), 1);
        refresh_goods(quest, b);
        refresh_scene(quest, context);
    });
    step(*b.use_photo, Step(), [&] {
        quest.say(StrCache("store_use_photo"));
        quest.take_thing(StrCache("photo"));
        quest.remove_task(StrCache("photo"));
        quest.play_sound(StrCache("take_thing"));
        quest.give_thing(StrCache("ironclaws"), SharedPtr<Sprite>());
    });
    step(*b.use_claws, Step(k_quiet), [&] { quest.say(StrCache("store_use_ironclaws")); });
    step(*b.use_radio, Step(k_quiet), [&] { quest.say(StrCache("store_use_radio")); });
    step(*b.use_breakfast, Step(k_quiet), [&] { quest.say(StrCache("store_use_breakfast")); });

    for (std::size_t i = 0; i < b.buy.size(); ++i) {
        const Purchase& p = k_purchases[i];
        GoodsLine& line = b.line(p.line);
        const auto on_offer = [&] { return quest.get_tag(line.level) == p.level; };
        Step offer = pending_is(k_not_counted, [&] { return p.hints && on_offer() && quest.get_tag(line.money) == 1; });
        offer.condition = on_offer;
        step(*b.buy[i], offer, [&] { purchase(quest, context, b, p); });
    }

    step(*b.use_weapons, Step(), [&] {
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
