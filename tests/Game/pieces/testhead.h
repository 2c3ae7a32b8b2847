// A train's head as the field sees it: a token that answers for the train
// with what the test sets, placed on a field as its head.
#pragma once

#include "Game/field/field.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"

#include "skin/skinpath.h"

namespace vek {
namespace testing {

class TestHead : public Token, public TrailHead {
public:
    void hold(bool on) override { held += on ? 1 : -1; }
    int driven() const override { return driven_cells; }
    int road_length() const override { return road_cells; }
    bool at_road_end() const override { return road_ends; }
    int direction() const override { return heading; }

    // The field's head, at the cell; a token of the pieces' nodes.
    static TestHead* put(Field& field, const Vector2<int>& cell)
    {
        auto* head = new TestHead;
        head->read_skin(SkinPath("pieces.token"));
        head->set_cell(cell);
        field.add_object(head);
        field.set_head(head);
        return head;
    }

    int held = 0;
    int heading = 0;
    int driven_cells = 0;
    int road_cells = 0;
    bool road_ends = false;
};

} // namespace testing
} // namespace vek
