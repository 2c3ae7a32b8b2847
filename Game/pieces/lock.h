// A big piece held in place by the plates around it: it never falls or
// swaps, and breaks by itself once no cell of the ring around it, corners
// included, still has a plate.
#pragma once

#include "Game/pieces/bigtoken.h"

namespace vek {

class Lock : public BigToken {
public:
    static constexpr int k_version = 0;

    Lock();
    Lock(const Lock& other);
    ~Lock() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // Breaks on the first update that finds no plate in its ring.
    void update(int dt) override;
    bool can_fall() const override;

private:
    // A cell of the ring around the rectangle has a plate.
    bool held() const;
};

} // namespace vek
