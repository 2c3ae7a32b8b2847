// The shipped content checked against the manifest the generator writes
// beside it, and the game's sources checked against the content.
#include "contentservices.h"
#include "symbolcontrast.h"

#include "../engine/Art/faketexture.h"
#include "../engine/Art/nullartist.h"
#include "../engine/window/signalwindow.h"

#include "Game/data/gamedata.h"
#include "Game/data/spritevariables.h"
#include "Game/frontend/maindlg.h"
#include "Game/frontend/talkdlg.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/item.h"
#include "Game/pieces/piecetypes.h"
#include "Game/pieces/prize.h"
#include "Game/pieces/token.h"
#include "Game/screens/mainpanel.h"
#include "Game/screens/notepad.h"

#include "Art/font.h"
#include "Art/texture.h"

#include "UI/rootcontrol.h"
#include "UI/tooltip.h"
#include "UI/ui.h"

#include "sprite/canvassprite.h"
#include "sprite/framesprite.h"
#include "sprite/imagesprite.h"
#include "sprite/spritelogic.h"
#include "sprite/spriteloader.h"
#include "sprite/textsprite.h"

#include "skin/dictionary.h"
#include "skin/skin.h"
#include "skin/skindocument.h"
#include "skin/skinreaders.h"
#include "skin/textpreprocessor.h"

#include "res/res.h"
#include "res/reshandle.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/buffer.h"
#include "base/encoding.h"
#include "base/clone.h"
#include "base/exceptions.h"
#include "base/typeregistry.h"

#include "tools/bake/input.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// With the names the caller sets: a talk's variables, which the game fills
// in before it shows the talk.
std::string expanded(const std::string& text, const std::vector<std::string>& names = {})
{
    std::wstring wide;
    preprocess_text(text, wide, [&](const std::string& name, std::string& value) {
        value = "<" + name + ">";
        return std::find(names.begin(), names.end(), name) != names.end();
    });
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
        start_content_services(s_folder);
        s_rows = new std::vector<Row>(read_manifest());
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
        stop_content_services(s_folder);
    }

    template <class F>
    static void each(const std::string& kind, F&& f)
    {
        for (const Row& row : *s_rows)
            if (row.kind == kind)
                f(row);
    }

    // The game data as the game's start reads it, for the scope's life; the
    // message of the error when it does not read.
    struct GameDataScope {
        GameDataScope()
        {
            // The art service adds it in the game; the sprites' pictures are
            // not loaded with them.
            Res::instance()->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
            try {
                GameData::create();
            } catch (const Exception& e) {
                error = e.what();
            }
        }
        ~GameDataScope() { GameData::destroy(); }
        GameDataScope(const GameDataScope&) = delete;
        GameDataScope& operator=(const GameDataScope&) = delete;

        std::string error;
    };

    // A sprite file's pictures and fonts load with it, for the scope's
    // life: each must decode.
    class PictureLoaders {
    public:
        PictureLoaders()
        {
            Res::instance()->add_loader(m_textures, type_of<Texture>());
            Res::instance()->add_loader(m_fonts, type_of<Font>());
        }
        ~PictureLoaders()
        {
            Res::instance()->remove_loader(m_textures.get());
            Res::instance()->remove_loader(m_fonts.get());
        }
        PictureLoaders(const PictureLoaders&) = delete;
        PictureLoaders& operator=(const PictureLoaders&) = delete;

    private:
        const SharedPtr<ResLoader> m_textures{new testing::FakeTextureLoader};
        const SharedPtr<ResLoader> m_fonts{new FontLoader};
    };

    // The UI service on a window of the game's size, for the scope's life.
    struct UIScope {
        UIScope() { ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(window), &artist); }
        ~UIScope()
        {
            if (ui)
                shutdown_ui_service(ui);
        }
        UIScope(const UIScope&) = delete;
        UIScope& operator=(const UIScope&) = delete;

        SharedPtr<testing::SignalWindow> window{new testing::SignalWindow};
        testing::NullArtist artist;
        UI* ui = nullptr;
    };

    // The play screens' main panel on the root, its caption box laid out
    // again: it was sized before its sprite was built, which a screen's
    // first frame mends.
    static SharedPtr<MainPanel> attached_main_panel(UI& ui)
    {
        SharedPtr<MainPanel> panel(new MainPanel(Control::independent_initer(SkinPath("panels.main")).self()));
        ui.root()->attach(panel.get());
        panel->caption().layout(true);
        return panel;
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

// Pictures, fonts, sprite files and sounds are baked into the build's
// folder: every one the documents and the register name is found there.
TEST_F(Content, EveryFileTheContentNamesOpens)
{
    Misses misses;
    int files = 0;
    each("file", [&](const Row& row) {
        std::string name = row.id;
        ++files;
        if (!Res::instance()->open(name, Buffer::READ))
            misses.add("file " + row.id);
    });
    EXPECT_GT(files, 0);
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
    std::map<std::string, std::vector<std::string>> variables;
    each("talkvar", [&](const Row& row) { variables[row.id].push_back(row.detail); });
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
            const std::string text = expanded(macro, variables[row.id]);
            if (unexpanded(text) || text.empty())
                misses.add("talk " + row.id + " page " + std::to_string(page) + ": " + text);
        }
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Every word a document's text names exists. Names ({&caption}, {&number})
// are the data of the control that shows the text, filled in at run time.
TEST_F(Content, EveryWordInTheDocumentsExists)
{
    Misses misses;
    each("key", [&](const Row& row) {
        if (row.detail != "string")
            return;
        std::string value;
        try {
            skin_read_string(SkinPath(row.id.c_str()), value);
        } catch (const Exception&) {
            return; // reported by the form check
        }
        if (value.find('{') != std::string::npos && expanded(value).find("!#") != std::string::npos)
            misses.add(row.id + ": " + expanded(value));
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Every name the content gives something, which a player should never read:
// the description's record ids, the zones, variables, texts and close-ups of
// the scenes, the talks' variables and replies, the links' tags and the
// stems of the files the content makes. Numbers (room and mission ids) are
// left out: a number in a text is no name.
std::set<std::string> content_names(const std::vector<Row>& rows)
{
    std::set<std::string> names;
    const auto add = [&](const std::string& name) {
        if (name.find_first_not_of("0123456789") != std::string::npos)
            names.insert(name);
    };
    const auto after_room = [](const std::string& id) { return id.substr(id.find('.') + 1); };
    const auto stem = [](const std::string& path) {
        const std::string file = path.substr(path.rfind('/') + 1);
        return file.substr(0, file.find('.'));
    };
    for (const Row& row : rows) {
        if (row.kind == "record") {
            add(row.id);
            if (row.detail == "picture")
                add(stem(row.id));
        } else if (row.kind == "zone" || row.kind == "scenevar" || row.kind == "scenetext") {
            add(after_room(row.id));
        } else if (row.kind == "closeup") {
            add(after_room(row.id));
            add(row.detail);
        } else if (row.kind == "mapvar") {
            add(row.id);
        } else if (row.kind == "talkvar" || row.kind == "reply" || row.kind == "taglink") {
            add(row.detail);
        } else if (row.kind == "file") {
            add(stem(row.id));
        }
    }
    return names;
}

// Why a shown text reads as a name of the content rather than as words, or
// "" when it reads as words. Macros ({#word}, {&name}) are left out: the
// words they bring are checked where they are written. A name of the
// content is taken as written: "Troll" is a word where "troll" is a zone.
std::string reads_as_a_name(const std::string& text, const std::set<std::string>& names)
{
    static const std::regex macro(R"(\{[#&/][^}]*\})");
    // A variable's picture: its name and the state, "troll 0".
    static const std::regex name_and_state(R"([a-z]\w* \d+)");
    static const std::regex token(R"(\w+)");
    // Digits glued to a word, "stick1", "pass10"; "x2" is a count.
    static const std::regex numbered(R"([A-Za-z][a-z]+\d+)");
    static const std::regex letter("[A-Za-z]");
    std::string words = std::regex_replace(text, macro, " ");
    const std::size_t first = words.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return "";
    words = words.substr(first, words.find_last_not_of(" \t\n") + 1 - first);
    if (names.count(words))
        return "is the name " + words;
    if (std::regex_match(words, name_and_state))
        return "is a name and its state";
    for (std::sregex_iterator it(words.begin(), words.end(), token), end; it != end; ++it) {
        const std::string word = it->str();
        if ((word.find('_') != std::string::npos && std::regex_search(word, letter)) ||
            std::regex_match(word, numbered))
            return "holds the name " + word;
    }
    return "";
}

TEST(ContentTexts, ANameOfTheContentIsToldFromWords)
{
    const std::set<std::string> names = {"troll", "pass10", "loc1_enter"};
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"troll", "is the name troll"},
        {"  troll ", "is the name troll"},
        {"loc1_enter", "is the name loc1_enter"},
        {"troll 0", "is a name and its state"},
        {"illusion_f 1", "is a name and its state"},
        {"stick_1", "holds the name stick_1"},
        {"The zoom1_zone is shut.", "holds the name zoom1_zone"},
        {"stick1", "holds the name stick1"},
        {"Stone1", "holds the name Stone1"},
        {"Go through pass10.", "holds the name pass10"},
        {"{&cost} stick_2", "holds the name stick_2"},
        // Words, counts, versions and macros.
        {"Troll", ""},
        {"The troll sleeps.", ""},
        {"7 pieces", ""},
        {"Stage 3 of 10", ""},
        {"Version 1.6.0", ""},
        {"x2", ""},
        {"Bomb 2", ""},
        {"{&cost} gold", ""},
        {"{#ui.ok}", ""},
        {"{#talks.loc1_enter} {&token_name}", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reads_as_a_name(c.text, names), c.reason) << '"' << c.text << '"';
}

// The skin keys whose value the game shows as text: a control's caption, a
// dialog's legend, a text sprite's and a reply's text, an informer's tooltip,
// a button's help, a thing's or a cargo's description, a cargo's name and
// the letter a player sends a friend.
bool shows_text(const std::string& path)
{
    static const std::set<std::string> keys = {"caption", "legend", "text",          "tooltip",
                                               "help",    "desc",   "friend_subject", "friend_body"};
    const std::string key = path.substr(path.rfind('.') + 1);
    return keys.count(key) || (key == "name" && path.rfind("items.", 0) == 0);
}

std::string narrow(const std::wstring& wide)
{
    std::string out;
    encode_wide(wide, Encoding::utf16, out, Encoding::utf8);
    return out;
}

// What a player reads is words, not the names the content gives things: the
// dictionary's words and the texts the skin documents show.
TEST_F(Content, NoWordOrShownTextIsANameOfTheContent)
{
    const std::set<std::string> names = content_names(*s_rows);
    ASSERT_TRUE(names.count("troll")) << "the zones are among the names";
    Misses misses;
    each("word", [&](const Row& row) {
        const std::wstring* word = dictionary_word(std::wstring(row.id.begin(), row.id.end()));
        if (!word)
            return; // reported by the dictionary check
        const std::string text = narrow(*word);
        const std::string why = reads_as_a_name(text, names);
        if (!why.empty())
            misses.add("dic.xml " + row.id + " \"" + text + "\" " + why);
    });
    each("key", [&](const Row& row) {
        if (row.detail != "string" || !shows_text(row.id))
            return;
        std::string text;
        try {
            skin_read_string(SkinPath(row.id.c_str()), text);
        } catch (const Exception&) {
            return; // reported by the form check
        }
        if (text.rfind("class ", 0) == 0)
            return; // a sprite named as the key, not a text
        const std::string why = reads_as_a_name(text, names);
        if (!why.empty())
            misses.add("skin " + row.id + " \"" + text + "\" " + why);
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The labels the baker draws on the pictures are read as words too. A
// cursor, a gem, a tile and a ring draw no label: theirs is never seen.
TEST_F(Content, NoLabelOnAPictureIsANameOfTheContent)
{
    const std::set<std::string> names = content_names(*s_rows);
    const std::set<std::string> unlabelled = {"cursor", "gem", "tile", "ring"};
    std::vector<std::filesystem::path> inputs;
    for (const auto& file : std::filesystem::directory_iterator(QUORVALE_BAKE))
        if (file.path().extension() == ".bake")
            inputs.push_back(file.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    Misses misses;
    int labels = 0;
    for (const auto& input : inputs) {
        for (const bake::Entry& entry : bake::read_file(input.string())) {
            if (entry.kind != "picture" || !entry.has("label") || unlabelled.count(entry.text("style", "")))
                continue;
            ++labels;
            const std::string label = entry.text("label", "");
            const std::string why = reads_as_a_name(label, names);
            if (!why.empty())
                misses.add(input.filename().string() + ":" + std::to_string(entry.line) + " " + entry.path + " \"" +
                           label + "\" " + why);
        }
    }
    EXPECT_GT(labels, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A talk's pages are its words talks.<id>, talks.<id>.p1 ...: a page that
// says again what another said reads as a fault.
TEST_F(Content, NoTalkSaysAPageTwice)
{
    Misses misses;
    each("talk", [&](const Row& row) {
        std::map<std::wstring, std::string> said;
        for (int page = 0; page < std::stoi(row.detail); ++page) {
            const std::string key = "talks." + row.id + (page ? ".p" + std::to_string(page) : std::string());
            const std::wstring* word = dictionary_word(std::wstring(key.begin(), key.end()));
            if (!word)
                continue; // reported by the page check
            const auto [before, fresh] = said.emplace(*word, key);
            if (!fresh)
                misses.add(before->second + " and " + key + " both say \"" + narrow(*word) + "\"");
        }
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

struct Literal {
    std::string kind, id;
    bool operator==(const Literal& other) const { return kind == other.kind && id == other.id; }
};

// The content ids a source passes as literals to the game data and the
// quest: the first quoted argument of a lookup, a zone's name (the quoted
// argument after its prefix) and the variable a binding sets on the scene,
// its last argument.
std::vector<Literal> literals_in(const std::string& source)
{
    // call pattern -> the id kind its captured literal names
    static const std::vector<std::pair<std::regex, std::string>> calls = {
        {std::regex(R"re(\b(?:show_talk|find_talk)\s*\(\s*"([^"]+)")re"), "talk"},
        {std::regex(R"re(\b(?:play_sound|find_sound)\s*\(\s*"([^"]+)")re"), "sound"},
        {std::regex(R"re(\bfind_task\s*\(\s*"([^"]+)")re"), "task"},
        {std::regex(R"re(\bthing\s*\(\s*"([^"]+)")re"), "thing"},
        {std::regex(R"re(\bcargo\s*\(\s*"([^"]+)")re"), "cargo"},
        {std::regex(R"re(\bQuestZone\b[^;(){}]*[({][^,;(){}]*,\s*"([^"]+)")re"), "zone"},
        {std::regex(R"re(\bbind_scene_state\s*\([^;]*"([^"]+)"\s*\)*\s*\))re"), "scene variable"},
        {std::regex(R"re(\bbind_map_state\s*\([^;]*"([^"]+)"\s*\)*\s*\))re"), "map variable"},
    };
    std::vector<Literal> out;
    for (const auto& [pattern, kind] : calls)
        for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it)
            out.push_back({kind, (*it)[1]});
    // A logo sequence (folder, prefix, count) names its numbered pictures:
    // 1 to count, count down to 1 for a negative count, and for 0 the
    // pictures from 1 up to the first missing one, of which the first must
    // be there for any to show.
    static const std::regex logos(
        R"re(\bshow_logo\s*\(\s*FilePath\s*\(\s*"([^"]*)"\s*\)\s*,\s*"([^"]+)"\s*,\s*(-?\d+)\s*\))re");
    for (std::sregex_iterator it(source.begin(), source.end(), logos), end; it != end; ++it) {
        const int count = std::abs(std::stoi((*it)[3]));
        for (int number = 1; number <= std::max(count, 1); ++number)
            out.push_back({"file", "data/" + (*it)[1].str() + (*it)[2].str() + std::to_string(number) + ".jpg"});
    }
    return out;
}

TEST(ContentLiterals, EachCallFormGivesTheNameItPasses)
{
    struct Case {
        const char* source;
        std::vector<Literal> found;
    };
    const Case cases[] = {
        {R"(quest.show_talk("loc1_bag"); find_sound ( "take_thing" );)",
         {{"talk", "loc1_bag"}, {"sound", "take_thing"}}},
        {R"(QuestZone troll(prefix, "troll", 2, "{#zones.troll}");)", {{"zone", "troll"}}},
        {R"(zones.emplace_back(new QuestZone(m_prefix + ".1", "pass10", 1, caption));)", {{"zone", "pass10"}}},
        {R"(QuestZone bag{prefix, "zoom1_zone", 1, ""};)", {{"zone", "zoom1_zone"}}},
        {"quest.bind_scene_state(event, record, monster, \"troll\");", {{"scene variable", "troll"}}},
        {"q.bind_scene_state(event, record, global(\"global_snow\"),\n    StrCache(\"snow\"));",
         {{"scene variable", "snow"}}},
        {"quest.bind_map_state(event, data, way21to22, \"secret_back_f\");", {{"map variable", "secret_back_f"}}},
        {"q.bind_map_state(event, record, global(\"way11to13\"), StrCache(\"blockage_11_f\"));",
         {{"map variable", "blockage_11_f"}}},
        {R"(show_logo(FilePath("iface/logo/"), "logo", 0);)", {{"file", "data/iface/logo/logo1.jpg"}}},
        {R"(show_logo(FilePath("fsdata/"), "splash", -2);)",
         {{"file", "data/fsdata/splash1.jpg"}, {"file", "data/fsdata/splash2.jpg"}}},
        // A name held in a variable is no literal.
        {"quest.bind_scene_state(event, record, tag, var);", {}},
        {"quest.bind_map_state(event, record, flag, StrCache(name));", {}},
        {"QuestZone* zone = find(name);", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<Literal> found = literals_in(c.source);
        ASSERT_EQ(found.size(), c.found.size());
        for (const Literal& literal : c.found)
            EXPECT_NE(std::find(found.begin(), found.end(), literal), found.end()) << literal.kind << " " << literal.id;
    }
}

// The skin paths the game's code names as literals, and the content ids it
// passes to the game data and the quest, exist: a new literal fails here
// until the content for it is written.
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
    // A zone or scene variable of any location: "<room>.<name>" rows.
    each("zone", [&](const Row& row) { ids["zone"][row.id.substr(row.id.find('.') + 1)] = true; });
    each("scenevar", [&](const Row& row) { ids["scene variable"][row.id.substr(row.id.find('.') + 1)] = true; });
    each("mapvar", [&](const Row& row) { ids["map variable"][row.id] = true; });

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
        // Zones, scene and map variables are content where the scripts name
        // them; the quest's own code passes them through.
        const bool script = entry.path().string().find("/scripts/") != std::string::npos;
        for (const Literal& literal : literals_in(source)) {
            if ((literal.kind == "zone" || literal.kind == "scene variable" || literal.kind == "map variable") &&
                !script)
                continue;
            // A publisher's own files, which its build brings: ours has none.
            if (literal.id.rfind("data/fsdata/", 0) == 0)
                continue;
            if (!ids[literal.kind].count(literal.id))
                misses.add(file + ": " + literal.kind + " " + literal.id);
        }
        for (std::sregex_iterator it(source.begin(), source.end(), skin_path), end; it != end; ++it) {
            const std::string path = (*it)[1];
            if (path[0] != '.' && !Skin::instance()->find_node(SkinPath(path.c_str()), false))
                misses.add(file + ": skin path " + path);
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The game data reads from the shipped documents as the game's start reads
// it, and finds every id the manifest lists: a room, mission, fight or cargo
// row, a thing or sound that has keys, a task that has a node, a talk.
TEST_F(Content, TheGameDataReadsAndFindsEveryListedId)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const GameData& data = *GameData::instance();

    // The ids below "<kind>." in the rows of that kind.
    const auto ids_under = [&](const std::string& row_kind, const std::string& prefix) {
        std::set<std::string> ids;
        each(row_kind, [&](const Row& row) {
            if (row.id.rfind(prefix, 0) == 0)
                ids.insert(row.id.substr(prefix.size(), row.id.find('.', prefix.size()) - prefix.size()));
        });
        return ids;
    };

    Misses misses;
    const auto look = [&](const std::string& what, const std::function<bool()>& found) {
        try {
            if (!found())
                misses.add(what + " is missing");
        } catch (const Exception& e) {
            misses.add(what + ": " + e.what());
        }
    };
    each("room", [&](const Row& row) {
        const int id = std::stoi(row.id);
        look("room " + row.id, [&] { return data.room(id).id == id; });
    });
    each("mission", [&](const Row& row) {
        look("mission " + row.id, [&] { return !data.mission(std::stoi(row.id)).path.empty(); });
    });
    each("fight", [&](const Row& row) {
        const int id = std::stoi(row.id);
        look("fight " + row.id, [&] { return data.fight(id).id == id; });
    });
    each("cargo", [&](const Row& row) {
        look("cargo " + row.id, [&] {
            data.cargo(StrCache(row.id));
            return true;
        });
    });
    each("talk", [&](const Row& row) {
        look("talk " + row.id, [&] { return data.find_talk(StrCache(row.id)) != nullptr; });
    });
    for (const std::string& id : ids_under("key", "things."))
        look("thing " + id, [&] {
            data.thing(StrCache(id));
            return true;
        });
    for (const std::string& id : ids_under("key", "sounds."))
        look("sound " + id, [&] { return data.find_sound(StrCache(id)) != nullptr; });
    for (const std::string& id : ids_under("node", "tasks."))
        look("task " + id, [&] { return data.find_task(StrCache(id)) != nullptr; });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Each described location's scene, as the location screen copies it, has a
// clickable sprite for every zone, found by its name as the quest's zone
// finds it, a logic variable for every variable the scripts bind, wide
// enough for each of its states, and a text sprite for each text the game
// fills in.
// The match-3 screen draws its background untransformed, where its sprite
// stands: the picture must cover the screen from its corner.
TEST_F(Content, TheMatchBackgroundCoversTheScreen)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    ResHandle<Sprite> handle(ResID("field/back/board.spr", 0));
    const Sprite* pristine = handle.get();
    ASSERT_NE(pristine, nullptr);
    SharedPtr<Sprite> copy;
    {
        CloneScope scope;
        copy = SharedPtr<Sprite>(clone<Sprite>(pristine));
    }
    RectF rect;
    float angle = 0;
    copy->get_world_rect(rect, angle);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 1024);
    EXPECT_EQ(rect.height, 768);
}

using testing::contrast_of;
using testing::luminance_of;

// How a token's symbol (or a plate's words) stands out of its plate, read
// from the picture's texels (see testing::symbol_contrast).
double symbol_contrast(Texture& picture, double kept = 1)
{
    return testing::symbol_contrast(
        picture.width(), picture.height(), [&](int x, int y) { return picture.pixel_at({x, y}); }, kept);
}

// A picture that tells and takes no click is not drawn as a button: the
// map's completion plate and the stages under it are lit evenly, where a
// button's upper half is lighter. Measured near the left edge, clear of the
// words.
TEST_F(Content, TheMapsCompletionPlatesAreNotRaisedAsButtons)
{
    const PictureLoaders pictures;
    std::vector<std::pair<std::string, bool>> cases = {{"iface/ui/button.png", true},
                                                       {"iface/map/progress.png", false}};
    for (int stage = 0; stage <= 10; ++stage)
        cases.emplace_back("map/stage/stage_" + std::to_string(stage) + ".png", false);
    for (const auto& [path, raised] : cases) {
        ResHandle<Texture> handle(ResID(path, 0));
        Texture* picture = handle.get();
        ASSERT_NE(picture, nullptr) << path;
        // One state of a button's column of states.
        const int w = picture->image_width(), h = std::min(picture->image_height(), 56);
        const auto light = [&](int y) {
            int sum = 0;
            for (int x = 6; x < 12; ++x) {
                const std::uint32_t pixel = picture->pixel_at(Vector2<int>(x, y));
                sum += static_cast<int>((pixel & 0xFFu) + ((pixel >> 8) & 0xFFu) + ((pixel >> 16) & 0xFFu));
            }
            return sum / (6 * 3);
        };
        ASSERT_GT(w, 24) << path;
        const int lift = light(h / 4) - light(h * 3 / 4);
        EXPECT_EQ(lift > 8, raised) << path << ": the upper half is " << lift << " lighter than the lower";
    }
}

// The map's strip "Stage n of 10" lightens with the stage; its words read
// at 4.5:1 on its fill at every stage, and each stage stays lighter than
// the one before.
TEST_F(Content, EveryStageStripsWordsReadOnItsFill)
{
    const PictureLoaders pictures;
    Misses misses;
    double before = -1;
    for (int stage = 0; stage <= 10; ++stage) {
        const std::string path = "map/stage/stage_" + std::to_string(stage) + ".png";
        ResHandle<Texture> handle(ResID(path, 0));
        Texture* picture = handle.get();
        ASSERT_NE(picture, nullptr) << path;
        const double ratio = symbol_contrast(*picture);
        const double fill = luminance_of(picture->pixel_at({picture->width() / 8, picture->height() / 2}));
        if (ratio < 4.5) {
            std::ostringstream out;
            out << path << ": the words read " << ratio << ":1 on the fill";
            misses.add(out.str());
        }
        if (fill <= before)
            misses.add(path + ": no lighter than the stage before");
        before = fill;
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The notepad stacks its lines 16 apart: a task's line must not wrap into
// the next one.
TEST_F(Content, EveryTaskFitsOneLineOfTheNotepad)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    SharedPtr<Sprite> built;
    read_skin_value(SkinPath("panels.quest.notepad.task"), built);
    auto* line = dynamic_cast<TextSprite*>(built.get());
    ASSERT_NE(line, nullptr);
    Misses misses;
    for (const auto& [id, task] : GameData::instance()->m_tasks) {
        line->set_text("- " + task.text);
        line->vertices();
        if (line->line_count() != 1)
            misses.add("task " + std::string(id.c_str()) + " takes " + std::to_string(line->line_count()) +
                       " lines: " + task.text);
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The notepad squeezes its lines into its sprite's height: however many
// tasks it lists, every line's box lies on the paper, which is drawn under
// the lines.
TEST_F(Content, EveryLineOfTheNotepadLiesOnItsPaper)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    std::vector<StrCache> tasks;
    for (const auto& entry : GameData::instance()->m_tasks)
        tasks.push_back(entry.first);
    ASSERT_FALSE(tasks.empty());
    const auto text = [](const RectF& r) {
        std::ostringstream out;
        out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
        return out.str();
    };
    Misses misses;
    for (int n = 1; n <= 10; ++n) {
        Notepad notepad(Control::independent_initer(SkinPath("panels.quest.notepad")).self());
        ASSERT_NE(notepad.sprite(), nullptr);
        Sprite* paper = notepad.sprite()->find(StrCache("paper"), false);
        ASSERT_NE(paper, nullptr) << "the notepad has no paper";
        for (int i = 0; i < n; ++i)
            notepad.add_task(tasks[static_cast<std::size_t>(i) % tasks.size()]);
        ASSERT_EQ(notepad.lines().size(), static_cast<std::size_t>(n));
        EXPECT_EQ(notepad.sprite()->first_child(), paper) << "the paper is drawn first";
        RectF sheet;
        float angle = 0;
        paper->get_world_rect(sheet, angle);
        for (int i = 0; i < n; ++i) {
            // Where the line's glide ends.
            Sprite& line = *notepad.lines()[static_cast<std::size_t>(i)].sprite;
            line.set_position(notepad.line_position(i));
            RectF box;
            line.get_world_rect(box, angle);
            if (box.x < sheet.x || box.y < sheet.y || box.x + box.width > sheet.x + sheet.width ||
                box.y + box.height > sheet.y + sheet.height)
                misses.add(std::to_string(n) + " tasks: line " + std::to_string(i + 1) + " at " + text(box) +
                           " leaves the paper at " + text(sheet));
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A talk's reply buttons stand in a row across the balloon of its last
// page, and the balloon is as wide as the page's words make it: a button
// reaching past the balloon's edge is not hit there. Every talk with replies
// is laid out by the shipped talk dialog on a window of the game's size; the
// values a talk names (a price, a count) are left empty, the narrowest
// balloon its words give.
TEST_F(Content, EveryReplyButtonLiesInsideItsBalloon)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    std::map<std::string, std::vector<std::string>> variables;
    each("talkvar", [&](const Row& row) { variables[row.id].push_back(row.detail); });
    SharedPtr<testing::SignalWindow> window(new testing::SignalWindow);
    Vector2<int> game_window;
    read_skin_value(SkinPath("quorvale.window.size"), game_window);
    ASSERT_EQ(window->layout_size(), game_window);
    testing::NullArtist artist;
    UI* ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(window), &artist);
    ASSERT_NE(ui, nullptr);
    Misses misses;
    int talks = 0;
    each("talk", [&](const Row& row) {
        const TalkData* talk = GameData::instance()->find_talk(StrCache(row.id));
        if (!talk || talk->replies.empty())
            return;
        ++talks;
        SharedPtr<TalkDlg> dialog(new TalkDlg(Control::independent_initer(SkinPath("dialogs.talk")).self()));
        ui->root()->attach(dialog.get());
        for (const std::string& name : variables[row.id])
            dialog->set_data(name, "");
        dialog->set_replies(talk->replies);
        dialog->m_complete = talk->complete;
        for (const Talk::Phrase& phrase : talk->phrases)
            dialog->add_page(phrase);
        dialog->run(false);
        while (dialog->m_pages.size() > 1)
            dialog->next_page();
        const Balloon& balloon = dialog->balloon();
        if (balloon.m_buttons.size() != talk->replies.size())
            misses.add("talk " + row.id + " shows " + std::to_string(balloon.m_buttons.size()) + " of " +
                       std::to_string(talk->replies.size()) + " replies");
        // Both on the screen, as the pointer finds them.
        const auto box = [](const Control& control) {
            Vector2<int> from(0, 0);
            Vector2<int> to = control.size();
            control.local_to_screen(from);
            control.local_to_screen(to);
            return std::make_pair(from, to);
        };
        const auto [top_left, bottom_right] = box(balloon);
        for (std::size_t i = 0; i < balloon.m_buttons.size() && i < talk->replies.size(); ++i) {
            const auto [from, to] = box(*balloon.m_buttons[i]);
            if (from.x < top_left.x || from.y < top_left.y || to.x > bottom_right.x || to.y > bottom_right.y)
                misses.add("talk " + row.id + ": the reply " + talk->replies[i].id.c_str() + " from (" +
                           std::to_string(from.x) + ", " + std::to_string(from.y) + ") to (" +
                           std::to_string(to.x) + ", " + std::to_string(to.y) + ") leaves its balloon from (" +
                           std::to_string(top_left.x) + ", " + std::to_string(top_left.y) + ") to (" +
                           std::to_string(bottom_right.x) + ", " + std::to_string(bottom_right.y) + ")");
        }
        ui->root()->detach(dialog.get());
    });
    shutdown_ui_service(ui);
    EXPECT_GT(talks, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// On a touch device the shipped prompt, a plate holding its words, says to
// tap: on to the next page, or closed on the last.
TEST_F(Content, TheTalkPromptTellsATouchPlayerToTap)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    const TalkData* talk = nullptr;
    each("talk", [&](const Row& row) {
        const TalkData* found = GameData::instance()->find_talk(StrCache(row.id));
        if (!talk && found && found->replies.empty() && found->phrases.size() > 1)
            talk = found;
    });
    ASSERT_NE(talk, nullptr) << "no talk of several pages";
    const StrCache control = global_config().get("control");
    global_config().set("control", "touch");
    SharedPtr<testing::SignalWindow> window(new testing::SignalWindow);
    testing::NullArtist artist;
    UI* ui = init_ui_service(SkinPath("quorvale.ui"), SharedPtr<Window>(window), &artist);
    ASSERT_NE(ui, nullptr);
    SharedPtr<TalkDlg> dialog(new TalkDlg(Control::independent_initer(SkinPath("dialogs.talk")).self()));
    ui->root()->attach(dialog.get());
    for (const Talk::Phrase& phrase : talk->phrases)
        dialog->add_page(phrase);
    dialog->run(false);
    Sprite* prompt = dialog->balloon().sprite()->find(StrCache("mouse"), false);
    ASSERT_NE(prompt, nullptr);
    auto* words = dynamic_cast<TextSprite*>(prompt->find(StrCache("prompt"), false));
    ASSERT_NE(words, nullptr) << "the prompt holds no words";
    EXPECT_EQ(words->text(), "{#ui.tap_to_continue}");
    while (dialog->m_pages.size() > 1)
        dialog->next_page();
    EXPECT_EQ(words->text(), "{#ui.tap_to_close}");
    ui->root()->detach(dialog.get());
    shutdown_ui_service(ui);
    global_config().set("control", control);
}

// A scene the scripts zoom ("zoomN_active") lays that close-up's zones on
// their own panel: standing in the main view, they would be pointed there.
TEST_F(Content, EveryCloseUpTheScriptsOpenHasItsZones)
{
    std::set<std::string> laid;
    each("closeup", [&](const Row& row) { laid.insert(row.id.substr(0, row.id.find('.') + 1) + row.detail); });
    Misses misses;
    const std::regex zoom(R"(\d+\.zoom\d+_active)");
    each("scenevar", [&](const Row& row) {
        if (std::regex_match(row.id, zoom) && !laid.count(row.id))
            misses.add("scene variable " + row.id + " opens a close-up that has no zones");
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

TEST_F(Content, EveryLocationSceneHasItsZonesAndVariables)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    std::map<int, SharedPtr<Sprite>> scenes;
    Misses misses;
    // "<room>.<name>" of a row: the room's scene, null when it has none.
    const auto scene_of = [&](const Row& row, std::string& name) -> Sprite* {
        const int room = std::stoi(row.id);
        name = row.id.substr(row.id.find('.') + 1);
        auto found = scenes.find(room);
        if (found == scenes.end()) {
            SharedPtr<Sprite> copy;
            try {
                ResHandle<Sprite> handle = GameData::instance()->room(room).sprite;
                if (const Sprite* pristine = handle.get()) {
                    CloneScope scope;
                    copy = SharedPtr<Sprite>(clone<Sprite>(pristine));
                }
            } catch (const Exception& e) {
                misses.add("room " + std::to_string(room) + ": " + e.what());
            }
            found = scenes.emplace(room, copy).first;
        }
        if (!found->second)
            misses.add(row.id + ": the room has no scene");
        return found->second.get();
    };
    // A close-up's zone is hit while its variable opens the close-up.
    std::map<std::string, std::string> closeup;
    each("closeup", [&](const Row& row) { closeup[row.id] = row.detail; });
    each("zone", [&](const Row& row) {
        std::string name;
        Sprite* scene = scene_of(row, name);
        if (!scene)
            return;
        Sprite* zone = scene->find(StrCache(name.c_str()), false);
        if (!zone) {
            misses.add("zone " + row.id + ": no sprite of its name");
            return;
        }
        const auto opens = closeup.find(row.id);
        if (opens != closeup.end())
            scene->set_var(StrCache(opens->second.c_str()), 1);
        Sprite* hit = scene->pick(zone->world_center());
        if (!hit || (hit != zone && !hit->has_ancestor(zone)))
            misses.add("zone " + row.id + ": not hit at its centre");
        if (opens != closeup.end())
            scene->set_var(StrCache(opens->second.c_str()), 0);
        // The location screen draws the scene as it stands: a zone must be
        // on the screen.
        RectF rect;
        float angle = 0;
        zone->get_world_rect(rect, angle);
        if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > 1024 || rect.y + rect.height > 768)
            misses.add("zone " + row.id + ": off the screen at " + std::to_string(int(rect.x)) + ", " +
                       std::to_string(int(rect.y)));
    });
    each("scenevar", [&](const Row& row) {
        std::string name;
        Sprite* scene = scene_of(row, name);
        if (!scene)
            return;
        const int last = std::stoi(row.detail) - 1;
        scene->set_var(StrCache(name.c_str()), last);
        if (scene->get_var(StrCache(name.c_str())) != last)
            misses.add("scene variable " + row.id + ": state " + std::to_string(last) + " is not kept");
    });
    each("scenetext", [&](const Row& row) {
        std::string name;
        Sprite* scene = scene_of(row, name);
        if (!scene)
            return;
        auto* text = dynamic_cast<TextSprite*>(scene->find(StrCache(name.c_str()), false));
        if (!text || text->text() != "{&" + name + "}")
            misses.add("scene text " + row.id + ": no text sprite showing {&" + name + "}");
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The quest makes a zone glint by laying "effects.glint" on the zone's
// sprite as its last child: it must light the zone it is laid on, whatever
// the zone's size, and not stand at a corner of it.
TEST_F(Content, TheGlintLiesOverTheZoneItIsLaidOn)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    std::map<int, SharedPtr<Sprite>> scenes;
    Misses misses;
    int laid = 0;
    each("zone", [&](const Row& row) {
        const int room = std::stoi(row.id);
        SharedPtr<Sprite>& scene = scenes[room];
        if (!scene) {
            ResHandle<Sprite> handle = GameData::instance()->room(room).sprite;
            const Sprite* pristine = handle.get();
            if (!pristine)
                return;
            CloneScope scope;
            scene = SharedPtr<Sprite>(clone<Sprite>(pristine));
        }
        Sprite* zone = scene->find(StrCache(row.id.substr(row.id.find('.') + 1).c_str()), false);
        if (!zone)
            return;
        SharedPtr<Sprite> glint;
        read_skin_value(SkinPath("effects.glint"), glint);
        ASSERT_TRUE(glint);
        glint->set_temporary(true);
        zone->add_child(glint);
        ++laid;
        RectF lit, under;
        float angle = 0;
        glint->get_world_rect(lit, angle);
        zone->get_world_rect(under, angle);
        if (std::abs(lit.x - under.x) > 0.5f || std::abs(lit.y - under.y) > 0.5f ||
            std::abs(lit.width - under.width) > 0.5f || std::abs(lit.height - under.height) > 0.5f) {
            std::ostringstream out;
            out << "zone " << row.id << " at (" << under.x << ", " << under.y << ") " << under.width << " x "
                << under.height << " glints at (" << lit.x << ", " << lit.y << ") " << lit.width << " x "
                << lit.height;
            misses.add(out.str());
        }
    });
    EXPECT_GT(laid, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The glint marks a zone the player may try, laid over the zone's whole
// rectangle for most of a second: a soft light through which the thing
// still shows, not a plate that hides it.
TEST_F(Content, TheGlintLetsTheZoneShowThrough)
{
    const PictureLoaders pictures;
    SharedPtr<Sprite> glint;
    read_skin_value(SkinPath("effects.glint"), glint);
    auto* image = dynamic_cast<ImageSprite*>(glint.get());
    ASSERT_NE(image, nullptr) << "the glint is no picture";
    ResHandle<Texture> picture = image->texture();
    Texture* texture = picture.get();
    ASSERT_NE(texture, nullptr) << "the glint's picture does not load";
    ASSERT_GT(texture->width() * texture->height(), 0);
    int opaque = 0;
    double sum = 0;
    for (int y = 0; y < texture->height(); ++y)
        for (int x = 0; x < texture->width(); ++x) {
            const std::uint32_t alpha = texture->pixel_at({x, y}) >> 24;
            opaque += alpha == 255 ? 1 : 0;
            sum += alpha / 255.0;
        }
    EXPECT_EQ(opaque, 0) << "opaque texels hide the zone";
    EXPECT_LE(sum / (texture->width() * texture->height()), 0.35);
}

// The largest rise of added light met going out from the picture's middle
// along a ray, channel by channel (colour times alpha, as an added picture
// lays it down), read between texels so that smoothed edges stay smooth;
// `where` gets the point of it.
double largest_outward_rise(Texture& picture, Vector2<float>& where)
{
    const int w = picture.width(), h = picture.height();
    const auto light = [&](float x, float y, int channel) {
        const auto at = [&](int tx, int ty) {
            const std::uint32_t texel = picture.pixel_at({std::clamp(tx, 0, w - 1), std::clamp(ty, 0, h - 1)});
            return (texel >> (8 * channel) & 0xff) / 255.0 * (texel >> 24) / 255.0;
        };
        const float fx = x - 0.5f, fy = y - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const double u = fx - x0, v = fy - y0;
        return (at(x0, y0) * (1 - u) + at(x0 + 1, y0) * u) * (1 - v) +
               (at(x0, y0 + 1) * (1 - u) + at(x0 + 1, y0 + 1) * u) * v;
    };
    constexpr int k_rays = 180;
    constexpr float k_pi = 3.14159265358979f;
    double largest = 0;
    for (int ray = 0; ray < k_rays; ++ray) {
        const float dx = std::cos(2 * k_pi * ray / k_rays), dy = std::sin(2 * k_pi * ray / k_rays);
        double lowest[3] = {1, 1, 1};
        for (float r = 0;; r += 0.25f) {
            const float x = w / 2.0f + dx * r, y = h / 2.0f + dy * r;
            if (x < 0 || y < 0 || x > w || y > h)
                break;
            for (int channel = 0; channel < 3; ++channel) {
                const double here = light(x, y, channel);
                if (here - lowest[channel] > largest) {
                    largest = here - lowest[channel];
                    where = {x, y};
                }
                lowest[channel] = std::min(lowest[channel], here);
            }
        }
    }
    return largest;
}

// Each picture, by its name, is a soft light: brightest in the middle and
// fading out, through which what lies under it still shows. A letter or a
// dark rim on it would be a hole in the light, and a plate a square of
// light. A miss names the picture and, after `how`, the node that draws it.
void check_soft_lights(const std::map<std::string, std::string>& drawn, const std::string& how, Misses& misses)
{
    for (const auto& [name, node] : drawn) {
        const std::string what = name + " (" + how + " " + node + ")";
        ResHandle<Texture> handle(ResID(name, 0));
        Texture* picture = handle.get();
        if (!picture || picture->width() * picture->height() == 0) {
            misses.add(what + ": does not load");
            continue;
        }
        int opaque = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                opaque += (picture->pixel_at({x, y}) >> 24) == 255 ? 1 : 0;
        if (opaque > 0)
            misses.add(what + ": " + std::to_string(opaque) + " opaque texels");
        Vector2<float> where;
        const double rise = largest_outward_rise(*picture, where);
        if (rise > 0.05) {
            std::ostringstream out;
            out << what << ": the light rises by " << rise << " going out to (" << where.x << ", " << where.y
                << ")";
            misses.add(out.str());
        }
    }
}

// A picture a skin draws added (blend type 1, its own or a base's) lays
// its light over what lies under it: it must be a soft light.
TEST_F(Content, EveryPictureDrawnAddedIsASoftLight)
{
    const PictureLoaders pictures;
    std::map<std::string, std::string> drawn;
    each("node", [&](const Row& row) {
        const SkinPath node(row.id.c_str());
        const SkinPath blend = node.join_name(StrCache("blend_type"));
        const SkinPath texture = node.join_name(StrCache("texture"));
        if (!skin_has_node(blend, true) || !skin_has_node(texture, true))
            return;
        int mode = 0;
        skin_read_int(blend, mode);
        std::string name;
        skin_read_string(texture, name);
        if ((mode & 7) == 1 && !name.empty())
            drawn.emplace(name, row.id);
    });
    EXPECT_FALSE(drawn.empty());
    Misses misses;
    check_soft_lights(drawn, "drawn added by", misses);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// An effect that grows steadily while it fades out is a burst of light
// where something lands or happens, whatever its blend: its pictures are
// soft lights. A plate grown and faded reads as the thing it lands on
// swelling into a blank square. A mark that beats (grows and shrinks) is
// no burst.
TEST_F(Content, EveryEffectThatGrowsAsItFadesIsASoftLight)
{
    const PictureLoaders pictures;
    std::map<std::string, std::string> drawn;
    int bursts = 0;
    each("node", [&](const Row& row) {
        // Sprite nodes carry a scale and a colour; their controllers and
        // timers do not.
        const SkinPath node(row.id.c_str());
        if (row.id.rfind("effects.", 0) != 0 || !skin_has_node(node.join_name(StrCache("scale")), true) ||
            !skin_has_node(node.join_name(StrCache("color")), true))
            return;
        SharedPtr<Sprite> effect;
        read_skin_value(node, effect);
        if (!effect)
            return;
        float first_scale = 0, first_alpha = 0, last_scale = 0, last_alpha = 0;
        bool steady = true;
        for (int ms = 0; ms <= 3000; ms += 20) {
            effect->tick({-1, ms});
            const float scale = effect->scale().x, alpha = effect->color().a;
            if (ms == 0) {
                first_scale = scale;
                first_alpha = alpha;
            } else if (scale < last_scale - 1e-4f) {
                steady = false;
            }
            last_scale = scale;
            last_alpha = alpha;
        }
        if (!steady || last_scale < 1.25f * first_scale || last_alpha >= first_alpha)
            return;
        ++bursts;
        const std::function<void(Sprite&)> pictures_of = [&](Sprite& sprite) {
            if (auto* image = dynamic_cast<ImageSprite*>(&sprite); image && !image->texture().id().empty())
                drawn.emplace(image->texture().id().m_name.str(), row.id);
            for (Sprite* child = sprite.first_child(); child; child = sprite.next_child(child))
                pictures_of(*child);
        };
        pictures_of(*effect);
    });
    EXPECT_GT(bursts, 0);
    Misses misses;
    check_soft_lights(drawn, "grown and faded by", misses);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A token on the board is an icon: a plate in its colour with a symbol over
// a small label. The symbol tells the token at a glance, on any plate.
TEST_F(Content, EveryTokensSymbolStandsOutOfItsPlate)
{
    const PictureLoaders pictures;
    std::vector<std::filesystem::path> inputs;
    for (const auto& file : std::filesystem::directory_iterator(QUORVALE_BAKE))
        if (file.path().extension() == ".bake")
            inputs.push_back(file.path());
    std::sort(inputs.begin(), inputs.end());
    Misses misses;
    int tokens = 0;
    for (const auto& input : inputs)
        for (const bake::Entry& entry : bake::read_file(input.string())) {
            const bool token = entry.path.rfind("field/pieces/", 0) == 0 || entry.path.rfind("field/decor/", 0) == 0 ||
                               entry.path.rfind("field/prizes/", 0) == 0;
            if (entry.kind != "picture" || entry.text("style", "") != "icon" || !token)
                continue;
            ++tokens;
            ResHandle<Texture> handle(ResID(entry.path, 0));
            Texture* picture = handle.get();
            if (!picture) {
                misses.add(entry.path + ": does not load");
                continue;
            }
            const double ratio = symbol_contrast(*picture);
            if (ratio < 3) {
                std::ostringstream out;
                out << entry.path << ": the symbol stands " << ratio << ":1 out of its plate";
                misses.add(out.str());
            }
        }
    EXPECT_GT(tokens, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// What a sprite lays down of its own: a picture's middle texel (a plate's
// fill) or a solid fill's colour, each times the sprite's colour.
bool fill_of(Sprite& sprite, Color& fill)
{
    const Color& tint = sprite.color();
    if (auto* image = dynamic_cast<ImageSprite*>(&sprite)) {
        ResHandle<Texture> handle = image->texture();
        Texture* picture = handle.get();
        if (!picture)
            return false;
        Vector2<int> from = image->tbegin(), size = image->tsize();
        if (size.x <= 0 || size.y <= 0) {
            from = {0, 0};
            size = {picture->width(), picture->height()};
        }
        const std::uint32_t texel = picture->pixel_at({from.x + size.x / 2, from.y + size.y / 2});
        fill = Color((texel & 0xff) / 255.0f * tint.r, (texel >> 8 & 0xff) / 255.0f * tint.g,
                     (texel >> 16 & 0xff) / 255.0f * tint.b, (texel >> 24) / 255.0f * tint.a);
        return true;
    }
    if (auto* frame = dynamic_cast<FrameSprite*>(&sprite); frame && frame->solid()) {
        fill = tint;
        return true;
    }
    return false;
}

// Where a sprite paints on the screen: the box of its quads.
RectF painted(Sprite& sprite)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const SpriteQuads::quad& quad : sprite.vertices())
        for (const ArtVertex& v : quad) {
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
    return x1 < x0 ? RectF(0, 0, 0, 0) : RectF(x0, y0, x1 - x0, y1 - y0);
}

double luminance_of(const Color& c)
{
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return luminance_of(byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16);
}

// Every text shown under `root` against what it lies on: the fills of the
// shown sprites drawn before it whose rectangles hold all its letters,
// stacked in their order over each ground (under a balloon or a panel lies
// any screen: white and black). Its ratio is the worst over the grounds.
// Each shown sprite under `root` in drawing order, with where it paints: a
// canvas draws its children shifted into its inner area.
std::vector<std::pair<Sprite*, RectF>> shown_in_order(Sprite& root)
{
    std::vector<std::pair<Sprite*, RectF>> order;
    std::function<void(Sprite&, Vector2<float>)> visit = [&](Sprite& sprite, Vector2<float> shift) {
        if (sprite.hidden() != 0 || !sprite.is_active(false))
            return;
        RectF at = painted(sprite);
        at.x += shift.x;
        at.y += shift.y;
        order.emplace_back(&sprite, at);
        if (auto* canvas = dynamic_cast<CanvasSprite*>(&sprite))
            shift += Vector2<float>(float(canvas->left() - canvas->content_offset().x),
                                    float(canvas->top() - canvas->content_offset().y));
        sprite.for_each_child([&](Sprite* child) { visit(*child, shift); }, false);
    };
    root.validate(Sprite::valid_all);
    visit(root, Vector2<float>(0, 0));
    return order;
}

void check_backings(Sprite& root, const std::string& what, Misses& misses, int& texts)
{
    const std::vector<std::pair<Sprite*, RectF>> order = shown_in_order(root);
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto* text = dynamic_cast<TextSprite*>(order[i].first);
        if (!text || text->get_display_text().empty())
            continue;
        ++texts;
        // A glyph's quad holds a texel of clear border round its ink.
        const RectF letters = order[i].second;
        const float pad = 2;
        const std::string name = what + ": \"" + narrow(text->get_display_text()) + "\"";
        double worst = 1e9;
        int backings = 0;
        for (const Color& ground : {Color(1, 1, 1, 1), Color(0, 0, 0, 1)}) {
            Color under = ground;
            backings = 0;
            for (std::size_t j = 0; j < i; ++j) {
                const RectF& r = order[j].second;
                Color fill;
                if (letters.x + pad < r.x || letters.y + pad < r.y || letters.x + letters.width - pad > r.x + r.width ||
                    letters.y + letters.height - pad > r.y + r.height || !fill_of(*order[j].first, fill))
                    continue;
                ++backings;
                under = Color(fill.r * fill.a + under.r * (1 - fill.a), fill.g * fill.a + under.g * (1 - fill.a),
                              fill.b * fill.a + under.b * (1 - fill.a), 1);
            }
            worst = std::min(worst, contrast_of(luminance_of(text->color()), luminance_of(under)));
        }
        if (backings == 0) {
            misses.add(name + " has no backing of its own");
        } else if (worst < 4.5) {
            std::ostringstream out;
            out << name << " reads " << worst << ":1 on its backing";
            misses.add(out.str());
        }
    }
}

// Every text a player meets in a talk, on a play screen's caption, in the
// credits roll and on a story slide stands out of a backing of its own, at
// least 4.5:1 from it: the screen under it may be snow as well as night, or
// the title's pale glow where the credit lines rise. A story slide's text
// lies on the black band under the slides' pictures, and the caption of the
// slide that has gone still reads under the veil that dims it.
TEST_F(Content, EveryShownTextReadsOnItsOwnBacking)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    const UIScope scope;
    UI* ui = scope.ui;
    ASSERT_NE(ui, nullptr);
    Misses misses;
    int texts = 0;

    // A talk of several pages, which shows the prompt under its balloon.
    const TalkData* talk = nullptr;
    for (const auto& entry : GameData::instance()->m_talks)
        if (!talk && entry.second.phrases.size() > 1 && entry.second.replies.empty())
            talk = &entry.second;
    ASSERT_NE(talk, nullptr);
    {
        SharedPtr<TalkDlg> dialog(new TalkDlg(Control::independent_initer(SkinPath("dialogs.talk")).self()));
        ui->root()->attach(dialog.get());
        for (const Talk::Phrase& phrase : talk->phrases)
            dialog->add_page(phrase);
        dialog->run(false);
        Sprite* balloon = dialog->balloon().sprite().get();
        ASSERT_NE(balloon, nullptr);
        Sprite* prompt = balloon->find(StrCache("mouse"), false);
        ASSERT_NE(prompt, nullptr) << "the balloon has no prompt";
        EXPECT_EQ(prompt->hidden(), 0) << "the prompt does not show";
        check_backings(*balloon, "the talk", misses, texts);
        ui->root()->detach(dialog.get());
    }

    // The caption box, with the longest title a screen gives it.
    {
        SharedPtr<MainPanel> panel = attached_main_panel(*ui);
        panel->set_caption("{#missions.m200}");
        ASSERT_NE(panel->caption().sprite(), nullptr);
        check_backings(*panel->caption().sprite(), "the caption", misses, texts);
        ui->root()->detach(panel.get());
    }

    // A line of the credits roll, as the menu adds it, with each line's words.
    {
        MainDlg menu(Control::independent_initer(SkinPath("dialogs.main")).self());
        ASSERT_NE(menu.sprite(), nullptr);
        ASSERT_NE(menu.credit_template(), nullptr);
        menu.sprite()->add_child(SharedPtr<Sprite>(clone(menu.credit_template().get())));
        for (const std::string& credit : menu.credits()) {
            menu.set_data("credit", credit);
            check_backings(*menu.sprite(), "a credit line", misses, texts);
        }
    }

    // The story screen, with each slide's text on its panel.
    SharedPtr<Sprite> screen;
    read_skin_value(SkinPath("frames.scene_frame.sprite"), screen);
    ASSERT_TRUE(screen);
    screen->set_state(128);
    auto* words = dynamic_cast<TextSprite*>(screen->find(StrCache("text"), false));
    Sprite* panel = screen->find(StrCache("text_panel"), false);
    Sprite* veil = screen->find(StrCache("blacker"), false);
    ASSERT_NE(words, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(veil, nullptr);
    RectF band;
    float angle = 0;
    panel->get_world_rect(band, angle);
    for (SceneData& scene : GameData::instance()->m_scenes)
        for (SlideData& slide : scene.slides) {
            words->set_text(slide.text);
            check_backings(*screen, "a story slide", misses, texts);
            RectF picture, strip;
            if (Sprite* shown = slide.sprite.get()) {
                shown->get_world_rect(picture, angle);
                if (band.y < picture.y + picture.height)
                    misses.add(narrow(words->get_display_text()) + ": the text panel reaches onto the slide's "
                                                                   "picture");
            }
            Sprite* cap = slide.cap.get();
            auto* part = cap ? dynamic_cast<ImageSprite*>(cap->find(StrCache("strip"), false)) : nullptr;
            if (!part) {
                misses.add(narrow(words->get_display_text()) + ": the slide has no caption strip");
                continue;
            }
            part->get_world_rect(strip, angle);
            if (strip.y + strip.height > band.y)
                misses.add(narrow(words->get_display_text()) + ": the text panel covers the caption");
            ResHandle<Texture> handle = part->texture();
            ASSERT_NE(handle.get(), nullptr);
            const double ratio = symbol_contrast(*handle.get(), 1 - veil->color().a);
            if (ratio < 4.5) {
                std::ostringstream out;
                out << narrow(words->get_display_text()) << ": the caption reads " << ratio
                    << ":1 under the veil of the slide that has gone";
                misses.add(out.str());
            }
        }
    EXPECT_GT(texts, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A prize box turns into a stone in the board's top row, and the talk
// "m3_first_prize" (shown then, in a play screen) points at that stone: on
// every board with a prize box, neither its balloon, with all it paints
// (the prompt below it too), nor the speaker's face covers the box's cell.
TEST_F(Content, ThePrizeTalkLeavesTheStoneInSight)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    const UIScope scope;
    ASSERT_NE(scope.ui, nullptr);
    const TalkData* talk = GameData::instance()->find_talk(StrCache("m3_first_prize"));
    ASSERT_NE(talk, nullptr);
    SharedPtr<TalkDlg> dialog(new TalkDlg(Control::independent_initer(SkinPath("dialogs.talk")).self()));
    scope.ui->root()->attach(dialog.get());
    dialog->set_in_game(true);
    for (const Talk::Phrase& phrase : talk->phrases)
        dialog->add_page(phrase);
    dialog->run(false);

    // What the talk covers on the screen, each part by its name.
    std::vector<std::pair<std::string, RectF>> covered;
    const auto screen_box = [](const Control& control) {
        Vector2<int> from(0, 0);
        control.local_to_screen(from);
        return RectF(float(from.x), float(from.y), float(control.size().x), float(control.size().y));
    };
    if (dialog->face().is_shown())
        covered.emplace_back("the face", screen_box(dialog->face()));
    const RectF balloon = screen_box(dialog->balloon());
    covered.emplace_back("the balloon", balloon);
    ASSERT_NE(dialog->balloon().sprite(), nullptr);
    bool prompt = false;
    for (const auto& [sprite, at] : shown_in_order(*dialog->balloon().sprite())) {
        prompt = prompt || sprite->name() == StrCache("mouse");
        if (at.width > 0 && at.height > 0)
            covered.emplace_back("the balloon's " + std::string(sprite->name().c_str()),
                                 RectF(at.x + balloon.x, at.y + balloon.y, at.width, at.height));
    }
    EXPECT_TRUE(prompt) << "the talk shows no prompt";
    scope.ui->root()->detach(dialog.get());

    Misses misses;
    int boxes = 0;
    each("mission", [&](const Row& row) {
        Field field;
        field.load_map(std::stoi(row.id));
        for (const SharedPtr<Item>& object : field.objects()) {
            const auto* box = dynamic_cast<const Prize*>(object.get());
            if (!box)
                continue;
            ++boxes;
            const float half = Field::k_cell_size / 2;
            const Vector2<int> from = field.field_to_screen(box->position() - Vector2<float>(half, half));
            const Vector2<int> to = field.field_to_screen(box->position() + Vector2<float>(half, half));
            for (const auto& [part, at] : covered)
                if (at.x < to.x && from.x < at.x + at.width && at.y < to.y && from.y < at.y + at.height) {
                    std::ostringstream out;
                    out << "mission " << row.id << ": " << part << " from (" << at.x << ", " << at.y << ") to ("
                        << at.x + at.width << ", " << at.y + at.height << ") covers the stone's cell from ("
                        << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << ")";
                    misses.add(out.str());
                }
        }
    });
    EXPECT_GT(boxes, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The main panel's caption box shows the title of every play screen: each
// mission's and fight's, each room's and the map's. Laid out by the shipped
// skin and font, every title's letters lie on the box's plate, clear of its
// frame: a title that wraps past the box sticks out above and below it.
TEST_F(Content, EveryTitleFitsTheCaptionBox)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    const UIScope scope;
    ASSERT_NE(scope.ui, nullptr);
    SharedPtr<MainPanel> panel = attached_main_panel(*scope.ui);
    Sprite* box = panel->caption().sprite().get();
    ASSERT_NE(box, nullptr);
    Sprite* plate = box->find(StrCache("plate"), false);
    auto* title = dynamic_cast<TextSprite*>(box->find(StrCache("title"), false));
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(title, nullptr);
    box->validate(Sprite::valid_all);
    std::vector<std::pair<std::string, std::string>> titles{{"the map", "{#rooms.map}"}};
    for (const auto& [id, room] : GameData::instance()->m_rooms) {
        titles.emplace_back("room " + std::to_string(id), room.desc);
        if (room.mission)
            titles.emplace_back("mission " + std::to_string(id), room.mission->desc);
        for (const auto& [n, mission] : room.missions)
            titles.emplace_back("mission " + std::to_string(id * 100 + n), mission.desc);
    }
    for (const auto& [id, fight] : GameData::instance()->m_fights)
        titles.emplace_back("fight " + std::to_string(id), fight.mission.desc);
    // The plate's frame, which the letters keep off.
    const float frame = 3;
    Misses misses;
    for (const auto& [what, text] : titles) {
        panel->set_caption(text);
        RectF on;
        float angle = 0;
        plate->get_world_rect(on, angle);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const SpriteQuads::quad& quad : title->vertices())
            for (const ArtVertex& v : quad) {
                x0 = std::min(x0, v.x);
                y0 = std::min(y0, v.y);
                x1 = std::max(x1, v.x);
                y1 = std::max(y1, v.y);
            }
        if (x1 < x0) {
            misses.add(what + ": " + text + " shows nothing");
            continue;
        }
        if (x0 < on.x + frame || y0 < on.y + frame || x1 > on.x + on.width - frame ||
            y1 > on.y + on.height - frame) {
            std::ostringstream out;
            out << what << ": \"" << narrow(title->get_display_text()) << "\" takes " << title->line_count() << " lines from (" << x0 << ", "
                << y0 << ") to (" << x1 << ", " << y1 << ") on the plate from (" << on.x << ", " << on.y
                << ") to (" << on.x + on.width << ", " << on.y + on.height << ")";
            misses.add(out.str());
        }
    }
    scope.ui->root()->detach(panel.get());
    EXPECT_GT(titles.size(), 55u);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The map's Progress badge tells the game's completion in the game's
// tooltip, laid out by the shipped skin and font: "0% completed" to "100%
// completed" each on one line, where two lines would reach down over the
// stage strip; a longer caption still wraps within the tooltip's length.
TEST_F(Content, TheProgressTooltipTakesOneLine)
{
    const PictureLoaders pictures;
    const UIScope scope;
    ASSERT_NE(scope.ui, nullptr);
    Tooltip tooltip(Control::empty_initer().self());
    tooltip.load_skin(SkinPath("controls.tooltip"));
    scope.ui->root()->attach(&tooltip);
    ASSERT_NE(tooltip.sprite(), nullptr);
    auto* caption = dynamic_cast<TextSprite*>(tooltip.sprite()->find(StrCache("caption"), false));
    ASSERT_NE(caption, nullptr);
    Misses misses;
    for (int percent = 0; percent <= 100; ++percent) {
        tooltip.show(std::to_string(percent) + "% {#rooms.completed}", nullptr);
        if (caption->line_count() != 1)
            misses.add(narrow(caption->get_display_text()) + " takes " + std::to_string(caption->line_count()) +
                       " lines");
    }
    tooltip.show("A longer caption, as a thing's description gives it, wraps within the tooltip.", nullptr);
    EXPECT_GT(caption->line_count(), 1);
    EXPECT_LE(tooltip.size().x, tooltip.max_length());
    scope.ui->root()->detach(&tooltip);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A game button is a plate with rounded corners; its marks (pointed,
// pressed, the main menu's dimmed and active, the location's "done" glow)
// are drawn over it, each over the whole button: a mark that paints where
// the plate leaves the corners clear stands out beyond the plate, as a
// rectangle. The main menu's buttons and the play screens' own.
TEST_F(Content, AGameButtonsMarksKeepToItsRoundedPlate)
{
    const PictureLoaders pictures;
    struct Case {
        const char* node;
        float width, height;
        std::vector<std::string> marks;
    };
    const Case cases[] = {
        {"q_button.sprite", 280, 56, {"active", "dimmed", "pointed", "pressed"}},
        {"frames.location_frame.close.sprite", 144, 56, {"done", "pointed", "pressed"}},
        {"panels.main.menu.sprite", 112, 44, {"pointed", "pressed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        SharedPtr<Sprite> plate;
        read_skin_value(SkinPath(c.node), plate);
        ASSERT_TRUE(plate);
        // As large as the buttons, stretched as they are.
        plate->set_pivot({0, 0});
        plate->set_size({c.width, c.height});
        plate->set_shape(SpriteShape::visible);
        plate->validate(Sprite::valid_all);
        int clear = 0;
        for (float y = 0.5f; y < c.height; ++y)
            for (float x = 0.5f; x < c.width; ++x)
                clear += plate->hit_test({x, y}) ? 0 : 1;
        ASSERT_GT(clear, 0) << "the plate has no rounded corners";
        Misses misses;
        std::vector<std::string> marks;
        plate->for_each_child(
            [&](Sprite* mark) {
                // The caption, drawn in every state.
                if (mark->state_mask() == 0)
                    return;
                const std::string name = mark->name().c_str();
                marks.push_back(name);
                if (!dynamic_cast<ImageSprite*>(mark)) {
                    misses.add(name + ": fills its whole rectangle");
                    return;
                }
                mark->set_shape(SpriteShape::visible);
                int beyond = 0;
                for (float y = 0.5f; y < c.height; ++y)
                    for (float x = 0.5f; x < c.width; ++x)
                        if (mark->hit_test({x, y}) && !plate->hit_test({x, y}))
                            ++beyond;
                if (beyond > 0)
                    misses.add(name + ": paints " + std::to_string(beyond) + " pixels beyond the plate");
            },
            false);
        std::sort(marks.begin(), marks.end());
        EXPECT_EQ(marks, c.marks);
        EXPECT_TRUE(misses.empty()) << misses.text();
    }
}

// The pictures the match-3 screen lays over its clock (the dial's rim, and
// the warning that pulses in the last seconds) leave the dial's middle clear,
// where the pie of time left is drawn under them.
TEST_F(Content, WhatLiesOverTheClockLeavesThePieClear)
{
    const PictureLoaders pictures;
    SharedPtr<Sprite> hand;
    read_skin_value(SkinPath("frames.game_frame.clock_front.arrow"), hand);
    ASSERT_TRUE(hand);
    const Vector2<float> centre = hand->position();
    Misses misses;
    for (const char* path : {"frames.game_frame.clock_front.face", "frames.game_frame.warning_sprite"}) {
        SharedPtr<Sprite> over;
        read_skin_value(SkinPath(path), over);
        if (!over) {
            misses.add(std::string(path) + ": not in the skin");
            continue;
        }
        over->set_shape(SpriteShape::visible);
        over->validate(Sprite::valid_all);
        int hidden = 0;
        // The pie reaches well inside the dial's rim.
        const float radius = 50;
        for (float y = -radius; y <= radius; y += 2)
            for (float x = -radius; x <= radius; x += 2)
                if (x * x + y * y <= radius * radius && over->hit_test({centre.x + x, centre.y + y}))
                    ++hidden;
        if (hidden > 0)
            misses.add(std::string(path) + ": covers " + std::to_string(hidden) + " points of the pie");
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The names of the sprites below `root` that show.
std::set<std::string> shown(Sprite& root)
{
    std::set<std::string> names;
    root.for_each_child(
        [&](Sprite* sprite) {
            if (sprite->is_active(true))
                names.insert(sprite->name().c_str());
        },
        true);
    return names;
}

// Each value of the variable is kept, and draws the sprite otherwise than
// every other value does; `before` sets what the variable's pictures need.
void check_states(Sprite& sprite, const char* var, const std::vector<const char*>& values, Misses& misses,
                  const std::function<void()>& before = {})
{
    std::map<std::set<std::string>, std::string> drawn;
    for (int v = 0; v < static_cast<int>(values.size()); ++v) {
        if (before)
            before();
        const std::string what = std::string(var) + " " + (values[v] ? values[v] : std::to_string(v));
        if (values[v]) {
            sprite.set_var_by_name(StrCache(var), StrCache(values[v]));
            if (sprite.get_var_name(StrCache(var)) != StrCache(values[v]))
                misses.add(what + ": the value is not kept by its name");
        } else {
            sprite.set_var(StrCache(var), v);
            if (sprite.get_var(StrCache(var)) != v)
                misses.add(what + ": the value is not kept");
        }
        const auto made = drawn.emplace(shown(sprite), what);
        if (!made.second)
            misses.add(what + ": drawn as " + made.first->second);
    }
}

// The map screen's sprites as it reads them from its skin: the map with a
// sprite room<id> for every room, found and hovered as the screen finds and
// hovers it, and a variable for every map flag the scripts bind, each state
// drawn; the mark over a room with every variable the screen sets on it; the
// screen's own sprite with "progress", "stage" and the badge "progress".
TEST_F(Content, TheMapPicturesAnswerWhatTheScreenAndTheQuestSet)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    Misses misses;
    const auto read = [&](const char* path) {
        SharedPtr<Sprite> sprite;
        try {
            read_skin_value(SkinPath(path), sprite);
        } catch (const Exception& e) {
            misses.add(std::string(path) + ": " + e.what());
        }
        if (!sprite)
            misses.add(std::string(path) + ": no sprite");
        return sprite;
    };
    const SharedPtr<Sprite> map = read("frames.map_frame.map");
    const SharedPtr<Sprite> mark = read("frames.map_frame.mark");
    const SharedPtr<Sprite> own = read("frames.map_frame.sprite");
    ASSERT_TRUE(map && mark && own) << misses.text();

    // A room is hovered when the pointer is closer than 60 to its sprite,
    // the first room in id order winning.
    std::vector<std::pair<int, Sprite*>> rooms;
    each("room", [&](const Row& row) {
        const std::string name = "room" + row.id;
        Sprite* room = map->find(StrCache(name.c_str()), false);
        if (!room)
            misses.add("the map has no sprite " + name);
        else
            rooms.emplace_back(std::stoi(row.id), room);
    });
    std::sort(rooms.begin(), rooms.end());
    for (const auto& [id, room] : rooms) {
        const Vector2<float> at = room->world_position();
        for (const auto& [other, sprite] : rooms) {
            const Vector2<float> d = sprite->world_position() - at;
            if (d.x * d.x + d.y * d.y < 60 * 60) {
                if (other != id)
                    misses.add("room " + std::to_string(id) + " is hovered as room " + std::to_string(other));
                break;
            }
        }
    }
    each("mapvar", [&](const Row& row) {
        check_states(*map, row.id.c_str(), std::vector<const char*>(std::stoul(row.detail), nullptr), misses);
    });

    check_states(*mark, "center", {nullptr, nullptr}, misses);
    check_states(*mark, "circle", {nullptr, nullptr, nullptr}, misses);
    check_states(*mark, "fish", {nullptr, nullptr}, misses);
    check_states(*mark, "intrest", {nullptr, nullptr}, misses);
    // The count shows with the player's figure.
    check_states(*mark, "fish_count", {"one", "two"}, misses, [&] { mark->set_var(StrCache("fish"), 1); });

    own->set_var(StrCache("progress"), 0);
    check_states(*own, "progress", {nullptr, nullptr}, misses);
    check_states(*own, "stage", std::vector<const char*>(11, nullptr), misses,
                 [&] { own->set_var(StrCache("progress"), 1); });
    Sprite* badge = own->find(StrCache("progress"), false);
    if (!badge || !badge->is_active(true) || own->pick(badge->world_center()) != badge)
        misses.add("the screen's badge \"progress\" is not hit at its centre once shown");
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A sprite's box on its parent's parent: from its world position less its
// pivot, its size.
struct Box {
    float left, top, right, bottom;
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

Box box_of(Sprite& sprite, const Vector2<float>& at)
{
    const Vector2<float> corner = at - sprite.pivot();
    return {corner.x, corner.y, corner.x + sprite.size().x, corner.y + sprite.size().y};
}

std::string text_of(const Box& b)
{
    std::ostringstream out;
    out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
    return out.str();
}

// The map reads as a map: a room's picture and the mark the screen lays
// over it cover no other room's; each map flag's state pictures stand
// beside the flag's own room, level with it, and cover no room, no mark and
// no other flag, inside the map picture.
TEST_F(Content, TheMapFlagsStandBesideTheirRoomsClearOfRoomsAndMarks)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    SharedPtr<Sprite> map, mark;
    read_skin_value(SkinPath("frames.map_frame.map"), map);
    read_skin_value(SkinPath("frames.map_frame.mark"), mark);
    ASSERT_TRUE(map && mark);
    Misses misses;
    const Box whole = box_of(*map, map->world_position());
    std::map<std::string, Box> rooms;
    each("room", [&](const Row& row) {
        Sprite* room = map->find(StrCache(("room" + row.id).c_str()), false);
        if (!room) {
            misses.add("the map has no sprite room" + row.id);
            return;
        }
        const Box picture = box_of(*room, room->world_position());
        const Box over = box_of(*mark, room->world_position());
        rooms[row.id] = {std::min(picture.left, over.left), std::min(picture.top, over.top),
                         std::max(picture.right, over.right), std::max(picture.bottom, over.bottom)};
    });
    for (auto a = rooms.begin(); a != rooms.end(); ++a)
        for (auto b = std::next(a); b != rooms.end(); ++b)
            if (a->second.overlaps(b->second))
                misses.add("room " + a->first + " " + text_of(a->second) + " overlaps room " + b->first + " " +
                           text_of(b->second));
    std::map<std::string, Box> flags;
    each("mapflag", [&](const Row& row) {
        const auto own = rooms.find(row.detail);
        if (own == rooms.end()) {
            misses.add("map flag " + row.id + ": no room " + row.detail + " on the map");
            return;
        }
        const float level = (own->second.top + own->second.bottom) / 2;
        for (int v = 0;; ++v) {
            Sprite* state = map->find(StrCache((row.id + "_" + std::to_string(v)).c_str()), false);
            if (!state) {
                if (v < 2)
                    misses.add("map flag " + row.id + ": no picture of state " + std::to_string(v));
                break;
            }
            const Box at = box_of(*state, state->world_position());
            const std::string what = "map flag " + row.id + " " + std::to_string(v) + " " + text_of(at);
            if (at.top > level || at.bottom < level)
                misses.add(what + ": not level with room " + row.detail);
            if (at.left < whole.left || at.top < whole.top || at.right > whole.right || at.bottom > whole.bottom)
                misses.add(what + ": outside the map picture");
            for (const auto& [id, room] : rooms)
                if (at.overlaps(room))
                    misses.add(what + ": over room " + id + " or its mark");
            for (const auto& [other, there] : flags)
                if (other != row.id && at.overlaps(there))
                    misses.add(what + ": over map flag " + other);
            flags.emplace(row.id, at);
        }
    });
    each("mapvar", [&](const Row& row) {
        if (!flags.count(row.id))
            misses.add("map flag " + row.id + ": the manifest names no room it stands by");
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// What a story slide says, in order, while the clock runs in steps of 50 ms
// from `clock` until `last` is heard or five seconds pass.
std::vector<std::string> run_slide(Sprite& slide, int& clock, const std::string& last)
{
    std::vector<std::string> heard;
    slide.get_logic().events.connect(
        [&](SpriteLogic::Event event) {
            heard.push_back(std::string(event.name.c_str()) + " " + std::to_string(event.value) +
                            (event.sprite == &slide || event.sprite->has_ancestor(&slide) ? "" : " from elsewhere"));
        },
        &heard);
    for (const int end = clock + 5000; clock < end && (heard.empty() || heard.back() != last); clock += 50)
        slide.tick({-1, clock});
    slide.get_logic().events.disconnect(&heard);
    return heard;
}

// Each story scene has four to six slides, each with its picture, its cap and
// a text of the dictionary; walked as the scene screen walks it, a slide
// reports "phase" 1 once started (state 2, then 0) and, when the player
// moves on (state 1), "swap" and then "phase" 3; its cap shows from state 1,
// clear of the scene screen's text panel, which would hide the caption.
TEST_F(Content, EachStorySlideWalksThroughItsPhases)
{
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    SharedPtr<Sprite> panel;
    read_skin_value(SkinPath("frames.scene_frame.sprite.text_panel"), panel);
    ASSERT_TRUE(panel) << "the scene screen has no text panel";
    RectF text_box;
    float angle = 0;
    panel->get_world_rect(text_box, angle);
    const auto rect_text = [](const RectF& r) {
        std::ostringstream out;
        out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
        return out.str();
    };
    std::vector<SceneData>& scenes = GameData::instance()->m_scenes;
    ASSERT_GE(scenes.size(), 2u);
    Misses misses;
    for (std::size_t n = 0; n < scenes.size(); ++n) {
        std::vector<SlideData>& slides = scenes[n].slides;
        if (slides.size() < 4 || slides.size() > 6)
            misses.add("scene " + std::to_string(n) + " has " + std::to_string(slides.size()) + " slides");
        for (std::size_t i = 0; i < slides.size(); ++i) {
            const std::string what = "scene " + std::to_string(n) + " slide " + std::to_string(i);
            const std::string text = expanded(slides[i].text);
            if (text.empty() || unexpanded(text))
                misses.add(what + ": the text \"" + slides[i].text + "\" expands to \"" + text + "\"");
            const Sprite* picture = slides[i].sprite.get();
            const Sprite* cap_picture = slides[i].cap.get();
            if (!picture || !cap_picture) {
                misses.add(what + ": the picture or the cap does not load");
                continue;
            }
            CloneScope scope;
            SharedPtr<Sprite> slide(clone<Sprite>(picture));
            SharedPtr<Sprite> cap(clone<Sprite>(cap_picture));
            slide->set_inherit_bits(IF_STATE, 0);
            cap->set_inherit_bits(IF_STATE, 0);
            int clock = 0;
            slide->tick({-1, clock});
            slide->set_var(StrCache("state"), 2);
            slide->set_var(StrCache("state"), 0);
            const std::vector<std::string> shown_up = run_slide(*slide, clock, "phase 1");
            if (shown_up != std::vector<std::string>{"phase 1"})
                misses.add(what + ": started, it says " + ::testing::PrintToString(shown_up));
            cap->set_var(StrCache("state"), 2);
            cap->set_var(StrCache("state"), 1);
            if (cap->get_var(StrCache("state")) != 1 || shown(*cap).empty())
                misses.add(what + ": the cap shows nothing in its state 1");
            cap->for_each_child(
                [&](Sprite* strip) {
                    if (!strip->is_active(true))
                        return;
                    RectF box;
                    strip->get_world_rect(box, angle);
                    if (box.y < text_box.y + text_box.height && text_box.y < box.y + box.height)
                        misses.add(what + ": the cap at " + rect_text(box) + " lies under the text panel at " +
                                   rect_text(text_box));
                },
                true);
            slide->set_var(StrCache("state"), 1);
            const std::vector<std::string> left = run_slide(*slide, clock, "phase 3");
            if (left != std::vector<std::string>{"swap 0", "phase 3"})
                misses.add(what + ": left, it says " + ::testing::PrintToString(left));
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Every piece of the board that the shipped documents define under "items"
// builds as its class reads it.
TEST_F(Content, EveryBoardPieceBuilds)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";

    Misses misses;
    std::list<StrCache> ids;
    skin_enum_ids(SkinPath("items"), "", ids);
    EXPECT_FALSE(ids.empty());
    for (const StrCache& id : ids) {
        const SkinPath path = SkinPath("items").join_name(id);
        try {
            Item* item = nullptr;
            create_item_from_skin(path, item);
            const SharedPtr<Item> held(item);
            if (!item)
                misses.add(path.dotted() + ": no piece");
        } catch (const Exception& e) {
            misses.add(path.dotted() + ": " + e.what());
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Every piece placed in the level editor's palettes has a palette of its
// group under the editor's "items" (tokens) or "decors" (decor), and a
// picture for its option: the editor leaves the others out with a report.
TEST_F(Content, EveryEditorGroupHasItsPaletteAndEveryPieceItsPicture)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    Misses misses;
    std::list<StrCache> ids;
    skin_enum_ids(SkinPath("items"), "", ids);
    int placed = 0;
    for (const StrCache& id : ids) {
        const SkinPath path = SkinPath("items").join_name(id);
        const SkinPath group_node = path.join_name(StrCache("editor_group"));
        if (!skin_has_node(group_node, false))
            continue;
        ++placed;
        StrCache group;
        skin_read_strcache(group_node, group);
        Item* item = nullptr;
        create_item_from_skin(path, item);
        const SharedPtr<Item> held(item);
        const char* const palette = dynamic_cast<Decor*>(item) ? "decors" : "items";
        const SkinPath menu = SkinPath("frames.editor_frame.menu").join_name(StrCache(palette)).join_text("submenu");
        if (!skin_has_node(menu.join_name(group).join_text("submenu"), false))
            misses.add(path.dotted() + ": no palette \"" + group.c_str() + "\" under " + palette);
        if (!item || !item->sprite())
            misses.add(path.dotted() + ": no picture for its option");
    }
    EXPECT_GT(placed, 0);
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// Every mission's baked map loads as the game loads it: a fight's rules for
// exactly the missions the story plays as fights (those whose lost game has
// a fight's talk), the rules the description gives the board otherwise, and
// one prize box for each prize of the mission, at its index.
TEST_F(Content, EveryMissionsMapLoadsWithItsRulesAndOnePrizeBoxAPrize)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const std::set<int> fights = {100, 200, 401, 1201, 2001, 2100};
    std::map<int, std::string> described;
    each("map", [&](const Row& row) { described[std::stoi(row.id)] = row.detail; });
    Misses misses;
    each("mission", [&](const Row& row) {
        const int id = std::stoi(row.id);
        const std::string name = "mission " + row.id;
        try {
            Field field;
            field.load_map(id);
            if (field.size() == Vector2<int>(0, 0)) {
                misses.add(name + ": no map");
                return;
            }
            const GameRules rules = field.rules();
            if ((rules == GameRules::fight) != (fights.count(id) > 0))
                misses.add(name + (fights.count(id) ? ": no fight" : ": a fight"));
            const char* const rules_name = rules == GameRules::fight   ? "fight"
                                           : rules == GameRules::trail ? "trail"
                                                                       : "normal";
            if (described[id] != rules_name)
                misses.add(name + ": " + rules_name + ", described as " + described[id]);
            std::vector<int> boxes(GameData::instance()->mission(id).prizes.size(), 0);
            for (const SharedPtr<Item>& object : field.objects()) {
                const Prize* box = dynamic_cast<const Prize*>(object.get());
                if (!box)
                    continue;
                if (box->prize() < 0 || box->prize() >= static_cast<int>(boxes.size()))
                    misses.add(name + ": a box of prize " + std::to_string(box->prize()) + ", which it lacks");
                else
                    ++boxes[static_cast<std::size_t>(box->prize())];
            }
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i] != 1)
                    misses.add(name + ": " + std::to_string(boxes[i]) + " boxes of prize " + std::to_string(i));
        } catch (const Exception& e) {
            misses.add(name + ": " + e.what());
        }
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// A mission's start talk tells the player what the board asks: a Trail
// talk names the road to clear before the engine, and a talk that names a
// piece of the board has that piece on its board.
TEST_F(Content, EachStartTalkNamesWhatItsBoardHolds)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    struct Piece {
        const char* word;
        const char* what;
        std::function<bool(const Cell&)> holds;
    };
    const Piece pieces[] = {
        {"\\bice\\b", "ice", [](const Cell& c) { return c.ice() > 0; }},
        {"\\bchains?\\b", "chains", [](const Cell& c) { return c.ice() > 0 && c.ice() < Cell::k_liana; }},
        {"\\blianas?\\b", "lianas", [](const Cell& c) { return c.ice() == Cell::k_liana; }},
        {"\\bgloom", "gloom", [](const Cell& c) { return c.gloom(); }},
    };
    const std::regex road("\\broad\\b", std::regex::icase);
    std::map<std::string, int> pages;
    each("talk", [&](const Row& row) { pages[row.id] = std::stoi(row.detail); });
    Misses misses;
    each("mission", [&](const Row& row) {
        const int id = std::stoi(row.id);
        const std::string talk = GameData::instance()->mission(id).talk.c_str();
        if (talk.empty())
            return;
        std::string text;
        for (int page = 0; page < pages[talk]; ++page) {
            const std::string key = "talks." + talk + (page ? ".p" + std::to_string(page) : std::string());
            if (const std::wstring* word = dictionary_word(std::wstring(key.begin(), key.end())))
                text += narrow(*word) + " ";
        }
        const std::string name = "mission " + row.id + " (\"" + text + "\")";
        Field field;
        field.load_map(id);
        if (field.rules() == GameRules::trail && !std::regex_search(text, road))
            misses.add(name + ": a Trail talk that does not name the road");
        for (const Piece& piece : pieces) {
            if (!std::regex_search(text, std::regex(piece.word, std::regex::icase)))
                continue;
            bool held = false;
            field.for_each_cell([&](const Vector2<int>& p) { held = held || piece.holds(*field.cell_at(p)); });
            if (!held)
                misses.add(name + ": names " + piece.what + ", which its board lacks");
        }
    });
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The shipped prize box, once opened, plays its opening and says "open" at
// its end, which takes it off the board: until then it refuses the win.
TEST_F(Content, TheShippedPrizeBoxEndsItsOpening)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    Prize* made = nullptr;
    create_item_from_skin(SkinPath("items.prize"), made);
    const SharedPtr<Prize> box(made);
    ASSERT_TRUE(box);
    ASSERT_NE(box->sprite(), nullptr);
    // Alive, as on a board.
    box->set_dead(false);
    box->open();
    ASSERT_EQ(box->awaited().size(), 1u);
    int ms = 0;
    for (; ms <= 5000 && !box->is_dead(); ms += 40)
        box->sprite()->tick({-1, ms});
    EXPECT_TRUE(box->is_dead()) << "no \"open\" within 5 s";
    EXPECT_TRUE(box->awaited().empty());
}

std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

bool is_number(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every variable the game sets by name on a sprite of the content (the
// table beside the code) is declared in the shipped sprite with each state
// the game sets, keeps it, and, where the state is a look, draws each state
// otherwise than the others: a call on a sprite without it shows nothing.
TEST_F(Content, EverySpriteVariableTheGameSetsIsDeclaredAndDrawn)
{
    piece_types_anchor();
    const GameDataScope game;
    ASSERT_EQ(game.error, "") << "the game data does not read";
    const PictureLoaders pictures;
    Misses misses;
    for (const SpriteVariable& row : k_sprite_variables) {
        const std::string where = std::string(row.sprite) + " " + row.name;
        SharedPtr<Sprite> sprite;
        try {
            read_skin_value(SkinPath(row.sprite), sprite);
        } catch (const Exception& e) {
            misses.add(where + ": " + e.what());
            continue;
        }
        if (!sprite) {
            misses.add(where + ": no sprite");
            continue;
        }
        const StrCache name(row.name);
        SpriteLogic* logic = sprite->logic();
        const int index = logic ? logic->find_variable(name) : -1;
        if (index < 0) {
            misses.add(where + ": the sprite has no such variable");
            continue;
        }
        const SpriteLogic::Variable variable = logic->variables()[static_cast<std::size_t>(index)];
        std::map<std::set<std::string>, std::string> drawn;
        for (const std::string& state : words_of(row.states)) {
            for (const std::string& term : words_of(row.with)) {
                const std::size_t eq = term.find('=');
                sprite->set_var(StrCache(term.substr(0, eq).c_str()), std::stoi(term.substr(eq + 1)));
            }
            const std::string what = where + " " + state;
            if (is_number(state)) {
                const int value = std::stoi(state);
                sprite->set_var(name, value);
                if (value >= (1 << variable.width) || sprite->get_var(name) != value) {
                    misses.add(what + ": the state is not kept");
                    continue;
                }
            } else {
                const auto& names = variable.value_names;
                if (std::find(names.begin(), names.end(), StrCache(state.c_str())) == names.end()) {
                    misses.add(what + ": no state of that name");
                    continue;
                }
                sprite->set_var_by_name(name, StrCache(state.c_str()));
                if (sprite->get_var_name(name) != StrCache(state.c_str()))
                    misses.add(what + ": the state is not kept by its name");
            }
            if (!row.looks)
                continue;
            const auto made = drawn.emplace(shown(*sprite), state);
            if (!made.second)
                misses.add(what + ": drawn as " + made.first->second);
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

// The variable a set_var or set_var_by_name call of the game names: a
// literal, a constant of the file holding it, or a function of the file
// returning one; empty when the call passes a name it was given.
std::vector<std::string> set_variables_in(const std::string& source)
{
    static const std::regex call(R"re(\bset_var(?:_by_name)?\s*\(\s*([^,]+?)\s*,)re");
    static const std::regex literal(R"re(^StrCache\s*\(\s*"([^"]+)"\s*\)$)re");
    static const std::regex identifier(R"re(^(\w+)(\s*\(\s*\))?$)re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
        const std::string arg = (*it)[1];
        std::smatch m;
        if (std::regex_match(arg, m, literal)) {
            out.push_back(m[1]);
            continue;
        }
        std::string name;
        if (std::regex_match(arg, m, identifier)) {
            const std::string id = m[1];
            const std::regex definition(m[2].matched ? "\\b" + id + R"re(\s*\(\s*\)\s*\{[^}]*?"([^"]+)")re"
                                                     : "\\b" + id + R"re(\s*[({]\s*"([^"]+)"\s*[)}])re");
            std::smatch d;
            if (std::regex_search(source, d, definition))
                name = d[1];
        }
        out.push_back(name);
    }
    return out;
}

TEST(ContentLiterals, ASetVariableCallNamesItsVariable)
{
    struct Case {
        const char* source;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {R"(own->set_var(StrCache("lock"), 1);)", {"lock"}},
        {"const StrCache k_hide(\"hide\");\nsprite->set_var(k_hide, value);", {"hide"}},
        {"static const StrCache s_shield{\"shield\"};\ns->set_var_by_name(s_shield, s_idle);", {"shield"}},
        {"const StrCache& power_name()\n{\n    static const StrCache s_power(\"power\");\n    return s_power;\n}\n"
         "m_trail->set_var(power_name(), 0);",
         {"power"}},
        {R"(sprite()->set_var_by_name(StrCache("view"), StrCache(fight ? "fight" : "norm"));)", {"view"}},
        // A name the call was given is not the code's own.
        {"scene.set_var(name, factor.value);", {""}},
        {"m_context.map->set_var(var, tag.value());", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(set_variables_in(c.source), c.names);
    }
}

// Every variable the game's code sets by name on a sprite is in the table
// of the sprites' variables for the file that sets it, so that the check
// above covers it.
TEST(ContentLiterals, EveryVariableTheGameSetsIsInTheTable)
{
    // Names given by others: the scripts' map and scene variables, checked
    // with the locations and the map; a mission's factors on its location.
    const std::set<std::pair<std::string, std::string>> given = {
        {"quest/quest.cpp", ""}, {"screens/gameframe.cpp", ""},
        // The title's own sprite holds its texts, which a sprite file of the
        // baker cannot yet: its "hide" stays undrawn.
        {"frontend/maindlg.cpp", "hide"}};
    Misses misses;
    const std::filesystem::path root(QUORVALE_SOURCES);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp" ||
            entry.path().string().find("/scripts/") != std::string::npos)
            continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        for (const std::string& name : set_variables_in(buffer.str())) {
            if (given.count({file, name}))
                continue;
            const bool listed = std::any_of(std::begin(k_sprite_variables), std::end(k_sprite_variables),
                                            [&](const SpriteVariable& row) { return file == row.source && name == row.name; });
            if (!listed)
                misses.add(file + ": " + (name.empty() ? "a variable the code cannot tell" : name));
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.text();
}

} // namespace
} // namespace vek
