// The draw benchmark: one scene (a few thousand textured, tinted, rotated
// quads from two atlas pages in about twenty texture runs, with full-screen
// layers under and over them) drawn in turn through the artist and the
// draw service, through SDL2's own 2-D renderer on its OpenGL back end with
// batching on, and through a plain batched OpenGL loop (client arrays, one
// draw call per texture run), which is the limit of the machine's OpenGL.
// Prints the frames per second of each and the ratios. It opens windows:
// run it under a display, e.g.
//   LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1600x1200x24" bench_draw [frames]
#include "gldraw/gldraw.h"
#include "gldraw/gltexture.h"

#include "Art/artist.h"
#include "Art/bitmap.h"
#include "window/winapi_sdl.h"

#include <GL/gl.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace vek {
namespace {

const int k_width = 1024;
const int k_height = 768;
const int k_page = 512;
const int k_cell = 32;
const int k_runs = 20;
const int k_per_run = 150;

// One quad of the scene.
struct Sprite {
    int page;
    float x, y, size, angle, spin;
    int cell;
    std::uint8_t rgba[4];
};

struct Scene {
    std::vector<Sprite> sprites;
    // An atlas page of 256 discs with soft edges, tinted per cell.
    std::vector<std::uint32_t> pages[2];
    std::vector<std::uint32_t> background;
};

std::uint32_t pack(int r, int g, int b, int a)
{
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

Scene make_scene()
{
    Scene scene;
    std::srand(7);
    for (int p = 0; p < 2; ++p) {
        scene.pages[p].resize(k_page * k_page);
        for (int y = 0; y < k_page; ++y)
            for (int x = 0; x < k_page; ++x) {
                const float dx = float(x % k_cell) - 15.5f, dy = float(y % k_cell) - 15.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const int a = d > 15 ? 0 : d > 13 ? int((15 - d) * 127) : 255;
                const int cell = (y / k_cell) * (k_page / k_cell) + x / k_cell;
                scene.pages[p][y * k_page + x] = pack((cell * 37 + p * 90) & 255, (cell * 11) & 255, 255 - cell, a);
            }
    }
    scene.background.resize(k_width * k_width);
    for (int y = 0; y < k_width; ++y)
        for (int x = 0; x < k_width; ++x)
            scene.background[y * k_width + x] = pack(x / 4, y / 4, 128, 255);
    for (int run = 0; run < k_runs; ++run)
        for (int i = 0; i < k_per_run; ++i) {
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
            scene.sprites.push_back(s);
        }
    return scene;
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

double frames_per_second(int frames, const std::function<void(int)>& frame)
{
    for (int i = 0; i < 10; ++i)
        frame(i);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame(i);
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return frames / seconds;
}

SharedPtr<GLTexture> upload(const std::vector<std::uint32_t>& pixels, int side)
{
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_RGBA8, {side, side});
    std::memcpy(bitmap.data(), pixels.data(), pixels.size() * 4);
    SharedPtr<GLTexture> texture(new GLTexture);
    texture->upload(bitmap);
    return texture;
}

double run_artist(const Scene& scene, int frames)
{
    APIWindow::Settings settings;
    settings.size = {k_width, k_height};
    settings.caption = "artist";
    SharedPtr<Window> window(new APIWindow(settings));
    window->init();
    SharedPtr<GLDraw> draw(new GLDraw(SkinPath("gldraw"), window));
    draw->init();
    Artist* artist = draw->artist_for_window(window);
    SharedPtr<GLTexture> pages[2] = {upload(scene.pages[0], k_page), upload(scene.pages[1], k_page)};
    SharedPtr<GLTexture> background = upload(scene.background, k_width);
    const double fps = frames_per_second(frames, [&](int frame) {
        if (!artist->begin_scene())
            return;
        artist->clear(Color(0, 0, 0, 1));
        artist->draw_texture(RectF(0, 0, k_width, k_height), background.get(), Color(1, 1, 1, 1), placement_stretch,
                             {0, 0}, {k_width, k_height});
        ArtVertex v[4];
        for (const Sprite& s : scene.sprites) {
            artist->set_texture(pages[s.page].get());
            artist->push_transform();
            artist->translate({s.x, s.y});
            artist->rotate(s.angle + s.spin * float(frame));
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
            artist->draw_quad(v);
            artist->pop_transform();
        }
        for (const auto& layer : k_layers)
            artist->fill_rect(RectF(0, 0, k_width, k_height),
                              Color(layer[0] / 255.f, layer[1] / 255.f, layer[2] / 255.f, layer[3] / 255.f));
        artist->end_scene();
    });
    pages[0] = pages[1] = background = SharedPtr<GLTexture>();
    draw->shutdown();
    draw = SharedPtr<GLDraw>();
    window->shutdown();
    return fps;
}

double run_sdl_renderer(const Scene& scene, int frames)
{
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Filtered as the other two draw.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("sdl", 0, 0, k_width, k_height, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
        return 0;
    }
    auto texture_of = [&](const std::vector<std::uint32_t>& pixels, int side) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side);
        SDL_UpdateTexture(t, nullptr, pixels.data(), side * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    };
    SDL_Texture* pages[2] = {texture_of(scene.pages[0], k_page), texture_of(scene.pages[1], k_page)};
    SDL_Texture* background = texture_of(scene.background, k_width);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const double fps = frames_per_second(frames, [&](int frame) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const SDL_Rect all{0, 0, k_width, k_height};
        SDL_RenderCopy(renderer, background, &all, nullptr);
        for (const Sprite& s : scene.sprites) {
            SDL_Texture* t = pages[s.page];
            const SDL_Rect source{s.cell % (k_page / k_cell) * k_cell, s.cell / (k_page / k_cell) * k_cell, k_cell,
                                  k_cell};
            const SDL_FRect target{s.x - s.size / 2, s.y - s.size / 2, s.size, s.size};
            SDL_SetTextureColorMod(t, s.rgba[0], s.rgba[1], s.rgba[2]);
            SDL_SetTextureAlphaMod(t, s.rgba[3]);
            SDL_RenderCopyExF(renderer, t, &source, &target, (s.angle + s.spin * float(frame)) * 57.29578f, nullptr,
                              SDL_FLIP_NONE);
        }
        for (const auto& layer : k_layers) {
            SDL_SetRenderDrawColor(renderer, layer[0], layer[1], layer[2], layer[3]);
            SDL_RenderFillRect(renderer, nullptr);
        }
        SDL_RenderPresent(renderer);
    });
    SDL_DestroyTexture(pages[0]);
    SDL_DestroyTexture(pages[1]);
    SDL_DestroyTexture(background);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return fps;
}

double run_plain_gl(const Scene& scene, int frames)
{
    SDL_Window* window = SDL_CreateWindow("gl", 0, 0, k_width, k_height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    struct Vertex {
        float x, y;
        std::uint32_t color;
        float u, v;
    };
    const int quads = 1000;
    std::vector<Vertex> vertices(quads * 4);
    std::vector<std::uint16_t> indices(quads * 6);
    for (int q = 0; q < quads; ++q) {
        const std::uint16_t b = std::uint16_t(q * 4);
        const std::uint16_t six[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2), std::uint16_t(b + 2),
                                      std::uint16_t(b + 3), b};
        std::memcpy(&indices[q * 6], six, sizeof(six));
    }
    auto texture_of = [](const std::vector<std::uint32_t>& pixels, int side) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return name;
    };
    const GLuint pages[2] = {texture_of(scene.pages[0], k_page), texture_of(scene.pages[1], k_page)};
    const GLuint background = texture_of(scene.background, k_width);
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
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);
    int count = 0;
    GLuint bound = 0;
    auto flush = [&] {
        if (count)
            glDrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, indices.data());
        count = 0;
    };
    auto bind = [&](GLuint name) {
        if (name == bound)
            return;
        flush();
        glBindTexture(GL_TEXTURE_2D, name);
        bound = name;
    };
    auto add = [&](float x, float y, std::uint32_t color, float u, float v) {
        vertices[count++] = {x, y, color, u, v};
    };
    auto rect = [&](GLuint name, std::uint32_t color) {
        bind(name);
        if (count + 4 > int(vertices.size()))
            flush();
        add(0, 0, color, 0, 0);
        add(k_width, 0, color, 1, 0);
        add(k_width, k_height, color, 1, 0.75f);
        add(0, k_height, color, 0, 0.75f);
    };
    const double fps = frames_per_second(frames, [&](int frame) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        rect(background, 0xFFFFFFFF);
        for (const Sprite& s : scene.sprites) {
            bind(pages[s.page]);
            if (count + 4 > int(vertices.size()))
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
        SDL_GL_SwapWindow(window);
    });
    const GLuint names[3] = {pages[0], pages[1], background};
    glDeleteTextures(3, names);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return fps;
}

} // namespace
} // namespace vek

int main(int argc, char** argv)
{
    using namespace vek;
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const Scene scene = make_scene();
    std::printf("scene: %d quads in %d texture runs, 3 full-screen layers, %d frames each\n",
                int(scene.sprites.size()), k_runs, frames);
    const double artist = run_artist(scene, frames);
    const double sdl = run_sdl_renderer(scene, frames);
    const double plain = run_plain_gl(scene, frames);
    std::printf("artist and gldraw:   %8.1f frames/s\n", artist);
    std::printf("SDL2 renderer (GL):  %8.1f frames/s\n", sdl);
    std::printf("plain OpenGL loop:   %8.1f frames/s\n", plain);
    std::printf("artist / SDL2:       %8.2f (goal at least 1.2)\n", sdl > 0 ? artist / sdl : 0.0);
    std::printf("artist / plain loop: %8.2f (goal at least 0.9)\n", plain > 0 ? artist / plain : 0.0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
