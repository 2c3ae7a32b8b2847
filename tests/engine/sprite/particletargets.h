// A particle target for tests: a fixed point that counts how often it is
// asked, and the parameter it hands out.
#pragma once

#include "sprite/particletarget.h"

namespace vek {
namespace testing {

struct CountingTarget : ParticleTarget {
    explicit CountingTarget(Vector2<float> at_ = {0, 0}) : at(at_) {}
    int new_parameter() override
    {
        ++chosen;
        return parameter;
    }
    Vector2<float> point(int asked_for) override
    {
        ++asked;
        last_parameter = asked_for;
        return at;
    }

    Vector2<float> at;
    int parameter = 7;
    int chosen = 0;
    int asked = 0;
    int last_parameter = -1;
};

} // namespace testing
} // namespace vek
