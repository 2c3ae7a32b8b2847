/*
 * Tests preprocess_text, which expands a byte text into a wide string. "{#key}" inserts a
 * dictionary word, "{&name}" asks a TextResolver for a name's value, and "{/...}" is a comment. A
 * missing word or a refused name shows between exclamation marks. Expansions are rescanned from
 * where they start, up to k_macro_expansion_limit in one text. expand_macro, which handles a
 * single macro, is tested directly. The dictionary words come from install_words, and the name
 * values from small resolver functions.
 */
#include "skin/textpreprocessor.h"

#include "../base/logcapture.h"

#include "base/encoding.h"
#include "skin/dictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::LogCapture;

// Turns the wide expectation into UTF-8 only so a failure message can print it.
std::string textpreprocessor_narrow(const std::wstring& text)
{
    std::string bytes;
    encode_wide(text, Encoding::utf16, bytes, Encoding::utf8);
    return bytes;
}

// The words of these tests, installed once; their keys begin with "pp.".
void install_words()
{
    // The static flag installs the dictionary once per process, however many tests call
    // preprocessed.
    static bool installed = false;
    if (installed)
        return;
    // pp.self, pp.ping and pp.pong, and pp.twice feed back into themselves for the limit tests.
    // pp.brace holds a lone "{" that joins the text after it.
    const wchar_t* const words[][2] = {
        {L"pp.name", L"Anna"},
        {L"pp.greeting", L"Hi, {#pp.name}"},
        {L"pp.chain", L"<{#pp.greeting}>"},
        {L"pp.ru", L"\x041F\x0440\x0438\x0432\x0435\x0442"},
        {L"pp.ref", L"[{&who}]"},
        {L"pp.written", L"<{&written}>"},
        {L"pp.note", L"a{/ hidden }b"},
        {L"pp.empty", L""},
        {L"pp.brace", L"{"},
        {L"pp.self", L"x{#pp.self}"},
        {L"pp.ping", L"{#pp.pong}"},
        {L"pp.pong", L"{#pp.ping}"},
        {L"pp.twice", L"{#pp.twice}{#pp.twice}"},
    };
    Dictionary dictionary;
    for (const auto& word : words)
        dictionary.set_word(word[0], word[1]);
    dictionary.install();
    installed = true;
}

// The window's resolver: every name stands for itself.
bool own_name(const std::string& name, std::string& value)
{
    value = name;
    return true;
}

// A resolver returning false makes the name show as "!&name!".
bool refuse(const std::string&, std::string&)
{
    return false;
}

bool from_table(const std::string& name, std::string& value)
{
    // "written" starts with k_value_as_written, so the rest of its value is shown as it stands and
    // not scanned. "loop" names itself.
    static const std::map<std::string, std::string> table = {
        {"who", "Zo\xC3\xAB"},
        {"word", "{#pp.name}"},
        {"loop", "+{&loop}"},
        {"empty", ""},
        {"written", std::string(1, k_value_as_written) + "{#pp.name}{&who}"},
        {"written_empty", std::string(1, k_value_as_written)},
    };
    auto found = table.find(name);
    if (found == table.end())
        return false;
    value = found->second;
    return true;
}

std::wstring preprocessed(const std::string& in, const TextResolver& resolver)
{
    install_words();
    // The output starts as "stale", so each expectation also proves that preprocess_text replaces
    // the output instead of appending to it.
    std::wstring out = L"stale";
    preprocess_text(in, out, resolver);
    return out;
}

std::wstring repeated(const std::wstring& text, int count)
{
    std::wstring out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(TextPreprocessor, ExpandsMacros)
{
    struct Case {
        const char* name;
        std::string in;
        TextResolver resolver;
        std::wstring expected;
    };
    // For "{#a{#pp.name}}" the first body runs to the first "}", so "a{#pp.name" is a missing word
    // and gives "!#a{#pp.name!}". Rescanned from its start, "{#pp.name!}" is also missing, giving
    // "!#a!#pp.name!!".
    const Case cases[] = {
        {"no macro", "plain text", from_table, L"plain text"},
        {"an empty text", "", from_table, L""},
        {"a word", "Hello {#pp.name}!", from_table, L"Hello Anna!"},
        {"a missing word", "Hello {#ui.nobody}!", from_table, L"Hello !#ui.nobody!!"},
        {"two words", "{#pp.name}{#pp.name}", from_table, L"AnnaAnna"},
        {"a word of other words", "{#pp.chain}", from_table, L"<Hi, Anna>"},
        {"a word with a name", "{#pp.ref}", from_table, L"[Zo\x00EB]"},
        {"a word with a comment", "{#pp.note}", from_table, L"ab"},
        {"an empty word", "<{#pp.empty}>", from_table, L"<>"},
        {"a wide word", "{#pp.ru}", from_table, L"\x041F\x0440\x0438\x0432\x0435\x0442"},
        {"the bytes widen one to one", "\xE9t\xE9 {#pp.name}", from_table, L"\x00E9t\x00E9 Anna"},
        // The scan goes on at the expansion's start, past its end.
        {"an expansion joins the text after it", "{#pp.brace}#pp.name}", from_table, L"Anna"},
        {"a name of the window", "Caption {&game}", own_name, L"Caption game"},
        {"a refused name", "{&game}", refuse, L"!&game!"},
        {"a name in UTF-8", "{&who}", from_table, L"Zo\x00EB"},
        {"a name that gives a word", "{&word}", from_table, L"Anna"},
        {"a name that gives nothing", "<{&empty}>", from_table, L"<>"},
        // Shown as it stands, and the scan goes on after it.
        {"a name taken as written", "{&written} {#pp.name}", from_table, L"{#pp.name}{&who} Anna"},
        {"a word with a name taken as written", "{#pp.written}", from_table, L"<{#pp.name}{&who}>"},
        {"nothing taken as written", "/{&written_empty}/", from_table, L"//"},
        {"a comment", "a{/ a remark }b", from_table, L"ab"},
        // A body has one character at least, so the first "}" after a
        // prefix never closes the macro.
        {"an empty comment", "a{/}b", from_table, L"a{/}b"},
        {"an empty comment closed later", "a{/}b}c", from_table, L"ac"},
        {"a brace in a body is text", "{/a{#pp.name}x}", from_table, L"x}"},
        {"not a prefix", "{x} {} {ab}", from_table, L"{x} {} {ab}"},
        {"a doubled brace drops both", "{{#pp.name}", from_table, L"{{#pp.name}"},
        {"a doubled brace then a macro", "{{#pp.name} {#pp.name}", from_table, L"{{#pp.name} Anna"},
        {"a prefix alone", "a {#}", from_table, L"a {#}"},
        {"a prefix alone closed later", "{#} x}", from_table, L"!#} x!"},
        {"a prefix alone closed at once", "{#}}", from_table, L"!#}!"},
        {"an unclosed macro", "abc {#pp.name", from_table, L"abc {#pp.name"},
        {"a lone brace", "abc {", from_table, L"abc {"},
        {"a closing brace alone", "a } b", from_table, L"a } b"},
        // The expansion of a missing word is scanned again like any other.
        {"a missing word that holds a macro", "{#a{#pp.name}}", from_table, L"!#a!#pp.name!!"},
    };
    // Failures print the case name and the expected text in UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(preprocessed(c.in, c.resolver), c.expected) << c.name << ": " << textpreprocessor_narrow(c.expected);
}

// A word or a name that brings itself back stops after the limit; what is
// left stays as written.
TEST(TextPreprocessor, StopsAWordThatExpandsToItself)
{
    const int limit = k_macro_expansion_limit;
    struct Case {
        const char* name;
        std::string in;
        std::wstring expected;
    };
    // Each expansion of pp.self adds one "x" and brings the macro back, so after the limit there
    // are that many x's and the macro remains. pp.twice turns one macro into two each time, a net
    // gain of one, giving limit + 1 copies. Once the limit is spent, later macros such as
    // "{#pp.name}" stay as written.
    const Case cases[] = {
        {"a word of itself", "{#pp.self}", repeated(L"x", limit) + L"{#pp.self}"},
        {"two words of each other", "{#pp.ping}", L"{#pp.ping}"},
        {"the rest stays as written", "{#pp.ping} and {#pp.name}", L"{#pp.ping} and {#pp.name}"},
        {"a word of itself twice", "{#pp.twice}", repeated(L"{#pp.twice}", limit + 1)},
        {"a name of itself", "{&loop}", repeated(L"+", limit) + L"{&loop}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preprocessed(c.in, from_table), c.expected) << c.name;
}

TEST(TextPreprocessor, ExpandsAsManyWordsAsTheLimitInOneText)
{
    const int limit = k_macro_expansion_limit;
    std::string in;
    // Comments expand too, but the expected output shows they do not use up the limit: the word
    // after the limit-th one stays unexpanded.
    for (int i = 0; i < limit; ++i)
        in += "{#pp.name}{/ comments do not count }";
    EXPECT_EQ(preprocessed(in, from_table), repeated(L"Anna", limit));
    EXPECT_EQ(preprocessed(in + "{#pp.name}", from_table), repeated(L"Anna", limit) + L"{#pp.name}");
}

TEST(TextPreprocessor, PassesOnWhatTheResolverThrows)
{
    // The resolver is called only for "&" names, so a text with just a comment and a word expands
    // normally while "{&x}" lets the exception through.
    auto throwing = [](const std::string&, std::string&) -> bool { throw std::runtime_error("resolver"); };
    EXPECT_THROW(preprocessed("a {&x}", throwing), std::runtime_error);
    EXPECT_EQ(preprocessed("a {/x} {#pp.name}", throwing), L"a  Anna");
}

TEST(TextPreprocessor, ExpandsOneMacroInPlace)
{
    install_words();
    struct Case {
        int kind;
        std::wstring expected;
        std::size_t returned;
    };
    // "ab{#pp.name}cd": the brace at 2, the body at 4, past the end at 12.
    const Case cases[] = {
        {0, L"abAnnacd", 2},
        {1, L"ab!&pp.name!cd", 2},
        {2, L"abcd", 2},
    };
    for (const Case& c : cases) {
        std::wstring text = L"ab{#pp.name}cd";
        EXPECT_EQ(expand_macro(text, 2, 4, 12, c.kind, refuse), c.returned) << c.kind;
        EXPECT_EQ(text, c.expected) << c.kind;
    }
}

TEST(TextPreprocessor, ReportsAnUnknownMacroKind)
{
    LogCapture log;
    std::wstring text = L"ab{#pp.name}cd";
    // An unknown kind leaves the text alone, returns the end position 12 so the scan moves past
    // the macro, and logs a message plus its source location.
    EXPECT_EQ(expand_macro(text, 2, 4, 12, 3, refuse), 12u);
    EXPECT_EQ(text, L"ab{#pp.name}cd");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Unknown macros type");
    EXPECT_EQ(log.lines()[1].rfind("  File engine/skin/textpreprocessor, line ", 0), 0u) << log.lines()[1];
}

} // namespace
} // namespace vek
