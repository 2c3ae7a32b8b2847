// An enemy that sits on a token: it waits, then reddens; if its token is
// still there at the end, the mission's time runs 15 seconds shorter and the
// demon goes. Destroying the token first kills it.
#pragma once

#include "Game/pieces/item.h"

#include "base/sharedobject.h"

namespace vek {

class Token;

class Demon : public Item {
public:
    static constexpr int k_version = 0;
    // The wait before the countdown: 10 s and up to 20 s more.
    static constexpr int k_min_wait = 10000;
    static constexpr int k_wait_spread = 20000;
    // The countdown, and what its strike costs the player.
    static constexpr int k_countdown = 15000;
    static constexpr int k_strike = 15000;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // On its token while the token lives.
    Vector2<float> position() const override;
    // The wait and the countdown start.
    void on_attach() override;
    // The field counts the demon as destroyed.
    void on_detach() override;
    void update(int dt) override;

    // The field sets it before adding the demon; the demon holds no use of it.
    void set_target(Token* token);
    // Null once the token is gone.
    Token* target() const;
    int wait() const { return m_wait; }
    int countdown() const { return m_countdown; }
    void set_timers(int wait, int countdown)
    {
        m_wait = wait;
        m_countdown = countdown;
    }

private:
    WeakPtr<Token> m_target_token;
    int m_wait = 0;
    int m_countdown = 0;
};

} // namespace vek
