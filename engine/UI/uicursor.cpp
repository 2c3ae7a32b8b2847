/*
 * Reads named cursors from skin nodes into a map keyed by interned string, looks them up, walks
 * their ids in map order and, when a known id other than the current one is selected, hands that
 * cursor to the owner control. The owner hears of a change only through select and reset.
 */
#include "UI/uicursor.h"

#include "UI/control.h"

#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/log.h"

namespace vek {

void UICursor::load(const SkinPath& node)
{
    SkinPath at(node);
    // A hardware cursor means nothing on a touch screen.
    if (global_config().get(config_control.name()) == config_control_mouse.value())
        read_skin_key(at, StrCache("hardware"), hardware);
    read_skin_key(at, StrCache("software"), software);
}

Cursor* load_cursor(ResHandle<Cursor>& handle)
{
    // An empty id means no cursor, and the handle is never asked to load.
    if (handle.id().empty())
        return nullptr;
    try {
        return handle.get();
    } catch (const Exception& error) {
        log_error() << error.what() << t_io::endl;
        return nullptr;
    }
}

void UICursorSet::load(const SkinPath& node)
{
    SkinPath at(node);
    SkinKeyScope scope(at, StrCache("cursor"));
    // operator[] reuses an entry, so a later child with a name already seen loads over the earlier
    // one.
    for (SkinNodeIterator child(at); child.valid(); child.next())
        m_cursors[child.name()].load(child.path());
}

void UICursorSet::load_marked(const SkinPath& node)
{
    for (SkinNodeIterator child(node, "cursor"); child.valid(); child.next())
        m_cursors[child.name()].load(child.path());
}

UICursor* UICursorSet::find(StrCache id)
{
    const auto found = m_cursors.find(id);
    return found == m_cursors.end() ? nullptr : &found->second;
}

UICursor* UICursorSet::current()
{
    return m_current.empty() ? nullptr : find(m_current);
}

StrCache UICursorSet::first_id() const
{
    return m_cursors.empty() ? StrCache() : m_cursors.begin()->first;
}

StrCache UICursorSet::next_id(StrCache id) const
{
    auto found = m_cursors.find(id);
    // The last id and an unknown id both give an empty id. With ids a and b, first_id gives a,
    // next_id(a) gives b and next_id(b) gives empty, which ends a walk.
    if (found == m_cursors.end() || ++found == m_cursors.end())
        return StrCache();
    return found->first;
}

void UICursorSet::select(StrCache id)
{
    // Selecting the current id again does nothing, so the owner is not told twice.
    if (id == m_current)
        return;
    UICursor* cursor = find(id);
    if (!cursor) {
        report_assertion("engine/UI/uicursor", __LINE__, "Cursor not found.");
        return;
    }
    m_current = id;
    if (m_owner)
        m_owner->set_cursor(*cursor);
}

void UICursorSet::reset()
{
    if (m_owner)
        m_owner->reset_cursor();
    // Clearing the id lets a later select of the same id reach the owner again.
    m_current = StrCache();
}

} // namespace vek
