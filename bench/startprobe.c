/* Preloaded into a program started by bench/startup.py: stamps (monotonic
 * clock) the first frame it presents, the end of the game's logo sequence
 * (its log dropping the last logo picture), a loading screen (its log
 * loading the screen's picture) and the first frame of the title with the
 * new player's dialog (pixels read back before the present), each with the
 * process's peak memory so far, and the frames presented from the end of
 * the logos to the title. Lines go to $STARTPROBE_OUT; with
 * $STARTPROBE_EXIT set the process ends at the title. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*swap_fn)(void*);
typedef void (*size_fn)(void*, int*, int*);
typedef void* (*proc_fn)(const char*);
typedef void (*read_fn)(int, int, int, int, unsigned, unsigned, void*);
typedef ssize_t (*write_fn)(int, const void*, size_t);

static int s_frames;
static int s_title;
static int s_loading;
static int s_logo_frames;

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static long peak_kib(void)
{
    char line[256];
    long kib = -1;
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            kib = strtol(line + 6, NULL, 10);
    fclose(status);
    return kib;
}

static void note(const char* what, double at)
{
    const char* path = getenv("STARTPROBE_OUT");
    FILE* out = path ? fopen(path, "a") : NULL;
    if (!out)
        return;
    fprintf(out, "%s %.6f %ld\n", what, at, peak_kib());
    fclose(out);
}

/* A pixel of the 1024x768 layout, top-left origin, from the back buffer. */
static void pixel(void* window, int x, int y, unsigned char rgba[4])
{
    static read_fn read_pixels;
    static size_fn drawable;
    int w = 1024, h = 768;
    if (!read_pixels) {
        proc_fn proc = (proc_fn)dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress");
        read_pixels = proc ? (read_fn)proc("glReadPixels") : NULL;
        drawable = (size_fn)dlsym(RTLD_DEFAULT, "SDL_GL_GetDrawableSize");
    }
    memset(rgba, 0, 4);
    if (!read_pixels)
        return;
    if (drawable)
        drawable(window, &w, &h);
    const int px = x * w / 1024, py = h - 1 - y * h / 768;
    read_pixels(px, py, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, rgba);
}

/* The name field of the dialog (light, neutral) under the gold banner. */
static int title_shown(void* window)
{
    unsigned char field[4], banner[4];
    pixel(window, 603, 377, field);
    pixel(window, 360, 100, banner);
    return field[0] > 100 && field[0] >= field[2] && abs(field[0] - field[1]) < 16 && banner[0] > banner[1] &&
           banner[1] > banner[2] && banner[0] - banner[2] > 50;
}

void SDL_GL_SwapWindow(void* window)
{
    static swap_fn real;
    if (!real)
        real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    const double at = now();
    if (s_frames++ == 0)
        note("first", at);
    if (!s_title && title_shown(window)) {
        s_title = 1;
        note("title", at);
        const char* path = getenv("STARTPROBE_OUT");
        FILE* out = path ? fopen(path, "a") : NULL;
        if (out) {
            fprintf(out, "frames_after_logos %d\n", s_frames - s_logo_frames);
            fclose(out);
        }
        if (getenv("STARTPROBE_EXIT"))
            _exit(0);
    }
    real(window);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static write_fn real;
    if (!real)
        real = (write_fn)dlsym(RTLD_NEXT, "write");
    if (!s_title && size > 0 && memmem(data, size, "iface/", 6)) {
        /* Only a drop names it with its "data/" folder. */
        if (memmem(data, size, "\"data/iface/logo/", 17)) {
            s_logo_frames = s_frames;
            note("logo_end", now());
        }
        else if (!s_loading && memmem(data, size, "\"iface/load/", 12)) {
            s_loading = 1;
            note("loading", now());
        }
    }
    return real(fd, data, size);
}
