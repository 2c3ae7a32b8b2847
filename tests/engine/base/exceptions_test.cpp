/*
 * Tests the engine's error classes and the interceptor chain that raise consults. VEK_ERROR
 * declares an error class with a parent group, a message template whose {n} placeholders take the
 * n-th argument, and the argument types. The tests check group paths, filled messages and copies,
 * and how raise asks each living interceptor from the newest down: answer 2 handles and raise
 * returns true, answer 1 stops the walk and the error is thrown, and other answers pass it to the
 * next interceptor.
 */
#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

namespace test_errors {
// {1} appears twice and before {0}, so one argument fills several places and placeholder order
// differs from argument order; string arguments come out quoted.
VEK_ERROR(TwoArgs, errors::Service, "x {1} y {0} z {1}", std::string, int);
VEK_ERROR(ReorderedArgs, errors::Service,
          "master service {1} not inited for initialization of service {0}", std::string,
          std::string);
// NoPlaceholder's argument is never used, and NoArgs keeps its "{0}" as plain text because no
// argument fills it.
VEK_ERROR(NoPlaceholder, errors::Config, "nothing to fill", std::string);
VEK_ERROR(NoArgs, errors::Res, "no arguments {0}");
VEK_ERROR(Other, errors::Stream, "other {0}", int);
} // namespace test_errors

// The base Exception is the root of every path: message "exception", path just "vek".
TEST(Exception, RootMessageAndPath)
{
    Exception e;
    EXPECT_STREQ(e.what(), "exception");
    EXPECT_EQ(e.group_path(), "vek");
}

TEST(Exception, GroupPaths)
{
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {errors::IO().group_path(), "vek.io"},
        {errors::Archive().group_path(), "vek.io.archive"},
        {errors::Stream().group_path(), "vek.io.stream"},
        {errors::File().group_path(), "vek.io.file"},
        {errors::Core().group_path(), "vek.core"},
        {errors::RTTI().group_path(), "vek.core.rtti"},
        {errors::Encoding().group_path(), "vek.core.encoding"},
        {errors::Res().group_path(), "vek.res"},
        {errors::Skin().group_path(), "vek.skin"},
        {errors::Service().group_path(), "vek.service"},
        {errors::Window().group_path(), "vek.window"},
        {errors::Coroutine().group_path(), "vek.coroutine"},
        {errors::Config().group_path(), "vek.config"},
        {errors::GameData().group_path(), "vek.data"},
        // A concrete error reports its group's path, through a base reference too.
        {static_cast<const Exception&>(test_errors::Other(1)).group_path(), "vek.io.stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.path, c.expected);
}

TEST(Exception, MessageTemplates)
{
    struct Case {
        std::string message;
        std::string expected;
    };
    // Worked example: TwoArgs("a", 7) puts 7 at both {1} and the quoted "a" at {0}, giving x 7 y
    // "a" z 7.
    const Case cases[] = {
        {test_errors::TwoArgs("a", 7).what(), "x 7 y \"a\" z 7"},
        {test_errors::ReorderedArgs("ui", "window").what(),
         "master service \"window\" not inited for initialization of service \"ui\""},
        // Argument 0's text holds "{1}": its turn comes after and replaces it too.
        {test_errors::TwoArgs("{1}", 3).what(), "x 3 y \"3\" z 3"},
        // Quotes and backslashes are escaped as the text stream writes them.
        {test_errors::TwoArgs("a\"b\\c", -2).what(), "x -2 y \"a\\\"b\\\\c\" z -2"},
        {test_errors::NoPlaceholder("unused").what(), "nothing to fill"},
        {test_errors::NoArgs().what(), "no arguments {0}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);
}

// A copy must give the same text and keep its typed arguments, reachable through args().get<N>().
TEST(Exception, CopyRebuildsTheSameMessage)
{
    test_errors::TwoArgs original("a", 7);
    const std::string text = original.what();
    test_errors::TwoArgs copy(original);
    EXPECT_EQ(copy.what(), text);
    EXPECT_EQ(copy.args().get<1>(), 7);
}

// Answers a fixed value and records that it was asked.
struct FixedInterceptor : ExceptionInterceptor {
    // Counts how often it is asked, so a test can see whether the walk reached it; like every
    // interceptor here it takes part in raise only while it lives.
    explicit FixedInterceptor(int answer) : answer(answer) {}
    int intercept(const Exception*) override
    {
        ++asked;
        return answer;
    }
    int answer;
    int asked = 0;
};

TEST(ExceptionInterceptor, NoInterceptorThrowsACopy)
{
    try {
        // No interceptor is alive here, so raise throws and FAIL is never reached.
        raise(test_errors::TwoArgs("b", 1));
        FAIL() << "not thrown";
    } catch (const test_errors::TwoArgs& e) {
        EXPECT_STREQ(e.what(), "x 1 y \"b\" z 1");
    }
}

TEST(ExceptionInterceptor, AnswersFromNewestDown)
{
    struct Case {
        int older;
        int newer;
        bool handled;
        int older_asked;
    };
    // Rows hold the older and newer answers, whether raise returns true, and how often older is
    // asked; e.g. {1, 7}: newer's 7 passes, older's 1 stops, so the error is thrown after older
    // was asked once.
    const Case cases[] = {
        {2, 0, true, 1},  // newer has no opinion, older handles
        {2, 1, false, 0}, // newer stops the walk: thrown, older never asked
        {0, 2, true, 0},
        {0, 0, false, 1},
        {2, 5, true, 1},  // an unknown answer counts as no opinion
        {1, 7, false, 1},
    };
    for (const Case& c : cases) {
        FixedInterceptor older(c.older);
        FixedInterceptor newer(c.newer);
        bool handled = false;
        bool thrown = false;
        try {
            handled = raise(test_errors::Other(1));
        } catch (const test_errors::Other&) {
            thrown = true;
        }
        EXPECT_EQ(handled, c.handled) << c.older << "/" << c.newer;
        EXPECT_EQ(thrown, !c.handled) << c.older << "/" << c.newer;
        // newer is built after older, so it is always first and asked exactly once, whatever it
        // answers.
        EXPECT_EQ(newer.asked, 1);
        EXPECT_EQ(older.asked, c.older_asked) << c.older << "/" << c.newer;
    }
}

TEST(ExceptionInterceptor, ScopesNest)
{
    {
        FixedInterceptor outer(2);
        {
            FixedInterceptor inner(1);
            EXPECT_THROW(raise(test_errors::Other(1)), test_errors::Other);
        }
        // The inner one left the stack: the outer handles again.
        EXPECT_TRUE(raise(test_errors::Other(1)));
    }
    EXPECT_THROW(raise(test_errors::Other(1)), test_errors::Other);
}

TEST(ExceptionInterceptor, SimpleInterceptorSeesOnlyItsClass)
{
    // Only Other errors reach handle; errors of other classes go by, as the NoPlaceholder raise
    // below shows.
    struct SwallowOther : SimpleExceptionInterceptor<test_errors::Other> {
        int handle(const test_errors::Other& e) override
        {
            seen = e.args().get<0>();
            return 2;
        }
        int seen = 0;
    } swallow;

    EXPECT_TRUE(raise(test_errors::Other(42)));
    EXPECT_EQ(swallow.seen, 42);
    EXPECT_THROW(raise(test_errors::NoPlaceholder("x")), test_errors::NoPlaceholder);
    // A null error is not an Other, so intercept answers 0 without calling handle.
    EXPECT_EQ(swallow.intercept(nullptr), 0);
}

} // namespace
} // namespace vek
