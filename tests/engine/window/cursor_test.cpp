/*
 * Checks which resource names the cursor loader serves and what the shared system arrow cursor
 * holds. Names ending in .ico, .ani or .cur give a Cursor; the case of the ending does not matter
 * and a folder may come before it. Every other name gives nothing. The system arrow is one object
 * with a handle of its own, and it lasts through releases of the native cursors.
 */
#include "window/cursor.h"

#include "res/resid.h"

#include "base/type.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

TEST(CursorLoader, CursorFilesAreTheArrowAndOtherFilesNoCursor)
{
    struct Case {
        const char* name;
        bool served;
    };
    // A bare ending such as "ico", or one followed by a further suffix, is refused.
    const Case cases[] = {
        {"arrow.ico", true}, {"busy.ani", true}, {"hand.cur", true}, {"cursors/HAND.CUR", true},
        {"arrow.png", false}, {"arrow.cursor", false}, {"ico", false}, {"arrow.ico.bak", false},
    };
    CursorLoader loader;
    for (const Case& c : cases) {
        const SharedPtr<Resource> made =
            loader.create(ResDesc(type_of<Cursor>(), ResID(c.name, 0)), nullptr);
        EXPECT_EQ(bool(made), c.served) << c.name;
        if (made) {
            const Cursor* cursor = dynamic_cast<const Cursor*>(made.get());
            ASSERT_NE(cursor, nullptr) << c.name;
            // Every served file gets the same arrow handle, whatever cursor the file names.
            EXPECT_EQ(cursor->m_handle, api::arrow_cursor()) << c.name;
        }
    }
    EXPECT_NE(api::arrow_cursor(), nullptr);
    EXPECT_EQ(Cursor().m_handle, nullptr);
}

TEST(SystemArrowCursor, IsOneCursorOfItsOwnThatOutlivesTheNativePart)
{
    Cursor* const arrow = system_arrow_cursor();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(system_arrow_cursor(), arrow);
    EXPECT_NE(arrow->m_handle, nullptr);
    EXPECT_NE(arrow->m_handle, api::arrow_cursor());
    // Without video SDL makes nothing; showing it falls back to the default.
    api::show_native_cursor(arrow->m_handle);
    // Releasing twice must be harmless, and the same object is handed out afterwards.
    api::release_native_cursors();
    api::release_native_cursors();
    EXPECT_EQ(system_arrow_cursor(), arrow);
}

} // namespace
} // namespace vek
