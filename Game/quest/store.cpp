// The store's goods, their purchase and the price texts of its scene.
#include "Game/quest/quest.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/location.h"

#include "base/numconvert.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vek {

namespace {

// Lines are numbered 1 to k_lines by callers and levels 0 to k_levels - 1; goods_row converts the
// line to a table index.
constexpr int k_lines = 6;
constexpr int k_levels = 3;

// When goods are offered, besides not being bought yet.
enum class Offer {
    never,
    always,
    visited,       // location `value` visited
    after_equal,   // the level below bought and `tag` equal to `value`
    after_above,   // the level below bought and `tag` above 0
    after_visited, // the level below bought and location `value` visited
};

// One cell of k_goods: a null thing means no quest thing is given (the clock line), replaced is
// the thing taken back on purchase, and powerup with level is the power-up level granted.
struct GoodsRow {
    const char* thing;
    const char* replaced;
    Powerup powerup;
    int level;
    int cost;
    // Whether goods still on offer but unaffordable count in cheapest_missing_gold; the clock line
    // and frog3 do not.
    bool needed;
    const char* caption;
    const char* picture;
    Offer offer;
    // tag is read only by after_equal and after_above, and value only by visited, after_equal and
    // after_visited; the other kinds ignore both.
    Quest::GlobalTag tag;
    int value;
};

using G = Quest::GlobalTag;

// By line, then level. The last frog costs less than the second.
const GoodsRow k_goods[k_lines][k_levels] = {
    {
        {"pick", nullptr, Powerup::hammer, 1, 0, false, nullptr, nullptr, Offer::never, G::trap, 0},
        {"pick2", "pick", Powerup::hammer, 2, 500, true, nullptr, "talks/c1_1.spr", Offer::always, G::trap, 0},
        {"pick3", "pick2", Powerup::hammer, 3, 1200, true, nullptr, "talks/c1_2.spr", Offer::after_equal,
         G::sham_task5, 2},
    },
    {
        {nullptr, nullptr, Powerup::clock, 1, 100, false, "{#zones.sandglass}", "talks/c2_0.spr", Offer::always,
         G::trap, 0},
        {nullptr, nullptr, Powerup::clock, 2, 250, false, "{#zones.waterglass}", "talks/c2_1.spr",
         Offer::after_visited, G::trap, 19},
        {nullptr, nullptr, Powerup::clock, 3, 500, false, "{#zones.clepsydra}", "talks/c2_2.spr", Offer::after_above,
         G::trap, 0},
    },
    {
        {"dynamite", nullptr, Powerup::bomb, 1, 750, true, nullptr, "talks/c3_0.spr", Offer::always, G::trap, 0},
        {"dynamite2", nullptr, Powerup::bomb, 2, 1200, true, nullptr, "talks/c3_1.spr", Offer::after_equal,
         G::sham_task5, 2},
        {"dynamite3", "dynamite2", Powerup::bomb, 3, 2500, true, nullptr, "talks/c3_2.spr", Offer::after_equal,
         G::trap, 2},
    },
    {
        {"scissors", nullptr, Powerup::nippers, 1, 1000, true, nullptr, "talks/c4_0.spr", Offer::visited, G::trap,
         13},
        {"nippers", nullptr, Powerup::nippers, 2, 1500, true, nullptr, "talks/c4_1.spr", Offer::after_equal,
         G::sham_task5, 2},
        {"metalscissors", nullptr, Powerup::nippers, 3, 3000, true, nullptr, "talks/c4_2.spr", Offer::after_equal,
         G::trap, 2},
    },
    {
        {"battery", nullptr, Powerup::shocker, 1, 1000, true, nullptr, "talks/c5_0.spr", Offer::visited, G::trap,
         13},
        {"battery2", nullptr, Powerup::shocker, 2, 2200, true, nullptr, "talks/c5_1.spr", Offer::after_equal,
         G::way22to26, 1},
        {"battery3", nullptr, Powerup::shocker, 3, 3000, true, nullptr, "talks/c5_2.spr", Offer::after_above,
         G::trap, 0},
    },
    {
        {"frog", nullptr, Powerup::frog, 1, 1300, true, nullptr, "talks/c6_0.spr", Offer::visited, G::trap, 19},
        {"frog2", "frog", Powerup::frog, 2, 2600, true, nullptr, "talks/c6_1.spr", Offer::after_equal, G::way22to26,
         1},
        {"frog3", "frog2", Powerup::frog, 3, 2400, false, nullptr, "talks/c6_2.spr", Offer::after_above, G::trap, 0},
    },
};

// Out-of-range pairs give null, which goods() reports as exists false; for example (6, 2) gives
// k_goods[5][2], frog3, while (7, 0) or (1, 3) give null.
const GoodsRow* goods_row(int line, int level)
{
    if (line < 1 || line > k_lines || level < 0 || level >= k_levels)
        return nullptr;
    return &k_goods[line - 1][level];
}

// Dereferenced without a check, so every caller needs a current profile.
Profile& store_profile()
{
    return *Profile::current();
}

} // namespace

std::string Quest::goods_tag(int line, int level)
{
    return "__commodity" + std::to_string(line) + "_" + std::to_string(level);
}

bool Quest::goods_bought(int line, int level) const
{
    // Looked up without inserting: the scene asks on every layout.
    const auto& tags = store_profile().m_tags;
    const auto found = tags.find(goods_tag(line, level));
    // A tag that is present but holds 0 counts as not bought.
    return found != tags.end() && found->second > 0;
}

bool Quest::is_store_open()
{
    // While closed, nothing is affordable, cheapest_missing_gold gives 0 and every cost text reads
    // "_ _".
    return global_value(store_task1_t) > 0;
}

void Quest::goods(int line, int level, StoreGoods& out)
{
    // Reset first: callers reuse one StoreGoods, and an out-of-range pair must not keep fields
    // from the previous call.
    out = StoreGoods();
    const GoodsRow* row = goods_row(line, level);
    if (!row)
        return;
    out.exists = true;
    out.cost = row->cost;
    out.needed = row->needed;
    if (row->caption)
        out.caption = row->caption;
    if (row->thing)
        out.thing = StrCache(row->thing);
    if (row->replaced)
        out.replaced = StrCache(row->replaced);
    out.powerup = static_cast<int>(row->powerup);
    out.level = row->level;
    if (row->picture)
        out.picture.set_name(row->picture);

    bool offered = false;
    switch (row->offer) {
    case Offer::never:
        break;
    case Offer::always:
        offered = true;
        break;
    case Offer::visited:
        offered = location_visited(row->value);
        break;
    // The after_ kinds appear only at levels 1 and 2 of the table, so level - 1 is a real level;
    // dynamite2, for instance, is offered once dynamite (3, 0) is bought and sham_task5 equals 2.
    case Offer::after_equal:
        offered = goods_bought(line, level - 1) && global_value(row->tag) == row->value;
        break;
    case Offer::after_above:
        offered = goods_bought(line, level - 1) && global_value(row->tag) > 0;
        break;
    case Offer::after_visited:
        offered = goods_bought(line, level - 1) && location_visited(row->value);
        break;
    }
    // Already-bought goods are never offered, so a level closes itself once bought and the next
    // level's after_ rule can open.
    out.offered = offered && !goods_bought(line, level);
    // Independent of offered: with 1000 gold, a cost of 1200 is unaffordable whether or not the
    // goods are on offer.
    out.affordable = store_profile().m_gold >= row->cost && is_store_open();
}

void Quest::buy_goods(int line, int level, QuestZone& zone)
{
    StoreGoods goods;
    this->goods(line, level, goods);
    // Nothing happens unless the goods are on offer and affordable right now.
    if (!goods.exists || !goods.offered || !goods.affordable)
        return;
    // Before anything changes: the records the purchase gives.
    if (!goods.thing.empty())
        GameData::instance()->thing(goods.thing);
    if (goods.powerup >= 0)
        GameData::instance()->powerup_levels(goods.powerup).level(goods.level);

    play_sound(StrCache("buy"));
    wait(300);
    // The wait runs the main loop, where another purchase may have bought
    // these goods or spent the gold.
    this->goods(line, level, goods);
    // exists is not checked again because the table does not change.
    if (!goods.offered || !goods.affordable)
        return;
    // The zone is hidden before the gold is spent and the tag set, so it cannot be used a second
    // time during the waits below.
    set_zone_state(zone, QuestZone::hidden);
    store_profile().spend_gold(goods.cost);
    store_profile().set_tag(goods_tag(line, level), 1);
    if (!goods.thing.empty()) {
        // The old tool is taken back only if it is held; pick2, for example, takes back pick.
        if (!goods.replaced.empty() && has_thing(goods.replaced))
            take_thing(goods.replaced);
        give_thing_at(goods.thing, zone.center());
        wait(1500);
    }
    if (goods.powerup >= 0)
        give_powerup(static_cast<Powerup>(goods.powerup), goods.level, nullptr);
}

// Each line is walked from level 0 until exists is false, and its first offered, unaffordable,
// needed level gives that line's gap. The result is the smallest gap, or 0 if no line has one.
// Example: with 1000 gold and only dynamite2 (1200) and battery2 (2200) unaffordable, the gaps are
// 200 and 1200, so the result is 200.
int Quest::cheapest_missing_gold()
{
    if (!is_store_open())
        return 0;
    const long long gold = store_profile().m_gold;
    // Wide: the console can set any gold, below zero too.
    long long cheapest = 0;
    bool found = false;
    StoreGoods goods;
    for (int line = 1; line <= k_lines; ++line) {
        for (int level = 0;; ++level) {
            this->goods(line, level, goods);
            if (!goods.exists)
                break;
            if (goods.offered && !goods.affordable && goods.needed) {
                const long long gap = goods.cost - gold;
                if (!found || gap < cheapest)
                    cheapest = gap;
                found = true;
                break;
            }
        }
    }
    // With the store open, unaffordable means gold is below cost, so every gap is at least 1; the
    // clamp only limits gaps beyond int range.
    return static_cast<int>(std::min<long long>(cheapest, std::numeric_limits<int>::max()));
}

// Answers text variables named "cost_p" plus a line: "cost_p3" reads the scene variable "p3_level"
// as the level and yields, say, "1200". It returns false, leaving text unchanged, for other names,
// without a scene, or when the goods do not exist or are not on offer.
bool Quest::store_text_var(const std::string& name, std::string& text)
{
    if (name.compare(0, 6, "cost_p") != 0)
        return false;
    if (!is_store_open()) {
        text = "_ _";
        return true;
    }
    // Asked by the scene's texts: without a scene there is no level to read.
    if (!m_context.location || !m_context.location->scene)
        return false;
    const int line = string_to_int(name.substr(6));
    const int level = m_context.location->scene->get_var(StrCache("p" + std::to_string(line) + "_level"));
    StoreGoods goods;
    this->goods(line, level, goods);
    if (!goods.exists || !goods.offered)
        return false;
    text = std::to_string(goods.cost);
    return true;
}

} // namespace vek
