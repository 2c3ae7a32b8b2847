/*
 * Reads text records of mission boards into MapSpec values and builds a field's board from one
 * record. read_specs walks the text line by line, keeping at most one record open between "map"
 * and "end", and throws Refused with the source name and line number for any malformed line.
 * build_field first checks the size, the masks and the kind count. It then applies the mission
 * settings for the id, drops the old objects and lays out cells, masks, road, blocks and prize
 * boxes in that order, refusing with the map id. Later steps depend on earlier ones: pieces need
 * the cells the hole mask leaves, and the check under prize boxes reads tokens, so it runs after
 * every piece is placed.
 */
#include "tools/mapbake/mapboard.h"

#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/pieces/box.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/prize.h"

#include "skin/skinpath.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

namespace mapbake {

namespace {

// The skin nodes that place() builds blocks and prize boxes from.
const char* const k_block_node = "items.block";
const char* const k_prize_node = "items.prize";

// Every build_field refusal goes through here, so its message starts with the map id; read_specs
// gives its own line-numbered messages instead.
[[noreturn]] void refuse(const MapSpec& spec, const std::string& why)
{
    throw Refused("map " + std::to_string(spec.id) + ": " + why);
}

std::string cell_name(const Cell& c)
{
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

// The mask's character at the cell; '.' for an empty mask.
char mask_at(const std::vector<std::string>& mask, const Cell& c)
{
    // The row and column are not bounds-checked, so a non-empty mask must have passed check_mask
    // first.
    return mask.empty() ? '.' : mask[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(c.x)];
}

void check_mask(const MapSpec& spec, const std::vector<std::string>& mask, const char* name)
{
    if (mask.empty())
        return;
    // A mask fits only with exactly height rows, each exactly width long; width 3 and height 2
    // need two rows of three characters.
    bool fits = static_cast<int>(mask.size()) == spec.height;
    for (const std::string& row : mask)
        fits = fits && static_cast<int>(row.size()) == spec.width;
    if (!fits)
        refuse(spec, std::string("the ") + name + " mask is not " + std::to_string(spec.width) + " x " +
                         std::to_string(spec.height));
}

// The level a digit of the mask gives, refused above `max`.
int level_at(const MapSpec& spec, const std::vector<std::string>& mask, const Cell& c, int max,
             const char* name)
{
    const char ch = mask_at(mask, c);
    if (ch == '.')
        return 0;
    // Only '1' up to the digit of max passes, and the level is the digit's value; with max 2, '1'
    // gives 1 and '2' gives 2, while '0', '3' or a letter is refused.
    if (ch < '1' || ch > '0' + max)
        refuse(spec, std::string("the ") + name + " mask has '" + ch + "' at " + cell_name(c));
    return ch - '0';
}

bool adjacent(const Cell& a, const Cell& b)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    // A squared distance of 1 holds only for side neighbours: (2,3) and (2,4) give 0+1, while a
    // diagonal gives 2.
    return dx * dx + dy * dy == 1;
}

// One line of road cells, each next to the one before and to no other.
void check_trail_road(const MapSpec& spec)
{
    const std::vector<Cell>& road = spec.road;
    if (road.size() < 2)
        refuse(spec, "a Trail board needs a road of two cells or more");
    // Every pair is compared once, and a pair must touch exactly when it is consecutive; a road
    // (0,0),(1,0),(1,1),(0,1) is refused because its first and last cells touch.
    for (std::size_t i = 0; i < road.size(); ++i) {
        for (std::size_t j = i + 1; j < road.size(); ++j) {
            if (road[i] == road[j])
                refuse(spec, "the road passes " + cell_name(road[i]) + " twice");
            if (adjacent(road[i], road[j]) != (j == i + 1))
                refuse(spec, "the road " + std::string(j == i + 1 ? "breaks" : "branches or closes") +
                                 " between " + cell_name(road[i]) + " and " + cell_name(road[j]));
        }
    }
}

template <class T>
T* place(vek::Field& field, const char* node, const Cell& c, const MapSpec& spec)
{
    T* piece = nullptr;
    vek::create_item_from_skin(vek::SkinPath(node), piece);
    // The piece is checked after the call, so a skin node that yields no T is refused rather than
    // added.
    if (!piece)
        refuse(spec, std::string("the skin makes no piece at ") + node);
    piece->set_cell(c);
    field.add_object(piece);
    return piece;
}

} // namespace

std::vector<MapSpec> read_specs(const std::string& text, const std::string& source)
{
    std::vector<MapSpec> specs;
    std::istringstream lines(text);
    std::string line;
    // Every line read counts, blank and comment lines too, so messages point at the right line of
    // the text.
    int number = 0;
    MapSpec* open = nullptr;
    const auto bad = [&](const std::string& why) {
        throw Refused(source + ":" + std::to_string(number) + ": " + why);
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string key;
        // Blank lines and lines whose first word starts with // are skipped.
        if (!(words >> key) || key.compare(0, 2, "//") == 0)
            continue;
        const auto read_int = [&]() {
            long long value = 0;
            // Every integer key, ids and sizes included, is first held to 0 through k_max_time;
            // size then adds its own limits.
            if (!(words >> value) || value < 0 || value > vek::Field::k_max_time)
                bad("'" + key + "' wants a number from 0 to " + std::to_string(vek::Field::k_max_time));
            return static_cast<int>(value);
        };
        if (key == "map") {
            if (open)
                bad("a map opens before the last one ends");
            specs.emplace_back();
            // A new map is refused while one is open, so open is always reset right after specs
            // grows and never points at a moved element.
            open = &specs.back();
            open->id = read_int();
        } else if (!open) {
            bad("'" + key + "' outside a map");
        } else if (key == "end") {
            open = nullptr;
        } else if (key == "rules") {
            std::string rules;
            words >> rules;
            if (rules == "normal")
                open->rules = vek::GameRules::normal;
            else if (rules == "trail")
                open->rules = vek::GameRules::trail;
            else if (rules == "fight")
                open->rules = vek::GameRules::fight;
            else
                bad("rules '" + rules + "' is none of normal, trail, fight");
        } else if (key == "size") {
            open->width = read_int();
            open->height = read_int();
            if (open->width < 1 || open->height < 1 || open->width > vek::Field::k_max_grid ||
                open->height > vek::Field::k_max_grid)
                bad("a size out of range");
        } else if (key == "time") {
            open->time = read_int();
        } else if (key == "kinds") {
            open->kinds = read_int();
        } else if (key == "holes" || key == "plates" || key == "chains" || key == "liana" || key == "gloom") {
            std::vector<std::string>& mask = key == "holes"    ? open->holes
                                             : key == "plates" ? open->plates
                                             : key == "chains" ? open->chains
                                             : key == "liana"  ? open->liana
                                                               : open->gloom;
            // Each further word is one row appended, so a mask can also be spread over several
            // lines with the same key.
            for (std::string row; words >> row;)
                mask.push_back(row);
        } else if (key == "blocks" || key == "prizes" || key == "road") {
            std::vector<Cell>& cells = key == "blocks" ? open->blocks : key == "prizes" ? open->prizes : open->road;
            // Words are taken as x, y pairs; a lone x is refused at once. A word that is not a
            // number stops the loop before the end of the line, which the eof test then refuses,
            // as in "blocks 1 2 a".
            for (int x = 0; words >> x;) {
                int y = 0;
                if (!(words >> y))
                    bad("'" + key + "' wants pairs of numbers");
                cells.emplace_back(x, y);
            }
            if (!words.eof())
                bad("'" + key + "' wants pairs of numbers");
        } else if (key == "tokens") {
            for (std::string kind; words >> kind;)
                open->tokens.push_back(kind);
        } else if (key == "powerups") {
            for (std::string name; words >> name;) {
                // A name's position in this list is cast to vek::Powerup, so the order of the list
                // matters.
                static const char* const s_names[] = {"hammer", "clock", "bomb", "nippers", "shocker", "frog"};
                const auto found = std::find(std::begin(s_names), std::end(s_names), name);
                if (found == std::end(s_names))
                    bad("power-up '" + name + "' is none the player holds");
                // The level is read from the same line right after its name, as in "powerups
                // hammer 2 bomb 1".
                const int level = read_int();
                if (level < 1 || level > 3)
                    bad("power-up '" + name + "' wants a level from 1 to 3");
                open->powerups.emplace_back(static_cast<vek::Powerup>(found - std::begin(s_names)), level);
            }
        } else {
            bad("unknown key '" + key + "'");
        }
        std::string rest;
        // clear drops the failure state the loops above leave, so one more read can tell whether a
        // word is left over; "time 5 6" is refused here.
        if (words.clear(), words >> rest)
            bad("more than '" + key + "' takes");
    }
    // A text that ends inside a record is refused, with the last line's number.
    if (open)
        bad("map " + std::to_string(open->id) + " does not end");
    return specs;
}

void build_field(const MapSpec& spec, vek::Field& field)
{
    if (spec.width < 1 || spec.height < 1)
        refuse(spec, "no size");
    // All five masks are checked before any cell is read, so the indexing in mask_at stays inside
    // the rows.
    for (const auto* mask : {&spec.holes, &spec.plates, &spec.chains, &spec.liana, &spec.gloom})
        check_mask(spec, *mask, mask == &spec.holes    ? "holes"
                                : mask == &spec.plates ? "plates"
                                : mask == &spec.chains ? "chains"
                                : mask == &spec.liana  ? "liana"
                                                       : "gloom");
    if (spec.kinds < 3)
        refuse(spec, "fewer than three token kinds make no match");

    field.set_map_id(spec.id);
    // The mission settings are applied after the id is set, and the prize count compared below is
    // read from the field after that.
    field.apply_mission_config();
    if (static_cast<int>(spec.prizes.size()) != field.prize_count())
        refuse(spec, std::to_string(spec.prizes.size()) + " prize boxes for the mission's " +
                         std::to_string(field.prize_count()) + " prizes");

    // The old board's objects go first, so that their counts go with them.
    field.for_each_object([&field](vek::Item* object) { field.remove_object(object); });
    field.make_board(Cell(spec.width, spec.height));
    field.set_rules(spec.rules);
    field.set_mission_time(spec.time);
    field.set_kind_count(spec.kinds);
    field.kinds().clear();

    bool goals = false;
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            const Cell c(x, y);
            // A hole gets no cell, so cell_at is null there and on_board later refuses any road
            // cell, block or box placed on it.
            if (mask_at(spec.holes, c) != '.')
                continue;
            field.create_cell(c);
            vek::Cell* cell = field.cell_at(c);
            const int plate = level_at(spec, spec.plates, c, vek::Cell::k_max_level, "plates");
            const int chain = level_at(spec, spec.chains, c, 2, "chains");
            const bool liana = mask_at(spec.liana, c) != '.';
            const bool gloom = mask_at(spec.gloom, c) != '.';
            if (chain && liana)
                refuse(spec, "a chain and a liana on " + cell_name(c));
            cell->set_plate(plate);
            // The ice slot holds either k_liana or the chain level 0 to 2, which is why a chain
            // and a liana on one cell are refused.
            cell->set_ice(liana ? vek::Cell::k_liana : chain);
            cell->set_gloom(gloom);
            // Plates, lianas and gloom count as goals here; blocks are added after the pieces are
            // placed.
            goals = goals || plate || liana || gloom;
        }
    }

    const auto on_board = [&](const Cell& c, const char* what) {
        if (!field.cell_at(c))
            refuse(spec, std::string(what) + " at " + cell_name(c) + " has no cell");
    };
    for (const Cell& c : spec.road)
        on_board(c, "a road cell");
    // Only Trail rules check that the road is one line; this runs after every road cell is known
    // to have a cell, and front() is safe because the check needs two cells or more.
    if (spec.rules == vek::GameRules::trail) {
        check_trail_road(spec);
        field.set_trail_start(spec.road.front());
    }
    // Every road cell is marked first and shapes are updated in a second pass, so each update sees
    // all of its road neighbours already marked.
    for (const Cell& c : spec.road) {
        if (field.cell_at(c)->plate())
            refuse(spec, "a plate on the road at " + cell_name(c));
        field.cell_at(c)->set_road(vek::Cell::k_road_end);
    }
    for (const Cell& c : spec.road)
        field.update_road_shape(c);

    // Blocks and prize boxes share one set, so a block and a box both at (1,1) is refused.
    std::set<std::pair<int, int>> taken;
    const auto take = [&](const Cell& c, const char* what) {
        on_board(c, what);
        if (!taken.insert({c.x, c.y}).second)
            refuse(spec, std::string(what) + " at " + cell_name(c) + " on a cell already taken");
    };
    for (const Cell& c : spec.blocks) {
        take(c, "a block");
        place<vek::Block>(field, k_block_node, c, spec);
    }
    for (std::size_t i = 0; i < spec.prizes.size(); ++i) {
        const Cell& c = spec.prizes[i];
        take(c, "a prize box");
        if (field.cell_at(c)->road())
            refuse(spec, "the prize box " + std::to_string(i) + " stands on the road at " + cell_name(c));
        // Box i carries prize number i, matching the order of spec.prizes.
        place<vek::Prize>(field, k_prize_node, c, spec)->set_prize(static_cast<int>(i));
    }
    // The block a box opens into must be able to come down to the edge.
    for (std::size_t i = 0; i < spec.prizes.size(); ++i) {
        // Walks from the cell after the box in the gravity direction until cell_at is null, at a
        // hole or past the edge; with a gravity of (0, 1), a box at (2,0) checks (2,1), (2,2) and
        // so on.
        for (Cell c = spec.prizes[i] + field.gravity(); const vek::Cell* cell = field.cell_at(c);
             c += field.gravity()) {
            // Boxes and crates never fall; a block below still may.
            const vek::Token* token = cell->token();
            if (dynamic_cast<const vek::Prize*>(token) || dynamic_cast<const vek::Box*>(token))
                refuse(spec, "the prize box " + std::to_string(i) + " stands above a fixed piece at " +
                                 cell_name(c));
        }
    }
    // A board with blocks has a goal even without plates, lianas or gloom.
    goals = goals || !spec.blocks.empty();
    if (spec.rules == vek::GameRules::normal && !goals)
        refuse(spec, "a normal board without plates, lianas, gloom or blocks is won at once");

    // The board in the middle of the screen.
    const float zoom = field.zoom();
    // The board's centre in world units, less half the screen divided by zoom; with width 9 and a
    // cell size of 64, the centre x is (9 - 1) * 64 / 2 = 256.
    field.set_view_position(vek::Vector2<float>((spec.width - 1) * vek::Field::k_cell_size / 2 -
                                                    vek::Field::k_screen_width / zoom / 2,
                                                (spec.height - 1) * vek::Field::k_cell_size / 2 -
                                                    vek::Field::k_screen_height / zoom / 2));
}

} // namespace mapbake
