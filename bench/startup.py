#!/usr/bin/env python3
"""Start-up benchmark: the game from exec to its first frame and to the
title with the new player's dialog (and from the end of the logo sequence
to that title), beside a bare SDL2 GL program's first frame, in one run.

    python3 bench/startup.py BUILD_DIR [STARTS]

Runs on $DISPLAY (start Xvfb, and a window manager if wanted, first). Each
start gets an empty personal folder and a log folder (the probe reads the
log). Prints, per start and as median [min-max], seconds and peak memory
(VmHWM) up to the frame measured, and whether a loading screen came."""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def start(program, probe, wants_title):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "probe.txt")
        env = dict(os.environ, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"),
                   QUORVALE_LOG_DIR=folder, LD_PRELOAD=probe, STARTPROBE_OUT=out)
        if wants_title:
            env["STARTPROBE_EXIT"] = "1"
        begun = time.monotonic()
        try:
            subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60, cwd=os.path.dirname(program))
        except subprocess.TimeoutExpired:
            pass
        marks = {}
        if os.path.exists(out):
            for line in open(out):
                if line.startswith("frames_after_logos"):
                    marks["frames"] = int(line.split()[1])
                    continue
                what, at, peak = line.split()
                marks.setdefault(what, []).append((float(at) - begun, int(peak)))
        return marks


def summary(name, values, unit):
    if not values:
        return "%s: none" % name
    return "%s: median %.3f%s [%.3f-%.3f]" % (name, statistics.median(values), unit, min(values), max(values))


def main():
    build = sys.argv[1]
    starts = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    probe = os.path.abspath(os.path.join(build, "bench", "libbench_startprobe.so"))
    game = os.path.abspath(os.path.join(build, "bin", "quorvale"))
    bare = os.path.abspath(os.path.join(build, "bin", "bench_bare_window"))
    rows = []
    for number in range(starts):
        b = start(bare, probe, False)
        g = start(game, probe, True)
        row = {
            "bare_first": b["first"][0][0],
            "bare_peak": b["first"][0][1] / 1024.0,
            "first": g["first"][0][0],
            "title": g["title"][0][0] if "title" in g else None,
            "from_logo": g["title"][0][0] - g["logo_end"][-1][0] if "title" in g and "logo_end" in g else None,
            "peak": g["title"][0][1] / 1024.0 if "title" in g else None,
            "loading": "loading" in g,
            "frames": g.get("frames"),
        }
        rows.append(row)
        print("start %2d: bare first %.3f s %.0f MiB | game first %.3f s, title %s s, logo end to title %s s, "
              "%s MiB, loading screen %s, %s frames after the logos" % (
                  number + 1, row["bare_first"], row["bare_peak"], row["first"],
                  "%.3f" % row["title"] if row["title"] is not None else "never",
                  "%.3f" % row["from_logo"] if row["from_logo"] is not None else "-",
                  "%.0f" % row["peak"] if row["peak"] is not None else "-", "yes" if row["loading"] else "no", row["frames"]),
              flush=True)

    def column(key):
        return [row[key] for row in rows if row[key] is not None]
    print(summary("bare first frame", column("bare_first"), " s"))
    print(summary("game first frame", column("first"), " s"))
    print(summary("game title", column("title"), " s"))
    print(summary("logo end to title", column("from_logo"), " s"))
    print(summary("frames after the logos", column("frames"), ""))
    print(summary("bare peak", column("bare_peak"), " MiB"))
    print(summary("game peak at title", column("peak"), " MiB"))
    print("loading screen in %d of %d starts" % (sum(1 for row in rows if row["loading"]), len(rows)))


if __name__ == "__main__":
    main()
