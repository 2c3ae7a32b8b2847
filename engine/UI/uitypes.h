// The anchor of the UI type registrations.
#pragma once

namespace vek {

// Does nothing: calling it keeps the unit that registers the UI classes and
// enums and queues the UI skin documents in programs that link the library
// as a plain archive.
void ui_types_anchor();

namespace detail {
// Every unit that includes this header calls the anchor while it
// initialises.
struct UITypesAnchor {
    UITypesAnchor() { ui_types_anchor(); }
};
static const UITypesAnchor s_ui_types_anchor;
} // namespace detail

} // namespace vek
