// Skin paths, skin documents and the skin service: paths built and walked,
// a large document read in its text and binary forms, the documents of a
// program attached, and settings read by key. Path parsing is paired with a
// plain split into strings, document reading with RapidJSON building the
// same tree from JSON.
#include "skin/skin.h"
#include "skin/skindocument.h"
#include "skin/skinpath.h"

#include "res/res.h"

#include "mainframe/mainframe.h"

#include "base/bstream.h"
#include "base/buffer.h"
#include "base/membuffer.h"
#include "base/numconvert.h"
#include "base/stringtstream.h"
#include "base/textio.h"

#include "paired.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void BM_SkinPathParse(benchmark::State& state)
{
    const char* text = "dialogs.menu.panel.button.caption";
    vek::SkinPath warm(text);
    std::vector<std::string> names;
    bench::paired(
        state, 1,
        [&] {
            vek::SkinPath path(text);
            benchmark::DoNotOptimize(path.size());
        },
        [&] {
            // The reference: the names split off into strings.
            names.clear();
            const char* begin = text;
            for (const char* p = text;; ++p) {
                if (*p == '.' || *p == 0) {
                    names.emplace_back(begin, p);
                    if (*p == 0)
                        break;
                    begin = p + 1;
                }
            }
            benchmark::DoNotOptimize(names.data());
        });
}
BENCHMARK(BM_SkinPathParse);

void BM_SkinPathResolve(benchmark::State& state)
{
    const vek::SkinPath base("dialogs.menu.panel.button");
    const vek::SkinPath relative("...frame.caption");
    for (auto _ : state) {
        vek::SkinPath path = base.resolved(relative);
        benchmark::DoNotOptimize(path.size());
    }
}
BENCHMARK(BM_SkinPathResolve);

// What a key reader does: push the key, use the path, pop it again.
void BM_SkinPathPushPop(benchmark::State& state)
{
    vek::SkinPath path("dialogs.menu.panel.button");
    const vek::StrCache key("caption");
    for (auto _ : state) {
        path.insert(path.size(), key);
        benchmark::DoNotOptimize(path.end());
        path.pop_back();
    }
}
BENCHMARK(BM_SkinPathPushPop);

void BM_SkinPathCopy(benchmark::State& state)
{
    const vek::SkinPath base("dialogs.menu.panel.button.caption");
    for (auto _ : state) {
        vek::SkinPath copy(base);
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_SkinPathCopy);


// A document of `frames` frames, each a control tree of the kind the game's
// skins hold: marks, conditional variants, bases, macros, function calls,
// variables and references.
std::string generate_document(const std::string& prefix, int frames)
{
    std::string text = "#define " + prefix + "_w 640\n";
    text += prefix + "_frame_base <frame> { size \"640 480\" color \"1 1 1 1\" modal false }\n";
    text += prefix + "_button_base <button> { size \"120 32\" font \"fonts/main.fnt\" sound \"click\" }\n";
    for (int f = 0; f < frames; ++f) {
        const std::string n = std::to_string(f);
        text += prefix + "_frame" + n + " : ." + prefix + "_frame_base {\n";
        text += "  caption \"Frame number " + n + "\"\n";
        text += "  color \"1 0.5 0.25 1\"\n";
        text += "  position(mac-desktop) \"10 20\"\n  position(ipad) \"0 0\"\n  position \"5 5\"\n";
        text += "  width #" + prefix + "_w\n";
        text += "  label *.caption\n  target &.buttons.b0\n";
        text += "  buttons {\n";
        for (int b = 0; b < 6; ++b) {
            const std::string m = std::to_string(b);
            text += "    b" + m + " : ..." + prefix + "_button_base { caption =cat(Button \" \" " + m +
                    ") x " + std::to_string(10 + 130 * b) + " y 400 flags =or(1 4) }\n";
        }
        text += "  }\n}\n";
    }
    return text;
}

// About 1.5 MB.
const std::string& large_document()
{
    static const std::string text = generate_document("big", 1600);
    return text;
}

// The same frames as JSON, for the reference parser: one object per node,
// the values as strings or numbers.
const std::string& large_json()
{
    static const std::string text = [] {
        std::string json = "{\"big_w\":640,\"big_frame_base\":{\"size\":\"640 480\",\"color\":\"1 1 1 1\","
                           "\"modal\":false},\"big_button_base\":{\"size\":\"120 32\","
                           "\"font\":\"fonts/main.fnt\",\"sound\":\"click\"}";
        for (int f = 0; f < 1600; ++f) {
            const std::string n = std::to_string(f);
            json += ",\"big_frame" + n + "\":{\"base\":\".big_frame_base\",\"caption\":\"Frame number " + n +
                    "\",\"color\":\"1 0.5 0.25 1\",\"position(mac-desktop)\":\"10 20\","
                    "\"position(ipad)\":\"0 0\",\"position\":\"5 5\",\"width\":\"#big_w\","
                    "\"label\":\"*.caption\",\"target\":\"&.buttons.b0\",\"buttons\":{";
            for (int b = 0; b < 6; ++b) {
                const std::string m = std::to_string(b);
                json += std::string(b ? "," : "") + "\"b" + m +
                        "\":{\"base\":\"...big_button_base\",\"caption\":[\"cat\",\"Button\",\" \"," + m +
                        "],\"x\":" + std::to_string(10 + 130 * b) + ",\"y\":400,\"flags\":[\"or\",1,4]}";
            }
            json += "}}";
        }
        return json + "}";
    }();
    return text;
}

void parse_json(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.MemberCount());
}

void BM_SkinDocumentParseText(benchmark::State& state)
{
    const std::string& text = large_document();
    vek::StringBuffer buffer(text);
    const std::string& json = large_json();
    bench::paired(
        state, 1,
        [&] {
            buffer.seek(0, vek::Buffer::FROM_START);
            vek::TStream stream(&buffer);
            vek::SkinDocument document;
            document.read_text(stream);
            benchmark::DoNotOptimize(document.root().get());
        },
        [&] { parse_json(json); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SkinDocumentParseText)->Unit(benchmark::kMillisecond);

void BM_SkinDocumentReadBinary(benchmark::State& state)
{
    std::string bytes;
    {
        vek::StringBuffer text(large_document());
        vek::TStream in(&text);
        vek::SkinDocument document;
        document.read_text(in);
        vek::MemBuffer out(vek::Buffer::WRITE | vek::Buffer::CREATE);
        vek::BStream stream(&out);
        document.write_binary(stream);
        bytes.assign(out.data(), static_cast<std::size_t>(out.size()));
    }
    vek::MemBuffer buffer(vek::Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    const std::string& json = large_json();
    bench::paired(
        state, 1,
        [&] {
            buffer.seek(0, vek::Buffer::FROM_START);
            vek::BStream stream(&buffer);
            vek::SkinDocument document;
            document.read_binary(stream);
            benchmark::DoNotOptimize(document.root().get());
        },
        [&] { parse_json(json); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SkinDocumentReadBinary)->Unit(benchmark::kMillisecond);

// 25 documents of 40 frames each in a content folder; the first uses two of
// the others, as documents build on common ones.
class Documents {
public:
    static constexpr int k_count = 25;

    Documents()
    {
        m_folder = (std::filesystem::temp_directory_path() / ("vek-skin-bench-" + std::to_string(::getpid())))
                       .string() +
                   "/";
        std::filesystem::create_directories(m_folder);
        for (int i = 0; i < k_count; ++i) {
            std::string text = i == 0 ? "#uses d1.sdt #uses d2.sdt\n" : "";
            text += generate_document("d" + std::to_string(i), 40);
            std::ofstream(m_folder + name(i), std::ios::binary) << text;
        }
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    ~Documents()
    {
        std::filesystem::current_path(m_saved);
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    static std::string name(int i) { return "d" + std::to_string(i) + ".sdt"; }

private:
    std::string m_folder;
    std::filesystem::path m_saved;
};

void BM_SkinAttachDocuments(benchmark::State& state)
{
    const Documents documents;
    for (auto _ : state) {
        vek::Mainframe::create();
        vek::init_res_service(0);
        vek::init_skin_service();
        vek::Skin* skin = vek::Skin::instance();
        for (int i = 0; i < Documents::k_count; ++i)
            skin->attach(vek::ResHandle<vek::SkinDocument>(vek::ResID(Documents::name(i), 0)));
        benchmark::DoNotOptimize(skin->root());
        vek::shutdown_skin_service();
        vek::shutdown_res_service();
        vek::Mainframe::destroy();
    }
}
BENCHMARK(BM_SkinAttachDocuments)->Unit(benchmark::kMillisecond);

// Settings read by key as the skin readers read them: the value's text,
// then its conversion.
enum Kind { k_int, k_float, k_vector, k_colour, k_string };
const char* const k_keys[] = {"i", "f", "v", "c", "s"};
const char* const k_kind_names[] = {"int", "float", "vector", "colour", "string"};

// Holders of the keys at every depth: h0 holds them, h1 inherits them
// through one base, h2 through two. Ten siblings stand before each node on
// the way, as in a real tree.
class KeyTree {
public:
    KeyTree()
    {
        vek::SkinInitQueue::global().run();
        std::string text = "keys { i 42 f 0.5 v \"10 20\" c \"1 0.5 0.25 1\" s \"Some caption\" }\n"
                           "mid : keys { }\n";
        m_skin.add_text(vek::SkinPath(), text);
        // Levels l0.l1.l2.l3.l4 with the holders below each.
        vek::SkinPath level;
        for (int depth = 0; depth < 5; ++depth) {
            std::string here;
            for (int f = 0; f < 10; ++f)
                here += "f" + std::to_string(f) + " { x 1 y 2 }\n";
            here += "h0 { i 42 f 0.5 v \"10 20\" c \"1 0.5 0.25 1\" s \"Some caption\" }\n"
                    "h1 : keys { }\n"
                    "h2 : mid { }\n";
            here += "l" + std::to_string(depth) + " { }\n";
            m_skin.add_text(level, here);
            level.insert(level.size(), vek::StrCache("l" + std::to_string(depth)));
        }
    }

    // The key path of the given depth (3 to 6 names) and inheritance hops.
    static vek::SkinPath key_path(int depth, int hops, Kind kind)
    {
        vek::SkinPath path;
        for (int i = 0; i < depth - 2; ++i)
            path.insert(path.size(), vek::StrCache("l" + std::to_string(i)));
        path.insert(path.size(), vek::StrCache("h" + std::to_string(hops)));
        path.insert(path.size(), vek::StrCache(k_keys[kind]));
        return path;
    }

    vek::Skin& skin() { return m_skin; }

private:
    vek::Skin m_skin;
};

float read_value(vek::Skin& skin, const vek::SkinPath& path, Kind kind, std::string& text)
{
    skin.get_text(path, text);
    switch (kind) {
    case k_int:
        return static_cast<float>(vek::string_to_int(text));
    case k_float:
        return vek::string_to_float(text);
    case k_vector:
    case k_colour: {
        vek::StringTStream stream(text.c_str());
        float sum = 0;
        for (int i = 0; i < (kind == k_vector ? 2 : 4); ++i)
            sum += stream.read_float();
        return sum;
    }
    case k_string:
        return static_cast<float>(text.size());
    }
    return 0;
}

// Arguments: depth, hops, kind, warm (1) or cold (0) cache. Each run makes
// its own tree: its skin is the service that lookups of base nodes go
// through, which another benchmark's service would replace and take away.
void BM_SkinReadValue(benchmark::State& state)
{
    KeyTree tree;
    const int depth = static_cast<int>(state.range(0));
    const int hops = static_cast<int>(state.range(1));
    const Kind kind = static_cast<Kind>(state.range(2));
    const bool warm = state.range(3) != 0;
    const vek::SkinPath path = KeyTree::key_path(depth, hops, kind);
    vek::Skin& skin = tree.skin();
    std::string text;
    read_value(skin, path, kind, text);
    for (auto _ : state) {
        // Cold: every lookup of a base node walks from the root again.
        if (!warm)
            skin.clear_cache();
        benchmark::DoNotOptimize(read_value(skin, path, kind, text));
    }
    state.SetLabel(std::string(k_kind_names[kind]) + (warm ? " warm" : " cold"));
}
BENCHMARK(BM_SkinReadValue)
    ->ArgNames({"depth", "hops", "kind", "warm"})
    ->ArgsProduct({{3, 6}, {0, 1, 2}, {k_int, k_float, k_vector, k_colour, k_string}, {0, 1}});

} // namespace
