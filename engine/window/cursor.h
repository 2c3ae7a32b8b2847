// The cursor resource and its loader. A cursor holds a native cursor, or
// none, which hides the system cursor over the client area.
#pragma once

#include "res/resloader.h"
#include "res/resrecord.h"

namespace vek {

namespace api {
struct NativeCursor;
// The system arrow cursor; never null.
const NativeCursor* arrow_cursor();
// Shows the native cursor over the window; a cursor without a platform
// cursor of its own shows the arrow.
void show_native_cursor(const NativeCursor* cursor);
// Frees what the platform made for the cursors; made again on next use.
void release_native_cursors();
} // namespace api

class Cursor : public Resource {
public:
    Cursor() = default;
    explicit Cursor(const api::NativeCursor* handle) : m_handle(handle) {}

    // Not released here: native cursors are the system's.
    const api::NativeCursor* m_handle = nullptr;
};

class CursorLoader : public SimpleResLoader {
public:
    // Every "cur", "ani" and "ico" file is the system arrow cursor; other
    // names are not cursors.
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

// The system's arrow as a cursor of its own, for the touch screen: one for
// the process.
Cursor* system_arrow_cursor();

// Registers the loader for Cursor and stores the ready cursors
// "empty.cur" (no cursor) and "default.cur" (the arrow).
void register_cursors();

} // namespace vek
