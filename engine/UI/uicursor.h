// The cursor a control names: a hardware cursor shown by the window and a
// software cursor drawn by the UI at the pointer, either of them none.
#pragma once

#include "window/cursor.h"

#include "res/reshandle.h"
#include "skin/skinpath.h"

#include "base/sharedobject.h"

namespace vek {

class Sprite;

struct UICursor {
    // An empty name means none.
    ResHandle<Cursor> hardware;
    SharedPtr<Sprite> software;

    // The node's "hardware" (only under the mouse control) and "software".
    void load(const SkinPath& node);
};

} // namespace vek
