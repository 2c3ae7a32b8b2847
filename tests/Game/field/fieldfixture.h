// A field with its mission settings (fieldnodes.h) over the
// pieces' fixture, a current player who has unlocked the fixture's token
// kinds, and maps built in code and turned into bytes.
#pragma once

#include "fieldnodes.h"
#include "../pieces/piecefixture.h"
#include "../pieces/records.h"

#include "Game/data/gametypes.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"

#include "sprite/spriterandom.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace testing {

class FieldFixture : public PieceFixture {
protected:
    FieldFixture()
    {
        add_field_nodes(m_skin, VEK_TEST_DATA "/game/");
        // Again, with the token kinds of the field's nodes.
        GameData::destroy();
        GameData::create();
        use_probe_art();
        m_profile.m_tokens = {StrCache("red"), StrCache("green"), StrCache("blue"), StrCache("coin"),
                              StrCache("herb"), StrCache("flask")};
        m_profile.activate();
        // A steady source for the tests that do not script their draws.
        set_sprite_random_source([this] { return m_next_draw++ * 7919 % 32768; });
    }
    ~FieldFixture() override { set_sprite_random_source(nullptr); }

    // A token of a fixture kind on the field at the cell.
    Token* put_token(Field& field, const Vector2<int>& cell, const char* kind = "red")
    {
        SharedPtr<Token> token = field.make_token(StrCache(kind));
        token->set_cell(cell);
        field.add_object(token.get());
        return token.get();
    }

    // The piece of class T that the skin node makes, on the field at the cell.
    template <class T>
    static T* put_piece(Field& field, const char* node, const Vector2<int>& cell)
    {
        T* piece = nullptr;
        create_item_from_skin(SkinPath(node), piece);
        piece->set_cell(cell);
        field.add_object(piece);
        return piece;
    }

    // A board of w x h cells on the field, every one placed at its point.
    static void make_cells(Field& field, int w, int h)
    {
        field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field.create_cell(Vector2<int>(x, y));
    }

    // The board of mission 2, whose first prize has a picture.
    static void make_mission_board(Field& field, int w, int h)
    {
        field.set_map_id(2);
        make_cells(field, w, h);
    }

    static Bytes map_bytes(const Field& field)
    {
        return write_record(&field, [&](BStream& out) { field.write_map(out); });
    }

    static void read_map(Field& field, const Bytes& bytes)
    {
        read_record(bytes, &field, [&](BStream& in) { field.read_map(in); });
    }

    Profile m_profile;
    int m_next_draw = 0;
};

// A game state by its stored number, known or not.
inline GameState state(int s)
{
    return static_cast<GameState>(s);
}

} // namespace testing
} // namespace vek
