// Text layout: a paragraph of 1,000 characters in a bitmap font, widened,
// wrapped into lines and turned into glyph quads by the text sprite, first
// from a new text (set_text) and then laid out again in a new width; beside
// a plain greedy wrapper doing the same widening, measuring and quads into a
// reserved vector. Every heap allocation of a layout is counted, and the
// four lines the debug dialog lays out every frame are timed on their own.
#include "paired.h"

#include "../tests/engine/Art/fonts.h"
#include "../tests/engine/skin/alloccount.h"

#include "Art/artvertex.h"
#include "sprite/textsprite.h"

#include "res/resrecord.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vek;

// Printable ASCII, advances 7 to 11, with a few kerning pairs.
SharedPtr<ResRecord> make_font()
{
    testing::InfoFile file;
    file.hspacing = 0;
    file.vspacing = 0;
    file.line_height = 18;
    for (int c = 32; c < 127; ++c)
        file.glyphs.push_back({c, (c % 16) * 16, (c / 16) * 16, 9, 14, 0, 2, 7 + c % 5});
    file.kerning = {{'A', 'V', -2}, {'V', 'A', -1}, {'T', 'o', -1}};
    auto* font = new Font;
    testing::read_font(*font, testing::info_text(file), "fnt");
    return ResRecord::from_resource(SharedPtr<Resource>(font));
}

std::string paragraph(int length, int salt)
{
    const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs", "AVA", "Tom"};
    std::string text;
    for (int i = 0; text.size() < std::size_t(length); ++i)
        text += std::string(words[(i * 7 + salt) % 10]) + " ";
    text.resize(std::size_t(length));
    return text;
}

struct Glyph {
    int advance;
    float w, h;
};

// The plain side: widened one to one, measured per character through an
// ordered map (as the font keeps its glyphs), wrapped greedily at spaces,
// one quad of four vertices per glyph.
struct PlainLayout {
    std::map<int, Glyph> glyphs;
    std::wstring wide;
    std::vector<ArtVertex> vertices;

    void run(const std::string& text, int room)
    {
        wide.assign(text.begin(), text.end());
        vertices.clear();
        int x = 0, y = 0;
        std::size_t p = 0;
        while (p < wide.size()) {
            std::size_t e = p;
            while (e < wide.size() && wide[e] == L' ')
                ++e;
            while (e < wide.size() && wide[e] != L' ')
                ++e;
            int width = 0;
            for (std::size_t i = p; i < e; ++i)
                width += glyphs.at(int(wide[i])).advance;
            if (x > 0 && x + width > room) {
                x = 0;
                y += 18;
                while (p < e && wide[p] == L' ')
                    ++p;
            }
            for (std::size_t i = p; i < e; ++i) {
                const Glyph& g = glyphs.at(int(wide[i]));
                const float corners[4][2] = {{0, 0}, {g.w, 0}, {g.w, g.h}, {0, g.h}};
                for (const auto& c : corners) {
                    ArtVertex v{};
                    v.x = float(x) + c[0];
                    v.y = float(y) + c[1];
                    v.color = 0xFFFFFFFF;
                    vertices.push_back(v);
                }
                x += g.advance;
            }
            p = e;
        }
    }
};

struct Scene {
    Scene()
    {
        handle.assign(record, ResID("bench.fnt", 0));
        sprite->set_font(handle);
        sprite->set_size(Vector2<float>(400, 600));
        for (int c = 32; c < 127; ++c)
            plain.glyphs[c] = {7 + c % 5, 9, 14};
        plain.vertices.reserve(4000);
    }
    SharedPtr<ResRecord> record = make_font();
    ResHandle<Font> handle;
    SharedPtr<TextSprite> sprite{new TextSprite};
    PlainLayout plain;
};

void count_allocations(benchmark::State& state, const std::function<void()>& layout)
{
    const int counted = 100;
    testing::AllocationCounter allocations;
    for (int i = 0; i < counted; ++i)
        layout();
    state.counters["allocations/layout"] = double(allocations.count()) / counted;
}

// Both sides timed in turn, each in microseconds a layout, and the project
// side's allocations counted apart.
void measure(benchmark::State& state, const std::function<void()>& layout, const std::function<void()>& plain)
{
    layout();
    bench::paired(state, 1, layout, plain);
    state.counters["project us/layout"] = 1e6 / state.counters["project/s"].value;
    state.counters["reference us/layout"] = 1e6 / state.counters["reference/s"].value;
    count_allocations(state, layout);
}

// A new text each time: preprocess, wrap, quads.
void BM_LayoutNewText(benchmark::State& state)
{
    Scene scene;
    const std::string texts[2] = {paragraph(1000, 0), paragraph(1000, 3)};
    int turn = 0;
    auto layout = [&] {
        scene.sprite->set_text(texts[++turn % 2]);
        benchmark::DoNotOptimize(scene.sprite->vertices().size());
    };
    measure(state, layout, [&] {
        scene.plain.run(texts[++turn % 2], 400);
        benchmark::DoNotOptimize(scene.plain.vertices.data());
    });
}
BENCHMARK(BM_LayoutNewText);

// The same text in another width: wrap and quads only.
void BM_RelayoutNewWidth(benchmark::State& state)
{
    Scene scene;
    const std::string text = paragraph(1000, 0);
    scene.sprite->set_text(text);
    int turn = 0;
    auto layout = [&] {
        scene.sprite->set_size(Vector2<float>(++turn % 2 ? 400.0f : 390.0f, 600));
        benchmark::DoNotOptimize(scene.sprite->vertices().size());
    };
    measure(state, layout, [&] {
        scene.plain.run(text, ++turn % 2 ? 400 : 390);
        benchmark::DoNotOptimize(scene.plain.vertices.data());
    });
}
BENCHMARK(BM_RelayoutNewWidth);

// Four short lines given new texts every frame, as the debug dialog does;
// the share is of the UI's 10 ms cadence.
void BM_DebugDialogFrame(benchmark::State& state)
{
    Scene scene;
    SharedPtr<TextSprite> lines[4];
    for (SharedPtr<TextSprite>& line : lines) {
        line.reset(new TextSprite);
        line->set_font(scene.handle);
        line->set_size(Vector2<float>(600, 20));
    }
    int frame = 0;
    auto relayout = [&] {
        ++frame;
        for (int i = 0; i < 4; ++i) {
            lines[i]->set_text("fps " + std::to_string(frame % 97 + i) + " sprites 1234 quads " +
                               std::to_string(frame % 1000) + " textures 42 memory 65536 kb");
            benchmark::DoNotOptimize(lines[i]->vertices().size());
        }
    };
    relayout();
    double seconds = 0;
    for (auto _ : state)
        seconds += bench::seconds_of(relayout);
    const double per_frame = seconds / double(state.iterations());
    state.counters["us/frame"] = per_frame * 1e6;
    state.counters["% of 10 ms"] = per_frame / 0.010 * 100;
    count_allocations(state, relayout);
}
BENCHMARK(BM_DebugDialogFrame);

} // namespace
