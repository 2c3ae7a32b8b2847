// A big piece standing for a stone that holds a mission prize. It is
// collected when it comes to rest against the map's edge along the gravity
// or on a solid piece: it shakes, falls off the screen as a copy of its
// sprite and hands its prize to the field. The field counts the blocks on
// the board.
#pragma once

#include "Game/pieces/bigtoken.h"

namespace vek {

class Block : public BigToken {
public:
    static constexpr int k_version = 0;

    Block();
    Block(const Block& other);
    ~Block() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    void on_attach() override;
    void on_detach() override;
    // "sound", "appeared" and "fall" of the appear and shake animations.
    void on_event(const SpriteLogic::Event& event) override;
    void read_skin(const SkinPath& path) override;

    bool can_fall() const override;
    // The landing test.
    void on_arrived() override;
    // The shake, which ends in the fall-off.
    void destroy(int match_length) override;

    // Plays the appear animation of a block a prize box has just put on
    // the field; the block cannot fall until it ends.
    void appear();

    bool appearing() const { return m_appearing; }

private:
    void fall_off();

    bool m_appearing = false;
};

} // namespace vek
