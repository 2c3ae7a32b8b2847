// The floors of the start-up and frame benchmarks (bench/startup.py,
// bench/frames.py): a bare SDL2 program that opens a 1024x768 GL window and
// presents one cleared frame and ends; or, given "--quad FRAMES", presents
// FRAMES frames of one full-window opaque textured quad (a 1024x768 picture
// in a 1024x1024 texture, drawn without blending) and prints the process's
// CPU per frame in milliseconds.
#include <SDL.h>
#include <SDL_opengl.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void draw_quad(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(1, 0.75f);
    glVertex2f(1, -1);
    glTexCoord2f(0, 0.75f);
    glVertex2f(-1, -1);
    glEnd();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 2 && std::strcmp(argv[1], "--quad") == 0 ? std::atoi(argv[2]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
        return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return 1;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (frames > 0) {
        // A picture with some change in it, so that nothing is uniform.
        std::vector<unsigned char> pixels(1024 * 1024 * 3);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                unsigned char* p = &pixels[(y * 1024 + x) * 3];
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(y);
                p[2] = static_cast<unsigned char>(x ^ y);
            }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1024, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        // Warm up, then measure.
        for (int i = 0; i < 5; ++i) {
            draw_quad(texture);
            SDL_GL_SwapWindow(window);
        }
        glFinish();
        const double begun = cpu_seconds();
        for (int i = 0; i < frames; ++i) {
            SDL_PumpEvents();
            draw_quad(texture);
            SDL_GL_SwapWindow(window);
        }
        glFinish();
        std::printf("%.3f\n", 1000 * (cpu_seconds() - begun) / frames);
        glDeleteTextures(1, &texture);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
