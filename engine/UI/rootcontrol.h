// The control at the top of a UI's tree: attached by definition, so what
// joins it takes part in layout, drawing and input at once, and the answer
// to every hit test no other control takes.
#pragma once

#include "UI/control.h"

namespace vek {

class UI;

class RootControl : public Control {
public:
    explicit RootControl(UI* ui);
    // What still hangs from the root leaves it first.
    ~RootControl() override;

    bool is_attached() const override { return true; }
    // Never null.
    Control* hit_test(const Vector2<int>& point) override;
};

} // namespace vek
