// Boards written as rows of characters, on a field whose skin holds the
// field fixture's token kinds: one letter a cell for the token (lower case
// breaks, upper case of the same kind does not), and a second set of rows
// for what lies on the cells. Refills of the kinds "b_red" ... break too.
// Used by the tests and the benchmarks; no test framework here.
#pragma once

#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "skin/skin.h"
#include "skin/skinpath.h"

#include "base/typedesc.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

class BreakableToken : public Token {
public:
    bool is_breakable() const override { return true; }
};

// The letters of the six kinds, and their kinds in the skin.
inline const char* board_letters()
{
    return "rgbchf";
}

inline const char* board_kind(char letter)
{
    switch (letter | 0x20) {
    case 'r': return "red";
    case 'g': return "green";
    case 'b': return "blue";
    case 'c': return "coin";
    case 'h': return "herb";
    default: return "flask";
    }
}

// Breakable kinds "b_red" ... under "items", which refills can draw; the
// field fixture's nodes must be in the skin.
inline void add_breakable_kinds(Skin& skin)
{
    static const bool s_registered = (rtti::register_class<BreakableToken, Token>(), true);
    (void)s_registered;
    std::string text;
    const char* gens[] = {"11", "12", "13", "14", "15", "16"};
    for (int i = 0; i < 6; ++i)
        text += std::string("b_") + board_kind(board_letters()[i]) + " \"vek::testing::BreakableToken\" : field_token { gen " +
                gens[i] + " }\n";
    skin.add_text(SkinPath("items"), text);
}

// The kinds of the letters, for the refill, each of weight 100.
inline std::vector<Field::KindWeight> breakable_weights(int count)
{
    std::vector<Field::KindWeight> kinds;
    for (int i = 0; i < count; ++i)
        kinds.push_back({StrCache((std::string("b_") + board_kind(board_letters()[i])).c_str()), 100});
    return kinds;
}

// Cells: a letter of board_letters (upper case: does not break), '.' an
// empty cell, '#' a hole. Features, when given, the same shape: 'i' a
// chain, 'I' a double chain, 'l' a liana, 'p' a plate, 'P' a plate of two
// layers, 'T' a top plate, 'm' gloom, '.' nothing.
inline void build_board(Field& field, const std::vector<std::string>& rows,
                        const std::vector<std::string>& features = {})
{
    const int h = static_cast<int>(rows.size());
    const int w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
    for (const SharedPtr<Item>& object : std::vector<SharedPtr<Item>>(field.objects().begin(), field.objects().end()))
        field.remove_object(object.get());
    field.make_board(Vector2<int>(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (c == '#')
                continue;
            const Vector2<int> p(x, y);
            field.create_cell(p);
            Cell& cell = *field.cell_at(p);
            const char f = features.empty() ? '.' : features[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            switch (f) {
            case 'i': cell.set_ice(1); break;
            case 'I': cell.set_ice(2); break;
            case 'l': cell.set_ice(3); break;
            case 'p': cell.set_plate(1); break;
            case 'P': cell.set_plate(2); break;
            case 'T': cell.set_plate(Cell::k_top_plate); break;
            case 'm': cell.set_gloom(true); break;
            default: break;
            }
            if (c == '.')
                continue;
            const bool breaks = c >= 'a' && c <= 'z';
            SharedPtr<Token> token = breaks ? SharedPtr<Token>(new BreakableToken) : SharedPtr<Token>(new Token);
            token->read_skin(SkinPath((std::string("items.") + board_kind(c)).c_str()));
            token->set_cell(p);
            field.add_object(token.get());
        }
    }
}

} // namespace testing
} // namespace vek
