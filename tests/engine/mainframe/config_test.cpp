/*
 * Exercises Config through a fixture state and a few free helpers: expressions are parsed into
 * groups of names, ranked and matched against the held variable values, and variables are set,
 * selected, settled, merged, and read or written in a text directive form and a binary form. The
 * fixture holds platform mac, device desktop and two languages, eng then rus, and the rank, match
 * and reduce cases are worked against that state. The helpers turn value lists, dumps and ranks
 * into plain values, so each case compares one string or number. ChangeCounter counts emissions of
 * the changed signal: the cases expect set, set_values and select to emit none, while settle,
 * merge, assign, apply and a successful read each emit one. The last test changes the global
 * configuration and assigns a saved copy back at its end.
 */
#include "mainframe/config.h"

#include "base/bstream.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/platform.h"
#include "base/stringtstream.h"
#include "mainframe/selectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace {

using Values = Config::Values;

// Builds a Values list in argument order, so the fixture and the cases can write lists inline.
Values values_of(std::initializer_list<const char*> names)
{
    Values values;
    for (const char* name : names)
        values.emplace_back(name);
    return values;
}

// The values joined with ",".
std::string joined(const Config& config, const char* variable)
{
    // An absent variable and an empty one both yield the empty string, so tests that must tell
    // them apart check has() separately.
    Values values;
    config.values(variable, values);
    std::string text;
    for (const StrCache& value : values)
        text += (text.empty() ? "" : ",") + std::string(value.c_str());
    return text;
}

std::string dump_of(const Config& config)
{
    // Captures the dump form, such as (platform = ios), in memory, so whole configurations compare
    // as strings.
    StringTStream out;
    config.dump(out);
    return out.str();
}

int rank_of(const Config& config, const std::string& text)
{
    ConfigExpression expression;
    Config::parse(text, expression);
    return config.rank(expression);
}

// Counts the change signals of one configuration.
struct ChangeCounter {
    explicit ChangeCounter(Config& config) : config(config)
    {
        // The same this pointer is captured by the slot and keys the connection, and the
        // destructor disconnects by that key.
        config.changed().connect([this] { ++count; }, this);
    }
    ~ChangeCounter() { config.changed().disconnect(this); }

    // Held by reference, so the counter must not outlive the configuration it watches.
    Config& config;
    int count = 0;
};

// The edge cases' configuration: one platform, one device, two languages.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest()
    {
        // With two language values, a group naming either eng or rus matches, while platform and
        // device each hold one value.
        config.set("platform", "mac");
        config.set("device", "desktop");
        config.set_values("language", values_of({"eng", "rus"}));
    }

    Config config;
};

TEST_F(ConfigTest, RanksOfExpressions)
{
    struct Case {
        const char* text;
        int rank;
    };
    // The cases fit rank = 100 × marks + number of groups when every group has a held value, and
    // -1 otherwise. For example, !!mac-desktop has two marks and two matching groups, giving 2 ×
    // 100 + 2 = 202, while mac-ipad fails on ipad. '+' joins alternatives inside a group; '-'
    // separates groups that must all match.
    const Case cases[] = {
        {"", 0},
        {"mac", 1},
        {"win", -1},
        {"mac+win", 1},
        {"win+mac", 1},
        {"mac-win", -1},
        {"mac-desktop", 2},
        {"mac-ipad", -1},
        {"mac-desktop+ipad", 2},
        {"ios+iphone", -1},
        // The mark raises the rank; it does not negate.
        {"!mac", 101},
        {"mac!", 101},
        {"!!mac-desktop", 202},
        {"!win", -1},
        {"!", 100},
        // Empty groups never appear.
        {"mac--desktop", 2},
        {"-mac-", 1},
        {"+mac", 1},
        // Any variable's value counts, several values too.
        {"rus", 1},
        {"eng-rus", 2},
        {"mac-eng+ger", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rank_of(config, c.text), c.rank) << c.text;
        // matches agrees with rank: any rank but -1 counts as a match, including 0 for the empty
        // expression.
        EXPECT_EQ(config.matches(c.text), c.rank != -1) << c.text;
    }
}

TEST_F(ConfigTest, ParsedGroupsAndTheirText)
{
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> groups;
        int marks;
        const char* written;
    };
    // Parsing splits groups on '-' and names on '+', drops empty groups and names, and counts each
    // '!' as a mark that also separates groups like '-'. The written text puts all marks after the
    // groups, so both !a-b and a!b write as a-b!. Digits are accepted anywhere in a name.
    const Case cases[] = {
        {"", {}, 0, ""},
        {"a+b-c", {{"a", "b"}, {"c"}}, 0, "a+b-c"},
        {"!a-b", {{"a"}, {"b"}}, 1, "a-b!"},
        {"a!b", {{"a"}, {"b"}}, 1, "a-b!"},
        {"a++b--!!", {{"a", "b"}}, 2, "a+b!!"},
        {"x1-2y", {{"x1"}, {"2y"}}, 0, "x1-2y"},
    };
    for (const Case& c : cases) {
        ConfigExpression expression;
        // Stale contents show that parse replaces both the marks and the groups rather than adding
        // to them.
        expression.m_marks = 7;
        expression.m_groups.push_back({"stale"});
        Config::parse(c.text, expression);
        std::vector<std::vector<std::string>> groups;
        for (const auto& group : expression.m_groups) {
            groups.emplace_back();
            for (const StrCache& name : group)
                groups.back().push_back(name.c_str());
        }
        EXPECT_EQ(groups, c.groups) << c.text;
        EXPECT_EQ(expression.m_marks, c.marks) << c.text;
        // The written form is canonical and can differ from the input, as a++b--!! written back as
        // a+b!! shows.
        EXPECT_EQ(Config::expression_text(expression), c.written) << c.text;
    }
}

TEST_F(ConfigTest, BetterMatchKeepsTheIncumbentOnTies)
{
    struct Case {
        const char* a;
        const char* b;
        bool better;
    };
    // a is better when its rank is strictly higher. mac-desktop (2) beats mac (1), and !mac (101)
    // beats mac-desktop (2). Equal ranks, such as mac against desktop or mac+win against mac (1
    // each), keep b.
    const Case cases[] = {
        {"mac-desktop", "mac", true},
        {"mac", "mac-desktop", false},
        {"mac", "desktop", false},
        {"mac+win", "mac", false},
        {"mac", "", true},
        {"", "mac", false},
        {"", "", false},
        {"!mac", "mac-desktop", true},
        {"mac-desktop", "!mac", false},
        // An incumbent that does not match never wins.
        {"mac", "win", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(config.is_better_match(c.a, c.b), c.better) << c.a << " over " << c.b;
}

TEST_F(ConfigTest, InvalidCharacters)
{
    struct Case {
        const char* text;
        const char* message;
        const char* skipped;
    };
    // Uppercase letters, spaces, parentheses and underscores are each rejected; the message quotes
    // the character and the whole expression.
    const Case cases[] = {
        {"Mac", "unexprected \"M\" character in config expression \"Mac\"", "ac"},
        {"mac desktop",
         "unexprected \" \" character in config expression \"mac desktop\"", "mac+desktop"},
        {"title(de)", "unexprected \"(\" character in config expression \"title(de)\"",
         "title+de"},
        {"mac_hd", "unexprected \"_\" character in config expression \"mac_hd\"", "mac+hd"},
    };
    for (const Case& c : cases) {
        ConfigExpression expression;
        try {
            Config::parse(c.text, expression);
            ADD_FAILURE() << c.text << ": not raised";
        } catch (const errors::InvalidConfigCharacter& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.group_path(), "vek.config");
        }
        // matches parses its text too, so it raises the same error rather than reporting a
        // mismatch.
        EXPECT_THROW(config.matches(c.text), errors::InvalidConfigCharacter) << c.text;

        // Handled, the character is left out and the name ends there.
        struct Skip : SimpleExceptionInterceptor<errors::InvalidConfigCharacter> {
            int handle(const errors::InvalidConfigCharacter&) override { return 2; }
        } skip;
        // The expression is reused, which works because parse replaces its contents. The M of Mac
        // has no name before it, which gives ac. In mac desktop the skipped space ends mac, and
        // desktop follows in the same group, which gives mac+desktop.
        Config::parse(c.text, expression);
        EXPECT_EQ(Config::expression_text(expression), c.skipped) << c.text;
    }
}

TEST_F(ConfigTest, SingleValuesAndLists)
{
    // get returns a value only when the variable holds exactly one.
    EXPECT_EQ(config.get("platform"), StrCache("mac"));
    EXPECT_EQ(config.value_count("platform"), 1);
    // Several values read as none.
    EXPECT_EQ(config.get("language"), StrCache());
    EXPECT_EQ(config.value_count("language"), 2);
    // add_value appends at the end and leaves an already held value where it is, so adding eng
    // again changes nothing.
    config.add_value("language", "ger");
    config.add_value("language", "eng");
    EXPECT_EQ(joined(config, "language"), "eng,rus,ger");
    EXPECT_EQ(config.value_count("language"), 2);

    // Through get, an absent variable reads like an empty one; only has tells them apart, as clear
    // and then remove show below.
    EXPECT_EQ(config.get("absent"), StrCache());
    EXPECT_EQ(config.value_count("absent"), 0);
    EXPECT_FALSE(config.has("absent"));

    // set replaces the whole list with its one value.
    config.set("language", "fre");
    EXPECT_EQ(config.get("language"), StrCache("fre"));
    // clear keeps the variable with no values, whereas remove drops it.
    config.clear("language");
    EXPECT_TRUE(config.has("language"));
    EXPECT_EQ(config.value_count("language"), 0);
    EXPECT_EQ(config.get("language"), StrCache());
    config.remove("language");
    EXPECT_FALSE(config.has("language"));

    // holds and variable_of look through the values of every variable, and variable_of returns the
    // empty StrCache when no variable holds the name.
    EXPECT_TRUE(config.holds("desktop"));
    EXPECT_FALSE(config.holds("fre"));
    EXPECT_EQ(config.variable_of("desktop"), StrCache("device"));
    EXPECT_EQ(config.variable_of("fre"), StrCache());
}

TEST_F(ConfigTest, WalkInKeyOrder)
{
    std::vector<std::string> walked;
    // The walk follows StrCache order, not insertion order. The empty name that ends the loop is
    // also what an unknown name or an empty configuration yields.
    for (StrCache name = config.first_variable(); !name.empty(); name = config.next_variable(name))
        walked.push_back(name.c_str());
    std::vector<std::string> expected;
    for (const char* name : {"platform", "device", "language"})
        expected.push_back(name);
    // Sorting with StrCache's own operator< yields the order the walk is expected to follow.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return StrCache(a) < StrCache(b);
    });
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(config.next_variable("absent"), StrCache());
    EXPECT_EQ(Config().first_variable(), StrCache());
}

TEST(Config, Select)
{
    struct Case {
        std::vector<const char*> held; // empty: the variable is absent
        std::vector<const char*> allowed;
        const char* result; // null: the variable is absent afterwards
    };
    // Held values that are also allowed stay, in held order. When none is allowed, or the variable
    // is absent, the first allowed value is taken: rus,eng against eng,ger keeps eng, and against
    // ger,fre it falls back to ger. An empty allowed list empties a held variable but leaves an
    // absent one absent.
    const Case cases[] = {
        {{"rus", "eng"}, {"eng", "ger"}, "eng"},
        {{"rus", "eng"}, {"ger", "fre"}, "ger"},
        // The variable's own order stands.
        {{"rus", "eng"}, {"eng", "rus"}, "rus,eng"},
        {{"neutral"}, {"eng", "ger"}, "eng"},
        {{"rus", "eng"}, {}, ""},
        {{}, {"eng", "ger"}, "eng"},
        {{}, {}, nullptr},
    };
    for (const Case& c : cases) {
        Config config;
        // An empty held list stands for an absent variable, so set_values is skipped rather than
        // called with nothing.
        if (!c.held.empty()) {
            Values held;
            for (const char* name : c.held)
                held.emplace_back(name);
            config.set_values("language", held);
        }
        Values allowed;
        for (const char* name : c.allowed)
            allowed.emplace_back(name);
        config.select("language", allowed);
        if (c.result) {
            EXPECT_TRUE(config.has("language"));
            EXPECT_EQ(joined(config, "language"), c.result);
        } else {
            EXPECT_FALSE(config.has("language"));
        }
    }
}

TEST_F(ConfigTest, SettleKeepsFirstValuesAndSignalsOnce)
{
    // Set before the counter connects, so it adds no signal of its own.
    config.set_values("empty", {});
    ChangeCounter changes(config);
    config.set("build", "final");
    config.set_values("control", values_of({"mouse", "touch"}));
    config.select("device", values_of({"ipad"}));
    EXPECT_EQ(changes.count, 0);

    // settle keeps the first value of each list (eng of eng,rus, mouse of mouse,touch), drops
    // variables with no values, and signals once for all of it.
    config.settle();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(config.get("language"), StrCache("eng"));
    EXPECT_EQ(config.get("control"), StrCache("mouse"));
    // device was selected from ipad alone, which was not held, so ipad replaced desktop.
    EXPECT_EQ(config.get("device"), StrCache("ipad"));
    EXPECT_FALSE(config.has("empty"));
}

TEST_F(ConfigTest, MergeAssignAndApplySignal)
{
    ChangeCounter changes(config);
    Config::ValueMap values;
    // merge replaces the listed variables, adds new ones and leaves the rest, with a single
    // signal.
    values["device"] = values_of({"ipad"});
    values["build"] = values_of({"debug", "final"});
    config.merge(values);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(joined(config, "device"), "ipad");
    EXPECT_EQ(joined(config, "build"), "debug,final");
    EXPECT_EQ(joined(config, "platform"), "mac");

    Config other;
    other.set("platform", "ios");
    // assign replaces everything, so only the other configuration's platform remains, again with
    // one signal.
    config.assign(other);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(dump_of(config), "(platform = ios)");

    Config::ValueMap options;
    options["device"] = values_of({"desktop", "ipad", "iphone"});
    options["platform"] = values_of({"win", "mac", "ios"});
    ConfigExpression expression;
    // apply puts each name into the variable whose option list contains it: ipad goes to device,
    // and ios and mac go to platform in expression order. hd and x are found in no list, so they
    // collect under unknown; the mark adds nothing.
    Config::parse("hd+ipad-ios-mac-x!", expression);
    config.apply(expression, options);
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(joined(config, "device"), "ipad");
    EXPECT_EQ(joined(config, "platform"), "ios,mac");
    EXPECT_EQ(joined(config, "unknown"), "hd,x");
}

TEST_F(ConfigTest, Reduce)
{
    struct Case {
        const char* text;
        bool possible;
        const char* reduced;
    };
    // reduce returns whether the expression can match and, if it can, drops the groups that the
    // configuration always satisfies. mac is the only platform, so mac-eng leaves eng, which stays
    // because language holds two values. eng+rus covers both values and vanishes, and in eng+ger
    // the unheld ger is dropped. When nothing can match, the text is left unchanged.
    const Case cases[] = {
        {"mac", true, ""},
        {"mac-desktop", true, ""},
        {"mac-eng", true, "eng"},
        {"eng+rus", true, ""},
        {"rus+eng+ger", true, ""},
        {"eng+ger", true, "eng"},
        {"!mac", true, ""},
        // Nothing to simplify: the text stays as written.
        {"!eng", true, "!eng"},
        {"eng-!", true, "eng-!"},
        {"win", false, "win"},
        {"mac-win+ios", false, "mac-win+ios"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(config.reduce(text), c.possible) << c.text;
        EXPECT_EQ(text, c.reduced) << c.text;
    }
}

TEST(Config, ConditionsInNames)
{
    struct Case {
        const char* name;
        bool has;
        std::vector<std::string> conditions;
    };
    // Each condition is the text from a '(' to the next ')', so a((b)c) yields (b. A ')' before
    // any '(' yields none, and so does an unclosed '('. An empty pair still counts as one empty
    // condition.
    const Case cases[] = {
        {"title.png", false, {}},
        {"title(de).png", true, {"de"}},
        {"menu(hd)", true, {"hd"}},
        {"a(b)c(d-e)", true, {"b", "d-e"}},
        {"()", true, {""}},
        {"a)b(c", false, {}},
        {"x(", false, {}},
        {"a((b)c)", true, {"(b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_condition(c.name), c.has) << c.name;
        EXPECT_EQ(find_conditions(c.name), c.conditions) << c.name;
        // find_condition gives the first of find_conditions, or the empty string when there is
        // none.
        EXPECT_EQ(find_condition(c.name), c.conditions.empty() ? "" : c.conditions.front())
            << c.name;
    }
}

TEST(Config, ReadDirectives)
{
    struct Case {
        const char* text;
        const char* dump;  // after reading; null when reading fails
        const char* error; // the syntax error's message
        int line;
    };
    const Case cases[] = {
        {"", "(language = {\"rus\" \"eng\"})", nullptr, 0},
        {"SET language TO \"ger\"", "(language = ger)", nullptr, 0},
        {"SELECT language FROM {eng ger}", "(language = eng)", nullptr, 0},
        {"SELECT language FROM { ger fre }", "(language = ger)", nullptr, 0},
        {"SELECT language FROM {}", "(language = ?)", nullptr, 0},
        {"// a remark\nSELECT\nlanguage\nFROM\n{\"rus\"}", "(language = rus)", nullptr, 0},
        {"set build TO final", nullptr, "unknown directive", 1},
        {"SET build TO final\nSET device TO ipad\nBUILD final\nSET x TO y", nullptr,
         "unknown directive", 4},
        {"SET build release", nullptr, "unexpected symbol 'release', must be 'TO'.", 1},
        {"SET build", nullptr, "unexcepted end of file reached", 1},
        {"SELECT language IN {eng}", nullptr, "unexpected symbol 'IN', must be 'FROM'.", 1},
        {"SELECT language FROM\neng ger }", nullptr, "unexpected symbol 'eng', must be '{'.", 2},
        {"SELECT language FROM (eng)", nullptr, "unexpected symbol '(', must be '{'.", 1},
        {"SELECT language FROM {eng ger\n", nullptr, "unexcepted end of file reached", 2},
        {"SELECT language FROM", nullptr, "unexcepted end of file reached", 1},
        {"SET x TO \"open", nullptr, "quote opened on line 1 not matched", 1},
    };
    for (const Case& c : cases) {
        Config config;
        // Two held languages let the SELECT cases show which of them is kept.
        config.set_values("language", values_of({"rus", "eng"}));
        ChangeCounter changes(config);
        StringTStream in(c.text);
        try {
            config.read(in);
            if (c.error)
                ADD_FAILURE() << c.text << ": no error";
            // Every successful read signals exactly once, even for empty input that changes
            // nothing.
            EXPECT_EQ(changes.count, 1) << c.text;
            if (c.dump) {
                EXPECT_EQ(dump_of(config), c.dump) << c.text;
            }
        } catch (const errors::Syntax& e) {
            if (!c.error) {
                ADD_FAILURE() << c.text << ": " << e.what();
                continue;
            }
            EXPECT_EQ(boost::get<0>(e.args()), c.error) << c.text;
            // The second argument is the stream's buffer name, so an error points at the file it
            // came from.
            EXPECT_EQ(boost::get<1>(e.args()), in.buffer()->name()) << c.text;
            EXPECT_EQ(boost::get<2>(e.args()), c.line) << c.text;
            // A failed read emits no signal.
            EXPECT_EQ(changes.count, 0) << c.text;
        }
    }
}

TEST(Config, SetLineDecidesWhichBuildMatches)
{
    Config config;
    config.set("build", "final");
    // SET replaces the value held before, so afterwards only release matches.
    StringTStream in("SET build TO release");
    config.read(in);
    EXPECT_TRUE(config.matches("release"));
    EXPECT_FALSE(config.matches("final"));
}

TEST(Config, HandledSyntaxErrorsStillEnd)
{
    // Returning 2 lets read go on after each error; the messages are collected so the first one
    // can be checked.
    struct Swallow : SimpleExceptionInterceptor<errors::Syntax> {
        int handle(const errors::Syntax& e) override
        {
            messages.push_back(boost::get<0>(e.args()));
            return 2;
        }
        std::vector<std::string> messages;
    } swallow;
    Config config;
    StringTStream in("BAD SET build TO debug SELECT language FROM {eng");
    // Reading goes on past BAD and still applies SET build TO debug before reaching the unclosed
    // list at the end.
    config.read(in);
    EXPECT_EQ(joined(config, "build"), "debug");
    ASSERT_FALSE(swallow.messages.empty());
    EXPECT_EQ(swallow.messages.front(), "unknown directive");
}

TEST(Config, WriteAndDumpForms)
{
    struct Case {
        std::vector<const char*> values;
        const char* written;
        const char* dump;
    };
    // One value is written as SET with the value quoted, several as SELECT over a quoted list, and
    // none as nothing; each line ends in CRLF. The dump shows one value bare, several in quoted
    // braces, none as ?, and an empty configuration as ().
    const Case cases[] = {
        {{"final"}, "SET build TO \"final\"\r\n", "(build = final)"},
        {{"debug", "final"}, "SELECT build FROM {\"debug\" \"final\"}\r\n",
         "(build = {\"debug\" \"final\"})"},
        {{}, "", "(build = ?)"},
    };
    for (const Case& c : cases) {
        Config config;
        Values values;
        for (const char* name : c.values)
            values.emplace_back(name);
        config.set_values("build", values);
        StringTStream out;
        config.write(out);
        EXPECT_EQ(out.str(), c.written);
        EXPECT_EQ(dump_of(config), c.dump);
    }
    EXPECT_EQ(dump_of(Config()), "()");
}

TEST_F(ConfigTest, WrittenSingleValuesReadBack)
{
    // Embedded quotes and an empty variable check that write and read agree on escaping and on
    // what is left out.
    config.set("quote", "a \"b\"");
    config.set_values("empty", {});
    StringTStream out;
    config.write(out);
    Config copy;
    StringTStream in(out.str().c_str());
    copy.read(in);
    // Of several values the read keeps the first, as select does on a new variable.
    config.settle();
    // The empty variable is absent from both: write leaves it out, and settle removes it.
    EXPECT_EQ(dump_of(copy), dump_of(config));
}

TEST_F(ConfigTest, BinaryRoundTrip)
{
    config.set_values("empty", {});
    // A value that is also a variable's name goes as a back-reference.
    config.set("mode", "platform");
    // The same buffer is written, then reopened for reading, so read_binary sees exactly the
    // written bytes.
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    config.write_binary(out);

    Config copy;
    // read_binary replaces this stale variable entirely, emits no signal and stops exactly at the
    // end of the data. The empty variable survives because config was never settled.
    copy.set("stale", "x");
    ChangeCounter changes(copy);
    buffer.reopen(Buffer::READ);
    BStream in(&buffer);
    copy.read_binary(in);
    EXPECT_EQ(dump_of(copy), dump_of(config));
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(changes.count, 0);
}

TEST(Config, BinaryLayout)
{
    Config config;
    config.set("build", "final");
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    config.write_binary(out);
    // The length is given explicitly because the literal holds zero bytes, which would otherwise
    // end it early.
    const std::string expected("\x01"
                               "\x01\0\0\0"
                               "\0\0\0\0\0\x05\0\0\0build"
                               "\x01\0\0\0"
                               "\x01\0\0\0\0\x05\0\0\0final",
                               37);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);
}

TEST(Config, BrokenBinaryFormsLeaveTheValues)
{
    struct Case {
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"", "unexpected end of buffer"},
        {std::string("\x02\0\0\0\0", 5), "unsopported version"},
        {std::string("\0", 1), "unsopported version"},
        {std::string("\x01\x05\0\0\0", 5), "unexpected end of buffer"},
        {std::string("\x01\x01\0\0\0\0\0\0\0\0\x01\0\0\0b", 15), "unexpected end of buffer"},
    };
    for (const Case& c : cases) {
        Config config;
        config.set("build", "final");
        MemBuffer buffer(Buffer::READ, c.bytes.data(), static_cast<int>(c.bytes.size()));
        BStream in(&buffer);
        try {
            config.read_binary(in);
            ADD_FAILURE() << c.error << ": no error";
        } catch (const errors::Structure& e) {
            EXPECT_EQ(boost::get<0>(e.args()), c.error);
        }
        // A failed read leaves the previous values in place rather than a partial result.
        EXPECT_EQ(dump_of(config), "(build = final)") << c.error;
    }
}

// The start-up configuration file, as the application reads it.
TEST(Config, StartupFile)
{
    // These values stand before the file is read, so the expectations show which ones the file
    // overrides and which ones settle narrows.
    Config config;
    config.set("platform", "mac");
    config.set("build", "final");
    config.set("control", "mouse");
    config.set_values("language", values_of({"rus", "eng"}));
    ChangeCounter changes(config);
    {
        FileBuffer file(Buffer::READ, FilePath(VEK_TEST_DATA "/config/default.cfg"));
        TStream in(&file);
        config.read(in);
    }
    config.settle();
    // One signal comes from the read and one from settle.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(config.get("build"), StrCache("release"));
    EXPECT_EQ(config.get("device"), StrCache("ipad"));
    EXPECT_EQ(config.get("language"), StrCache("eng"));
    EXPECT_EQ(config.get("control"), StrCache("touch"));
    EXPECT_TRUE(config.matches("mac-ipad-touch"));
    EXPECT_FALSE(config.matches("desktop"));

    const FilePath broken(VEK_TEST_DATA "/config/broken.cfg");
    FileBuffer file(Buffer::READ, broken);
    TStream in(&file);
    try {
        config.read(in);
        ADD_FAILURE() << "no error";
    } catch (const errors::Syntax& e) {
        EXPECT_EQ(boost::get<0>(e.args()), "unexpected symbol 'eng', must be '{'.");
        // The reported buffer name carries the file's name, so the error can be traced to
        // broken.cfg.
        EXPECT_NE(boost::get<1>(e.args()).find("broken.cfg"), std::string::npos);
        EXPECT_EQ(boost::get<2>(e.args()), 2);
    }
}

// The variables the data files select on, as the engine declares them.
TEST(Config, EngineSelectors)
{
    Config saved;
    // set_config_languages, read and config_build.set all change the global configuration, so a
    // copy is kept to assign back at the end.
    saved.assign(global_config());

    // These are the global configuration's values before the test changes anything.
    EXPECT_EQ(config_value("platform"), StrCache("mac"));
    EXPECT_EQ(config_value("device"), StrCache("desktop"));
    EXPECT_EQ(config_value("build"), StrCache("final"));
    EXPECT_EQ(config_value("control"), StrCache("mouse"));
    // A selector ties a variable to one of its values: config_platform_mac refers to
    // config_platform, and config_control_touch's variable is named control.
    EXPECT_EQ(config_platform_mac.variable(), &config_platform);
    EXPECT_EQ(config_device_iphone.value(), StrCache("iphone"));
    EXPECT_EQ(config_control_touch.variable()->name(), StrCache("control"));

    // The user's languages, then the file's choice among them.
    struct Case {
        std::vector<api::LanguageID> preferred;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {{api::LanguageID::rus, api::LanguageID::eng}, "rus,eng", "eng"},
        {{api::LanguageID::neutral}, "neutral", "eng"},
        {{api::LanguageID::ger, api::LanguageID::eng}, "ger,eng", "ger"},
    };
    for (const Case& c : cases) {
        // The user's languages become the language list, neutral included. The SELECT then keeps
        // those of eng and ger that are held, in held order, and settle narrows the list to the
        // first one, falling back to eng when none is held.
        set_config_languages(c.preferred);
        EXPECT_EQ(joined(global_config(), "language"), c.before);
        StringTStream in("SELECT language FROM {eng ger}");
        global_config().read(in);
        global_config().settle();
        EXPECT_EQ(joined(global_config(), "language"), c.after);
    }

    // Setting through the selector changes the global configuration, so the combined expression
    // matches.
    config_build.set("debug");
    EXPECT_TRUE(global_config().matches("debug-mac-desktop-mouse"));
    global_config().assign(saved);
}

} // namespace
} // namespace vek
