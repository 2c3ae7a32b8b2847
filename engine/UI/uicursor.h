// The cursor a control names: a hardware cursor shown by the window and a
// software cursor drawn by the UI at the pointer, either of them none.
#pragma once

#include "window/cursor.h"

#include "res/reshandle.h"
#include "skin/skinpath.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <map>

namespace vek {

class Control;
class Sprite;

struct UICursor {
    // An empty name means none.
    ResHandle<Cursor> hardware;
    SharedPtr<Sprite> software;

    // The node's "hardware" (only under the mouse control) and "software".
    void load(const SkinPath& node);
};

// The handle's cursor, loaded on first use; null for none and for one that
// fails to load, which is logged: a cursor never stops the input it follows.
Cursor* load_cursor(ResHandle<Cursor>& handle);

// Named cursors a control switches between. The names are kept in the
// order of the interned strings' identities, not alphabetically.
class UICursorSet {
public:
    explicit UICursorSet(Control* owner) : m_owner(owner) {}

    // A cursor for every child of the node's "cursor", under its name.
    void load(const SkinPath& node);
    // A cursor for every child of the node marked "cursor", under its name:
    // the form a control's own node takes, whose "cursor" is its own.
    void load_marked(const SkinPath& node);

    // Null when absent.
    UICursor* find(StrCache id);
    // Null when none is current.
    UICursor* current();
    const StrCache& current_id() const { return m_current; }
    // Empty when there is none.
    StrCache first_id() const;
    StrCache next_id(StrCache id) const;

    // Gives the owner the named cursor; an unknown name is reported.
    void select(StrCache id);
    // The owner's cursor reset, and none current.
    void reset();

private:
    Control* m_owner;
    std::map<StrCache, UICursor> m_cursors;
    StrCache m_current;
};

} // namespace vek
