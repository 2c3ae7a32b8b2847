#!/usr/bin/env python3
"""Frame benchmark: the CPU a drawn frame costs at the title, the map,
location 1 and a mission at play, beside one full-window textured quad
(the floor) in the same run, and the pixels each screen fills over the
window's pixels.

    python3 bench/frames.py BUILD_DIR [RUNS]

BUILD_DIR is a Release build with the benchmarks (bin/bench_frames_game,
bin/bench_bare_window). Runs on $DISPLAY, a virtual X server without a
window manager (the game's window is then 1024x768, the layout's size),
with xdotool. The rasteriser is Mesa's llvmpipe on one thread unless the
environment says otherwise. Each run starts a new player in an empty
personal folder and plays as a player would: names the player, starts
the story, reads the first talk on the map, opens the Troll's pass and
digs in its snow heap. Prints per run and as median [min-max]: CPU per
frame in ms (all threads, and the game's own), its ratio to the floor,
pixels filled over the window's pixels and batches per frame."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

SCREENS = [
    # label, the screen the meter waits for, the player's actions before it
    ("new-player", "title", []),
    ("title", "title", [("key", "Return")]),
    ("map", "map", [("click", 512, 328, 2), ("click", 392, 439, 3), ("click", 899, 720, 4),
                    ("click", 350, 170, 1.5), ("click", 350, 170, 1.5), ("click", 350, 170, 1.5)]),
    ("location", "location", [("click", 240, 158, 3)]),
    ("mission", "mission", [("click", 340, 505, 4), ("click", 512, 170, 2)]),
]


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True).stdout.strip()


def find_window(timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = xdotool("search", "--onlyvisible", "--name", "Quorvale").split()
        if found:
            return found[-1]
        time.sleep(0.2)
    return None


def act(window, action):
    if action[0] == "key":
        # Keys go where the pointer is (no window manager gives focus).
        xdotool("mousemove", "--window", window, 512, 700)
        time.sleep(0.2)
        xdotool("key", action[1])
        time.sleep(1.5)
    else:
        _, x, y, pause = action
        xdotool("mousemove", "--window", window, x, y)
        time.sleep(0.3)
        xdotool("click", 1)
        time.sleep(pause)


def wait_line(path, label, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path):
            for line in open(path):
                fields = line.split()
                if fields and fields[0] == label:
                    return [float(f) for f in fields[1:]]
        time.sleep(0.2)
    return None


def play(game, env):
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        command = os.path.join(folder, "in")
        out = os.path.join(folder, "out")
        run_env = dict(env, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"), QUORVALE_LOG_DIR=folder,
                       FRAMEMETER_IN=command, FRAMEMETER_OUT=out)
        process = subprocess.Popen([game], env=run_env, cwd=os.path.dirname(game), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            window = find_window(60)
            if not window:
                return results
            for label, screen, actions in SCREENS:
                for action in actions:
                    act(window, action)
                with open(command + ".new", "w") as f:
                    f.write("%s %s\n" % (label, screen))
                os.rename(command + ".new", command)
                line = wait_line(out, label, 60)
                if line is None:
                    print("  %s: the screen never came" % label, flush=True)
                    break
                results[label] = line
        finally:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
    return results


def summary(values):
    if not values:
        return "none"
    return "%.2f [%.2f-%.2f]" % (statistics.median(values), min(values), max(values))


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    game = os.path.abspath(os.path.join(build, "bin", "bench_frames_game"))
    bare = os.path.abspath(os.path.join(build, "bin", "bench_bare_window"))
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
    env.setdefault("LP_NUM_THREADS", "1")
    floors = []
    rows = {label: [] for label, _, _ in SCREENS}
    for number in range(runs):
        floor = float(subprocess.run([bare, "--quad", "200"], env=env, capture_output=True, text=True,
                                     cwd=os.path.dirname(bare)).stdout.strip() or "nan")
        floors.append(floor)
        results = play(game, env)
        print("run %d: floor %.2f ms" % (number + 1, floor), flush=True)
        for label, _, _ in SCREENS:
            if label not in results:
                continue
            cpu, main_thread, filled, batches = results[label]
            rows[label].append((cpu, main_thread, cpu / floor, filled, batches))
            print("  %-10s cpu %.2f ms, game thread %.2f ms, %.2fx the floor, filled %.2f, %d batches" % (
                label, cpu, main_thread, cpu / floor, filled, batches), flush=True)
    print("floor (one full-window quad): %s ms" % summary(floors))
    for label, _, _ in SCREENS:
        values = rows[label]
        print("%-10s cpu %s ms | game thread %s ms | ratio %s | filled %s | batches %s" % (
            label, summary([v[0] for v in values]), summary([v[1] for v in values]),
            summary([v[2] for v in values]), summary([v[3] for v in values]), summary([v[4] for v in values])))


if __name__ == "__main__":
    main()
