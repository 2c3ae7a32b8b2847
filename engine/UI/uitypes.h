// The UI classes and enums known to the type registry by their full names,
// so that skin values such as "class vek::Button" build controls and skin
// words such as "prev_brother" read as enum values.
#pragma once

#include "UI/dialogresults.h"

namespace vek {

// Keeps the registration in programs that link the library as a plain
// archive; does nothing.
void ui_types_anchor();

namespace detail {
// Every unit that includes this header calls the anchor while it
// initialises, right after its copies of the dialog results.
struct UITypesAnchor {
    UITypesAnchor() { ui_types_anchor(); }
};
static const UITypesAnchor s_ui_types_anchor;
} // namespace detail

} // namespace vek
