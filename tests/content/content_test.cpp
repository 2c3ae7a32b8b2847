// The shipped content checked against the manifest the generator writes
// beside it, and the game's sources checked against the content.
#include "skin/dictionary.h"
#include "skin/skin.h"
#include "skin/skindocument.h"
#include "skin/skinreaders.h"
#include "skin/textpreprocessor.h"

#include "res/res.h"
#include "res/reshandle.h"

#include "UI/control.h"
#include "UI/controliniter.h"
#include "UI/uicursor.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace {

struct Row {
    std::string kind, id, detail;
};

std::vector<Row> read_manifest()
{
    std::ifstream in(VEK_TEST_DATA "/content/manifest.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Row row;
        fields >> row.kind >> row.id >> row.detail;
        rows.push_back(row);
    }
    return rows;
}

// The failures of one check, one line each, so a run names every missing
// id at once.
class Misses {
public:
    void add(const std::string& what) { m_lines += "  " + what + "\n"; }
    bool empty() const { return m_lines.empty(); }
    const std::string& text() const { return m_lines; }

private:
    std::string m_lines;
};

std::string expanded(const std::string& text)
{
    std::wstring wide;
    preprocess_text(text, wide, [](const std::string&, std::string&) { return false; });
    return std::string(wide.begin(), wide.end());
}

bool unexpanded(const std::string& text)
{
    return text.find("!#") != std::string::npos || text.find("!&") != std::string::npos;
}

// The resource and skin services on the shipped folder, every game document
// attached and the dictionary installed: what the game reads at its start.
class Content : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char here[4096];
        s_folder = ::getcwd(here, sizeof(here)) ? here : "";
        ASSERT_EQ(::chdir(QUORVALE_RESOURCES), 0);
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
        s_rows = new std::vector<Row>(read_manifest());
        ResHandle<Dictionary> words(ResID("skin/main/dic.xml", 0));
        if (Dictionary* dictionary = words.get())
            dictionary->install();
        s_attach_misses = new Misses;
        auto attach = [](const std::string& name) {
            try {
                Skin::instance()->attach(ResHandle<SkinDocument>(ResID(name, 0)));
            } catch (const Exception& e) {
                s_attach_misses->add(name + ": " + e.what());
            }
        };
        // The engine's own documents, which the game's start attaches first.
        for (const char* name : {"window/window.sdt", "art/art.sdt", "art/sprites.sdt", "gldraw/gldraw.sdt",
                                 "audio/audio.sdt", "ui/ui.sdt", "ui/controls.sdt", "skin/game/field.sdt"})
            attach(name);
        each("document", [&](const Row& row) { attach(row.id); });
    }
    static void TearDownTestSuite()
    {
        delete s_rows;
        s_rows = nullptr;
        delete s_attach_misses;
        s_attach_misses = nullptr;
        shutdown_skin_service();
        shutdown_res_service();
        Mainframe::destroy();
        EXPECT_EQ(::chdir(s_folder.c_str()), 0);
    }

    template <class F>
    static void each(const std::string& kind, F&& f)
    {
        for (const Row& row : *s_rows)
            if (row.kind == kind)
                f(row);
    }

    static std::string s_folder;
    static std::vector<Row>* s_rows;
    static Misses* s_attach_misses;
};

std::string Content::s_folder;
std::vector<Row>* Content::s_rows = nullptr;
Misses* Content::s_attach_misses = nullptr;

TEST_F(Content, TheManifestListsTheGameDocuments)
{
    int documents = 0;
    each("document", [&](const Row&) { ++documents; });
    EXPECT_EQ(documents, 17);
}

TEST_F(Content, EveryDocumentAttaches)
{
    EXPECT_TRUE(s_attach_misses->empty()) << s_attach_misses->text();
}

// Keys of each form read back through the reader of that form; the game
// data's keys have no defaults, so a key that does not read fails the start.
TEST_F(Content, EveryNodeAndKeyReadsInItsForm)
{
    Misses misses;
    Skin* skin = Skin::instance();
    each("node", [&](const Row& row) {
        if (!skin->find_node(SkinPath(row.id.c_str()), false))
            misses.add("node " + row.id + " is missing");
    });
    each("key", [&](const Row& row) {
        const SkinPath path(row.id.c_str());
        try {
            if (row.detail == "int") {
                int value = 0;
                skin_read_int(path, value);
            } else if (row.detail == "float") {
                float value = 0;
                skin_read_float(path, value);
            } else if (row.detail == "bool") {
                bool value = false;
                skin_read_bool(path, value);
            } else if (row.detail == "vector") {
                Vector2<float> value;
                skin_read_vector2f(path, value);
            } else if (row.detail == "colour") {
                Color value;
                skin_read_color(path, value);
            } else {
                std::string value;
                skin_read_string(path, value);
            }
        } catch (const Exception& e) {
            misses.add("key " + row.id + " (" + row.detail + "): " + e.what());
        }
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

TEST_F(Content, EveryWordIsInTheDictionary)
{
    Misses misses;
    each("word", [&](const Row& row) {
        const std::wstring key(row.id.begin(), row.id.end());
        if (!dictionary_word(key))
            misses.add("word " + row.id);
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A talk's pages leave their text empty: the game names the words
// talks.<id>, talks.<id>.p1 ... by the page's place, and those must expand.
TEST_F(Content, EveryTalkPageExpands)
{
    Misses misses;
    each("talk", [&](const Row& row) {
        std::list<StrCache> phrases;
        Skin::instance()->enum_ids(SkinPath(("talks." + row.id).c_str()), phrases, "phrase");
        if (std::to_string(phrases.size()) != row.detail)
            misses.add("talk " + row.id + " has " + std::to_string(phrases.size()) + " pages, not " +
                       row.detail);
        for (std::size_t page = 0; page < phrases.size(); ++page) {
            const std::string macro =
                "{#talks." + row.id + (page ? ".p" + std::to_string(page) : std::string()) + "}";
            const std::string text = expanded(macro);
            if (unexpanded(text) || text.empty())
                misses.add("talk " + row.id + " page " + std::to_string(page) + ": " + text);
        }
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Every sprite a document defines builds, its children, controllers and
// timers with it; every control node loads as a control; every cursor of a
// cursor set loads. The key check sees each key alone, not the keys a
// class needs together nor the names its enums know.
TEST_F(Content, EverySpriteControlAndCursorBuilds)
{
    Misses misses;
    Skin* skin = Skin::instance();
    std::map<std::string, bool> seen;
    auto build = [&](const std::string& id) {
        if (seen[id])
            return;
        seen[id] = true;
        const SkinPath path(id.c_str());
        SkinNode* valued = skin->find_node(path, true);
        std::string text;
        if (valued)
            skin->get_text(path, text);
        try {
            if (text.rfind("class vek::", 0) == 0 && text.size() > 6 &&
                text.compare(text.size() - 6, 6, "Sprite") == 0) {
                SharedPtr<Sprite> sprite;
                read_skin_value(path, sprite);
                if (!sprite)
                    misses.add("sprite " + id + " builds nothing");
            } else if (skin->find_node(path.join_text("x_snap"), false) &&
                       skin->find_node(path.join_text("data"), false)) {
                Control control{CIIndependent(path).self()};
            }
            std::list<StrCache> cursors;
            skin->enum_ids(path, cursors, "cursor");
            for (const StrCache& name : cursors) {
                UICursor cursor;
                cursor.load(path.join_name(name));
            }
        } catch (const Exception& e) {
            misses.add(id + ": " + e.what());
        }
    };
    each("node", [&](const Row& row) { build(row.id); });
    each("key", [&](const Row& row) {
        if (row.detail == "string")
            build(row.id);
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// What a sprite built from the node does in five seconds of clock, laid
// into a layer with a logic as the screens lay their effects: the logic
// events it sends, and whether it is still in the layer. With `merged` its
// parts are merged into a plain picture first, as a pick-up's first phase
// does with the scene's picture, which is no temporary sprite.
struct EffectRun {
    int events = 0;
    bool left = false;
};

EffectRun run_of(const std::string& node, bool merged)
{
    EffectRun run;
    SharedPtr<Sprite> layer(new Sprite);
    layer->get_logic().events.connect([&run](SpriteLogic::Event) { ++run.events; }, &run);
    SharedPtr<Sprite> effect;
    read_skin_value(SkinPath(node.c_str()), effect);
    if (!effect)
        return run;
    if (merged) {
        SharedPtr<Sprite> picture(new Sprite);
        picture->merge_from(effect);
        effect = picture;
    }
    layer->add_child(effect);
    for (int clock = 0; clock <= 5000; clock += 10)
        layer->tick({-1, clock});
    run.left = layer->first_child() != nullptr;
    layer->get_logic().events.disconnect(&run);
    return run;
}

// A flight moves on to its next phase only at an event of the phase's
// sprite, and a power-up shows as charged only at its fill effect's event:
// an effect without one leaves them waiting. The picture a flight takes
// from the scene must go once its phase has run, or every pick-up leaves
// one behind in the screen's effects.
TEST_F(Content, EveryEffectTheGameWaitsForSendsItsEvent)
{
    Misses misses;
    std::list<StrCache> kinds;
    Skin::instance()->enum_ids(SkinPath("effects"), kinds, "");
    for (const StrCache& kind : kinds) {
        const std::string flight = std::string("effects.") + kind.c_str();
        if (!skin_has_node(SkinPath((flight + ".fly").c_str()), false))
            continue;
        if (skin_has_node(SkinPath((flight + ".disappear").c_str()), false)) {
            const EffectRun taken = run_of(flight + ".disappear", true);
            if (taken.events == 0)
                misses.add(flight + ".disappear sends no event");
            if (taken.left)
                misses.add(flight + ".disappear leaves the taken picture behind");
        }
        if (run_of(flight + ".fly", false).events == 0)
            misses.add(flight + ".fly sends no event");
    }
    if (run_of("effects.powerup_fill", false).events == 0)
        misses.add("effects.powerup_fill sends no event");
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A name a text asks for is a data value of the control it shows on: a
// node above the text, or a base of one, holds "data.<name>".
bool control_data(const SkinPath& text, const std::string& name)
{
    SkinPath above(text);
    while (above.size() > 1) {
        above.pop_back();
        if (Skin::instance()->find_node(above.join_text("data").join_text(name.c_str()), false))
            return true;
    }
    return false;
}

// Every text a document holds expands: words it names exist, and no text
// is left with a name that neither its control's data nor a word fills in.
TEST_F(Content, EveryTextInTheDocumentsExpands)
{
    Misses misses;
    each("key", [&](const Row& row) {
        if (row.detail != "string")
            return;
        const SkinPath path(row.id.c_str());
        std::string value;
        try {
            skin_read_string(path, value);
        } catch (const Exception&) {
            return; // reported by the form check
        }
        if (value.find('{') == std::string::npos)
            return;
        std::wstring wide;
        preprocess_text(value, wide, [&](const std::string& name, std::string& out) {
            out.clear();
            return control_data(path, name);
        });
        const std::string text(wide.begin(), wide.end());
        if (unexpanded(text))
            misses.add(row.id + ": " + text);
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The skin paths the game's code names as literals, and the content ids it
// passes to the game data, exist: a new literal fails here until the
// content for it is written.
TEST_F(Content, EveryLiteralTheGameNamesExists)
{
    std::map<std::string, std::map<std::string, bool>> ids;
    for (const char* kind : {"talk", "room", "mission", "fight", "cargo", "word", "file"})
        each(kind, [&](const Row& row) { ids[kind][row.id] = true; });
    for (const Row& row : *s_rows)
        if (row.kind == "key" && row.id.rfind("sounds.", 0) == 0)
            ids["sound"][row.id.substr(7, row.id.find('.', 7) - 7)] = true;
    for (const Row& row : *s_rows)
        if (row.kind == "node" && row.id.rfind("things.", 0) == 0)
            ids["thing"][row.id.substr(7)] = true;
    for (const Row& row : *s_rows)
        if (row.kind == "node" && row.id.rfind("tasks.", 0) == 0)
            ids["task"][row.id.substr(6)] = true;

    // call pattern -> the id kind its first quoted argument names
    const std::vector<std::pair<std::regex, std::string>> calls = {
        {std::regex(R"re(\b(?:show_talk|find_talk)\s*\(\s*"([^"]+)")re"), "talk"},
        {std::regex(R"re(\b(?:play_sound|find_sound)\s*\(\s*"([^"]+)")re"), "sound"},
        {std::regex(R"re(\bfind_task\s*\(\s*"([^"]+)")re"), "task"},
        {std::regex(R"re(\bthing\s*\(\s*"([^"]+)")re"), "thing"},
        {std::regex(R"re(\bcargo\s*\(\s*"([^"]+)")re"), "cargo"},
    };
    const std::regex skin_path(R"re(\bSkinPath\s*\(\s*"([^"]+)")re");

    Misses misses;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUORVALE_SOURCES)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string source = buffer.str();
        const std::string file = entry.path().filename().string();
        for (const auto& [pattern, kind] : calls)
            for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it)
                if (!ids[kind].count((*it)[1]))
                    misses.add(file + ": " + kind + " " + (*it)[1].str());
        for (std::sregex_iterator it(source.begin(), source.end(), skin_path), end; it != end; ++it) {
            const std::string path = (*it)[1];
            if (path[0] != '.' && !Skin::instance()->find_node(SkinPath(path.c_str()), false))
                misses.add(file + ": skin path " + path);
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

} // namespace
} // namespace vek
