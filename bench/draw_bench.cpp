// The draw benchmark: one scene (textured, tinted, rotated quads from two
// atlas pages in twenty texture runs, over an opaque full-screen backdrop
// and under two translucent full-screen tints) drawn through the artist and
// the draw service, beside SDL2's own 2-D renderer on its OpenGL back end
// with batching on, and beside a plain batched OpenGL loop (client arrays,
// one draw call per texture run, everything blended), the limit of the
// machine's OpenGL without knowing which pixels are opaque, and beside the
// artist with its shortcuts off (same picture, everything blended, smooth
// shading, the clear always done), which also runs against SDL2 as the
// artist stood before them. One iteration is
// a frame of each side, presented and finished; "ratio" is the project's
// frames per second over the reference's, "cpu_ratio" the same in processor
// time, which a busy machine disturbs less. It opens windows: run it under a
// display, e.g.
//   LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1024x768x24" bench_draw --benchmark_repetitions=5
#include "paired.h"

#include "gldraw/gldraw.h"
#include "gldraw/gltexture.h"

#include "Art/artist.h"
#include "Art/bitmap.h"
#include "base/platform_sdl.h"
#include "window/winapi_sdl.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace vek {
namespace {

const int k_width = 1024;
const int k_height = 768;
const int k_page = 512;
const int k_cell = 32;
const int k_runs = 20;

// One quad of the scene.
struct Sprite {
    int page;
    float x, y, size, angle, spin;
    int cell;
    std::uint8_t rgba[4];
};

struct Pictures {
    // An atlas page of 256 discs with soft edges, tinted per cell.
    std::vector<std::uint32_t> pages[2];
    // Opaque.
    std::vector<std::uint32_t> background;
};

std::uint32_t pack(int r, int g, int b, int a)
{
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

Pictures make_pictures()
{
    Pictures pictures;
    for (int p = 0; p < 2; ++p) {
        pictures.pages[p].resize(k_page * k_page);
        for (int y = 0; y < k_page; ++y)
            for (int x = 0; x < k_page; ++x) {
                const float dx = float(x % k_cell) - 15.5f, dy = float(y % k_cell) - 15.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const int a = d > 15 ? 0 : d > 13 ? int((15 - d) * 127) : 255;
                const int cell = (y / k_cell) * (k_page / k_cell) + x / k_cell;
                pictures.pages[p][y * k_page + x] = pack((cell * 37 + p * 90) & 255, (cell * 11) & 255, 255 - cell, a);
            }
    }
    pictures.background.resize(k_width * k_width);
    for (int y = 0; y < k_width; ++y)
        for (int x = 0; x < k_width; ++x)
            pictures.background[y * k_width + x] = pack(x / 4, y / 4, 128, 255);
    return pictures;
}

// `count` sprites in k_runs runs of one page each.
std::vector<Sprite> make_sprites(int count)
{
    std::vector<Sprite> sprites;
    std::srand(7);
    const int per_run = count / k_runs;
    for (int run = 0; run < k_runs; ++run)
        for (int i = 0; i < per_run; ++i) {
            Sprite s;
            s.page = run % 2;
            s.x = float(std::rand() % k_width);
            s.y = float(std::rand() % k_height);
            s.size = float(16 + std::rand() % 48);
            s.angle = float(std::rand() % 628) / 100;
            s.spin = float(std::rand() % 100 - 50) / 1000;
            s.cell = std::rand() % 256;
            for (std::uint8_t& c : s.rgba)
                c = std::uint8_t(128 + std::rand() % 128);
            sprites.push_back(s);
        }
    return sprites;
}

// Texture coordinates of a cell on a page.
void cell_uv(int cell, float& u0, float& v0, float& u1, float& v1)
{
    const int per_row = k_page / k_cell;
    u0 = float(cell % per_row * k_cell) / k_page;
    v0 = float(cell / per_row * k_cell) / k_page;
    u1 = u0 + float(k_cell) / k_page;
    v1 = v0 + float(k_cell) / k_page;
}

// The layers over the sprites: two translucent full-screen tints, drawn
// without a texture.
const std::uint8_t k_layers[2][4] = {{255, 255, 255, 40}, {64, 64, 255, 30}};

SharedPtr<GLTexture> upload(const std::vector<std::uint32_t>& pixels, int side)
{
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_RGBA8, {side, side});
    std::memcpy(bitmap.data(), pixels.data(), pixels.size() * 4);
    SharedPtr<GLTexture> texture(new GLTexture);
    texture->upload(bitmap);
    return texture;
}

class ArtistSide {
public:
    explicit ArtistSide(const Pictures& pictures)
    {
        APIWindow::Settings settings;
        settings.size = {k_width, k_height};
        settings.caption = "artist";
        m_window = SharedPtr<Window>(new APIWindow(settings));
        m_window->init();
        m_draw = SharedPtr<GLDraw>(new GLDraw(SkinPath("gldraw"), m_window));
        m_draw->init();
        m_artist = m_draw->artist_for_window(m_window);
        m_pages[0] = upload(pictures.pages[0], k_page);
        m_pages[1] = upload(pictures.pages[1], k_page);
        m_background = upload(pictures.background, k_width);
    }

    ~ArtistSide()
    {
        m_pages[0] = m_pages[1] = m_background = SharedPtr<GLTexture>();
        m_draw->shutdown();
        m_draw = SharedPtr<GLDraw>();
        m_window->shutdown();
    }

    void frame(const std::vector<Sprite>& sprites, int frame)
    {
        if (!m_artist->begin_scene())
            return;
        m_artist->clear(Color(0, 0, 0, 1));
        m_artist->draw_texture(RectF(0, 0, k_width, k_height), m_background.get(), Color(1, 1, 1, 1),
                               placement_stretch, {0, 0}, {k_width, k_height});
        ArtVertex v[4];
        for (const Sprite& s : sprites) {
            m_artist->set_texture(m_pages[s.page].get());
            m_artist->push_transform();
            m_artist->translate({s.x, s.y});
            m_artist->rotate(s.angle + s.spin * float(frame));
            float u0, v0, u1, v1;
            cell_uv(s.cell, u0, v0, u1, v1);
            const float h = s.size / 2;
            const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            std::uint32_t color;
            std::memcpy(&color, s.rgba, 4);
            for (int i = 0; i < 4; ++i) {
                v[i].x = xs[i];
                v[i].y = ys[i];
                v[i].color = color;
                v[i].u0 = us[i];
                v[i].v0 = vs[i];
            }
            m_artist->draw_quad(v);
            m_artist->pop_transform();
        }
        for (const auto& layer : k_layers)
            m_artist->fill_rect(RectF(0, 0, k_width, k_height),
                                Color(layer[0] / 255.f, layer[1] / 255.f, layer[2] / 255.f, layer[3] / 255.f));
        m_artist->end_scene();
        glFinish();
    }

    void set_shortcuts(bool on) { m_artist->set_shortcuts(on); }

private:
    SharedPtr<Window> m_window;
    SharedPtr<GLDraw> m_draw;
    Artist* m_artist = nullptr;
    SharedPtr<GLTexture> m_pages[2];
    SharedPtr<GLTexture> m_background;
};

class SdlSide {
public:
    explicit SdlSide(const Pictures& pictures)
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // Filtered as the other two draw.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        m_window = SDL_CreateWindow("sdl", 0, 0, k_width, k_height, SDL_WINDOW_OPENGL);
        m_renderer = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!m_renderer) {
            std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
            std::exit(1);
        }
        m_pages[0] = texture_of(pictures.pages[0], k_page);
        m_pages[1] = texture_of(pictures.pages[1], k_page);
        m_background = texture_of(pictures.background, k_width);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }

    ~SdlSide()
    {
        SDL_DestroyTexture(m_pages[0]);
        SDL_DestroyTexture(m_pages[1]);
        SDL_DestroyTexture(m_background);
        SDL_DestroyRenderer(m_renderer);
        SDL_DestroyWindow(m_window);
    }

    void frame(const std::vector<Sprite>& sprites, int frame)
    {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        const SDL_Rect all{0, 0, k_width, k_height};
        SDL_RenderCopy(m_renderer, m_background, &all, nullptr);
        for (const Sprite& s : sprites) {
            SDL_Texture* t = m_pages[s.page];
            const SDL_Rect source{s.cell % (k_page / k_cell) * k_cell, s.cell / (k_page / k_cell) * k_cell, k_cell,
                                  k_cell};
            const SDL_FRect target{s.x - s.size / 2, s.y - s.size / 2, s.size, s.size};
            SDL_SetTextureColorMod(t, s.rgba[0], s.rgba[1], s.rgba[2]);
            SDL_SetTextureAlphaMod(t, s.rgba[3]);
            SDL_RenderCopyExF(m_renderer, t, &source, &target, (s.angle + s.spin * float(frame)) * 57.29578f,
                              nullptr, SDL_FLIP_NONE);
        }
        for (const auto& layer : k_layers) {
            SDL_SetRenderDrawColor(m_renderer, layer[0], layer[1], layer[2], layer[3]);
            SDL_RenderFillRect(m_renderer, nullptr);
        }
        SDL_RenderPresent(m_renderer);
        glFinish();
    }

private:
    SDL_Texture* texture_of(const std::vector<std::uint32_t>& pixels, int side)
    {
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side);
        SDL_UpdateTexture(t, nullptr, pixels.data(), side * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_pages[2] = {};
    SDL_Texture* m_background = nullptr;
};

class PlainSide {
public:
    explicit PlainSide(const Pictures& pictures)
    {
        m_window = SDL_CreateWindow("gl", 0, 0, k_width, k_height, SDL_WINDOW_OPENGL);
        m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        if (!m_context) {
            std::fprintf(stderr, "no OpenGL context: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_GL_MakeCurrent(m_window, m_context);
        SDL_GL_SetSwapInterval(0);
        const int quads = 1000;
        m_vertices.resize(quads * 4);
        m_indices.resize(quads * 6);
        for (int q = 0; q < quads; ++q) {
            const std::uint16_t b = std::uint16_t(q * 4);
            const std::uint16_t six[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2), std::uint16_t(b + 2),
                                          std::uint16_t(b + 3), b};
            std::memcpy(&m_indices[q * 6], six, sizeof(six));
        }
        m_pages[0] = texture_of(pictures.pages[0], k_page);
        m_pages[1] = texture_of(pictures.pages[1], k_page);
        m_background = texture_of(pictures.background, k_width);
        glViewport(0, 0, k_width, k_height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, k_width, k_height, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &m_vertices[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &m_vertices[0].color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &m_vertices[0].u);
    }

    ~PlainSide()
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        const GLuint names[3] = {m_pages[0], m_pages[1], m_background};
        glDeleteTextures(3, names);
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        SDL_DestroyWindow(m_window);
    }

    void frame(const std::vector<Sprite>& sprites, int frame)
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        rect(m_background, 0xFFFFFFFF);
        for (const Sprite& s : sprites) {
            bind(m_pages[s.page]);
            if (m_count + 4 > int(m_vertices.size()))
                flush();
            const float a = s.angle + s.spin * float(frame);
            const float c = std::cos(a), sn = std::sin(a), h = s.size / 2;
            float u0, v0, u1, v1;
            cell_uv(s.cell, u0, v0, u1, v1);
            std::uint32_t color;
            std::memcpy(&color, s.rgba, 4);
            const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            for (int i = 0; i < 4; ++i)
                add(s.x + xs[i] * c - ys[i] * sn, s.y + xs[i] * sn + ys[i] * c, color, us[i], vs[i]);
        }
        for (const auto& layer : k_layers)
            rect(0, pack(layer[0], layer[1], layer[2], layer[3]));
        flush();
        SDL_GL_SwapWindow(m_window);
        glFinish();
    }

private:
    struct Vertex {
        float x, y;
        std::uint32_t color;
        float u, v;
    };

    static GLuint texture_of(const std::vector<std::uint32_t>& pixels, int side)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return name;
    }

    void flush()
    {
        if (m_count)
            glDrawElements(GL_TRIANGLES, m_count / 4 * 6, GL_UNSIGNED_SHORT, m_indices.data());
        m_count = 0;
    }

    void bind(GLuint name)
    {
        if (name == m_bound)
            return;
        flush();
        glBindTexture(GL_TEXTURE_2D, name);
        m_bound = name;
    }

    void add(float x, float y, std::uint32_t color, float u, float v) { m_vertices[m_count++] = {x, y, color, u, v}; }

    void rect(GLuint name, std::uint32_t color)
    {
        bind(name);
        if (m_count + 4 > int(m_vertices.size()))
            flush();
        add(0, 0, color, 0, 0);
        add(k_width, 0, color, 1, 0);
        add(k_width, k_height, color, 1, 0.75f);
        add(0, k_height, color, 0, 0.75f);
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::vector<Vertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    GLuint m_pages[2] = {};
    GLuint m_background = 0;
    int m_count = 0;
    GLuint m_bound = 0;
};

// The artist as a renderer that does not know which pixels are opaque:
// the same picture, everything blended and the clear always done.
class ArtistWithoutShortcuts {
public:
    explicit ArtistWithoutShortcuts(ArtistSide& artist) : m_artist(artist) {}

    void frame(const std::vector<Sprite>& sprites, int frame)
    {
        m_artist.set_shortcuts(false);
        m_artist.frame(sprites, frame);
        m_artist.set_shortcuts(true);
    }

private:
    ArtistSide& m_artist;
};

// The three sides live for the whole run, each with its own window and
// context, so that their frames can take turns.
struct Sides {
    Pictures pictures = make_pictures();
    ArtistSide artist{pictures};
    SdlSide sdl{pictures};
    PlainSide plain{pictures};
    ArtistWithoutShortcuts unshortened{artist};
    std::map<int, std::vector<Sprite>> sprites;

    const std::vector<Sprite>& sprites_of(int count)
    {
        auto found = sprites.find(count);
        if (found == sprites.end())
            found = sprites.emplace(count, make_sprites(count)).first;
        return found->second;
    }
};

std::unique_ptr<Sides> s_sides;

// Wall-clock and processor seconds of one side's frames. On a shared
// machine the wall clock also counts the time spent waiting for a core; the
// processor time, the rasteriser thread's included, counts only the work.
struct Spent {
    double wall = 0;
    double processor = 0;

    template <class F>
    void add(F f)
    {
        timespec cpu0, cpu1;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        wall += bench::seconds_of(f);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        processor += double(cpu1.tv_sec - cpu0.tv_sec) + double(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
    }
};

// As bench::paired, with the processor-time ratio beside the wall-clock one.
template <class Project, class Reference>
void against(benchmark::State& state, Project& project_side, Reference& reference)
{
    const std::vector<Sprite>& sprites = s_sides->sprites_of(int(state.range(0)));
    // Both sides draw the same frame of the animation in each iteration.
    int frame = 0;
    // A few frames untimed, so that neither side meets cold caches or
    // lazily made driver state.
    for (int i = 0; i < 3; ++i) {
        project_side.frame(sprites, frame);
        reference.frame(sprites, frame);
    }
    Spent project, other;
    bool project_first = true;
    for (auto _ : state) {
        ++frame;
        auto draw_project = [&] { project_side.frame(sprites, frame); };
        auto draw_reference = [&] { reference.frame(sprites, frame); };
        if (project_first) {
            project.add(draw_project);
            other.add(draw_reference);
        } else {
            other.add(draw_reference);
            project.add(draw_project);
        }
        project_first = !project_first;
    }
    const double frames = double(state.iterations());
    state.counters["project/s"] = frames / project.wall;
    state.counters["reference/s"] = frames / other.wall;
    state.counters["ratio"] = other.wall / project.wall;
    state.counters["cpu_ratio"] = other.processor / project.processor;
}

void BM_DrawVsSdl2(benchmark::State& state)
{
    against(state, s_sides->artist, s_sides->sdl);
}

void BM_DrawVsPlainGL(benchmark::State& state)
{
    against(state, s_sides->artist, s_sides->plain);
}

// What the shortcuts gain, and where the artist stood without them.
void BM_DrawVsNoShortcuts(benchmark::State& state)
{
    against(state, s_sides->artist, s_sides->unshortened);
}

void BM_NoShortcutsVsSdl2(benchmark::State& state)
{
    against(state, s_sides->unshortened, s_sides->sdl);
}

BENCHMARK(BM_DrawVsSdl2)->Arg(1000)->Arg(3000)->Arg(5000)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVsPlainGL)->Arg(1000)->Arg(3000)->Arg(5000)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVsNoShortcuts)->Arg(1000)->Arg(3000)->Arg(5000)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoShortcutsVsSdl2)->Arg(1000)->Arg(3000)->Arg(5000)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vek

int main(int argc, char** argv)
{
    using namespace vek;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Video through the platform layer, SDL's one owner, as the game takes it.
    api::SdlUse video;
    if (!video.start(api::sdl_video)) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    s_sides.reset(new Sides);
    benchmark::RunSpecifiedBenchmarks();
    s_sides.reset();
    video.stop();
    benchmark::Shutdown();
    return 0;
}
