#!/usr/bin/env python3
"""Runs every benchmark beside its floor, in interleaved rounds, and prints one row per job.

run.py BIN CORPUS OUT [--rounds N] [--only WORD...]
  BIN     the Release build's bin/ folder
  CORPUS  the folder bench/corpus.py made
  OUT     the file the table is written to (as printed)
Needs an X display in DISPLAY for the start-up rows (scripts/bench starts Xvfb).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = []


def median(values):
    return statistics.median(values) if values else float("nan")


def run_elapsed(command, **kw):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, **kw)
    return (time.perf_counter() - start) * 1000


def run_measured(command):
    """Wall time in ms and peak resident set in KiB of one run of command."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    child.returncode = 0
    return (time.perf_counter() - start) * 1000, usage.ru_maxrss


def parse(text):
    return {k: float(v) for k, v in re.findall(r"(\w+)=(-?[\d.]+)", text)}


class Sandbox:
    """An empty working folder, home and runtime folder for each start of the program."""

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="vplinq-bench-")
        for sub in ("cwd", "home", "config", "runtime"):
            os.makedirs(os.path.join(self.root, sub), mode=0o700)
        self.env = dict(os.environ, HOME=os.path.join(self.root, "home"),
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"))
        self.env.pop("QT_QPA_PLATFORM", None)
        self.cwd = os.path.join(self.root, "cwd")
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)


def probe(bin_dir, command, idle=False):
    with Sandbox() as box:
        args = [os.path.join(bin_dir, "launch_probe")] + (["--idle"] if idle else []) + ["--"]
        out = subprocess.run(args + command, capture_output=True, text=True, cwd=box.cwd,
                             env=box.env, check=False)
        values = parse(out.stdout)
        if "map_ms" not in values:
            raise RuntimeError("launch_probe failed: " + out.stderr.strip())
        return values


def row(job, figure, floor, ratio, target, ok):
    ROWS.append((job, figure, floor, ratio, target, "yes" if ok else "NO"))
    print("  %s: %s | floor %s | %s | target %s | %s" % (job, figure, floor, ratio, target,
                                                          "met" if ok else "NOT MET"), flush=True)


def bench_mpeginfo(b, corpus, rounds):
    with open(os.path.join(corpus, "files.txt")) as f:
        files = f.read().split()
    # Folder by folder, as a shell glob hands them over.
    files.sort()
    for count in (1000, 10000):
        part = files[:count] if count < len(files) else files
        floor, text, json = [], [], []
        # A run takes some 70 ms, so one busy moment moves a median of a few rounds by 0.1×;
        # many cheap rounds keep the ratio steady.
        for _ in range(max(rounds, 31)):
            floor.append(run_elapsed([os.path.join(b, "floor_scan_files")] + part))
            text.append(run_elapsed([os.path.join(b, "vplinq-mpeginfo")] + part))
            json.append(run_elapsed([os.path.join(b, "vplinq-mpeginfo"), "--json"] + part))
        fl = median(floor)
        # The target is for 10,000 files; 1,000 shows how much the fixed start costs.
        target = count == 10000
        for name, values in (("", text), (" --json", json)):
            r = median(values) / fl
            row("vplinq-mpeginfo%s, %s files" % (name, format(count, ",")),
                "%.0f ms" % median(values), "%.0f ms" % fl, "%.2f×" % r,
                "≤ 1.2×" if target else "report", r <= 1.2 or not target)


def bench_duplicates(b, corpus, rounds):
    tool = os.path.join(b, "vplinq-playlist")
    for count in (100000, 1000000):
        playlist = os.path.join(corpus, "list-%d.m3u" % count)
        n = rounds if count < 1000000 else max(1, min(rounds, 3))
        runs = {"read": [], "substring": [], "whole": []}
        commands = {
            "read": [tool, "read", playlist],
            "substring": [tool, "select", "--duplicates", playlist],
            "whole": [tool, "select", "--duplicates", "--whole-songname", "--whole-filename",
                      playlist],
        }
        for _ in range(n):
            for name, command in commands.items():
                runs[name].append(run_measured(command))
        read_ms = median([r[0] for r in runs["read"]])
        read_kib = median([r[1] for r in runs["read"]])
        for name in ("substring", "whole"):
            ms = median([r[0] for r in runs[name]])
            kib = median([r[1] for r in runs[name]])
            if name == "substring":
                limit = 1024 if count == 1000000 else 150
                target = "≤ 2×, peak ≤ %d MB" % limit
                ok = ms / read_ms <= 2 and kib / 1024 <= limit
            else:
                target = "≤ 1.5×, peak ≤ 2× the read's"
                ok = ms / read_ms <= 1.5 and kib <= 2 * read_kib
            row("vplinq-playlist select --duplicates (%s), %s entries" % (
                name if name == "substring" else "whole names", format(count, ",")),
                "%.0f ms, peak %.0f MB" % (ms, kib / 1024),
                "read %.0f ms, peak %.0f MB" % (read_ms, read_kib / 1024),
                "%.2f×" % (ms / read_ms), target, ok)


def loaded_libraries(command):
    """The shared libraries the dynamic loader initialises for one run of command."""
    env = dict(os.environ, LD_DEBUG="files")
    out = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                         env=env, check=False).stderr
    return sorted(set(re.findall(r"calling init: (\S+)", out)))


def bench_tool_libraries(b, corpus):
    playlist = os.path.join(corpus, "list-10000.m3u")
    libs = loaded_libraries([os.path.join(b, "vplinq-playlist"), "read", playlist])
    floor = loaded_libraries([os.path.join(b, "vplinq-mpeginfo"),
                              os.path.join(corpus, "mp3", "d00", "song00000.mp3")])
    extra = [os.path.basename(l) for l in libs if l not in floor]
    row("vplinq-playlist start: libraries loaded", "%d" % len(libs) +
        (" (beyond the analyser's: %s)" % ", ".join(extra) if extra else ""),
        "%d (vplinq-mpeginfo)" % len(floor), "—", "QtCore and the analyser only", not extra)


def bench_decode(b, corpus, rounds):
    """Decoding ten minutes of MP3 into a raw PCM file, beside mpg123 -s into a file."""
    song = os.path.join(corpus, "ten-minutes.mp3")
    if not os.path.exists(song):
        with tempfile.TemporaryDirectory() as work:
            wav = os.path.join(work, "noise.wav")
            subprocess.run(["sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav,
                            "synth", "600", "pinknoise", "gain", "-6"], check=True)
            subprocess.run(["lame", "--quiet", "-V2", wav, song + ".part"], check=True)
            os.rename(song + ".part", song)
    out = subprocess.run([os.path.join(b, "bench_decoder_speed"), song, str(max(rounds, 9))],
                         capture_output=True, text=True, check=False).stdout
    m = re.search(r"libmpegdll: +fastest ([\d.]+) s, median ([\d.]+) s", out)
    g = re.search(r"mpg123 -s > file: +fastest ([\d.]+) s, median ([\d.]+) s", out)
    if not (m and g):
        raise RuntimeError("bench_decoder_speed: " + out)
    lib, ref = float(m.group(2)) * 1000, float(g.group(2)) * 1000
    row("decoding 10 minutes of MP3 into a PCM file (speed against mpg123 -s)",
        "%.0f ms" % lib, "mpg123 -s %.0f ms" % ref, "%.2f×" % (ref / lib), "≥ 1.0×",
        ref / lib >= 1.0)


def bench_start(b, rounds):
    floor, prog = [], []
    for _ in range(rounds):
        floor.append(probe(b, [os.path.join(b, "floor_bare_window")], idle=True))
        prog.append(probe(b, [os.path.join(b, "vplinq")], idle=True))
    fm, pm = median([v["map_ms"] for v in floor]), median([v["map_ms"] for v in prog])
    fr, pr = median([v["rss_kib"] for v in floor]), median([v["rss_kib"] for v in prog])
    row("empty start until the window is mapped", "%.0f ms" % pm, "%.0f ms" % fm,
        "%.2f×" % (pm / fm), "≤ 1.3×", pm / fm <= 1.3)
    # Until idle: the first activation after the map (the decoder library, the desktop's
    # player interface, the rest) counts as well.
    fi, pi = median([v["idle_ms"] for v in floor]), median([v["idle_ms"] for v in prog])
    row("empty start until idle", "%.0f ms" % pi, "%.0f ms" % fi, "%.2f×" % (pi / fi), "≤ 2×",
        pi / fi <= 2)
    row("empty start, resident 2 s after the map", "%.1f MiB" % (pr / 1024), "%.1f MiB" % (fr / 1024),
        "%.2f×" % (pr / fr), "≤ 1.2×", pr / fr <= 1.2)


def bench_playlist_start(b, corpus, rounds, sizes):
    for count in sizes:
        playlist = os.path.join(corpus, "list-%d.m3u" % count)
        n = rounds if count < 1000000 else max(1, min(rounds, 3))
        window, loop, prog = [], [], []
        for _ in range(n):
            window.append(probe(b, [os.path.join(b, "floor_bare_window")])["map_ms"])
            loop.append(run_elapsed([os.path.join(b, "floor_stat_playlist"), playlist]))
            prog.append(probe(b, [os.path.join(b, "vplinq"), playlist], idle=True))
        fl = median(window) + median(loop)
        t = median([v["idle_ms"] for v in prog])
        hwm = median([v["hwm_kib"] for v in prog]) / 1024
        limit = {10000: 50, 1000000: 300}.get(count)
        most = 4 if count == 100000 else 3
        ok = t / fl <= most and (limit is None or hwm <= limit)
        row("start with a %s-entry extended M3U until idle" % format(count, ","),
            "%.0f ms, peak %.0f MiB" % (t, hwm), "%.0f ms" % fl, "%.2f×" % (t / fl),
            "≤ %d×" % most + (", ≤ %d MiB" % limit if limit else ""), ok)


def bench_load_gap(b, corpus, sizes):
    for count in sizes:
        playlist = os.path.join(corpus, "list-%d.m3u" % count)
        with Sandbox() as box:
            env = dict(box.env, QT_QPA_PLATFORM="offscreen")
            out = subprocess.run([os.path.join(b, "bench_load_gap"), playlist, str(count)],
                                 capture_output=True, text=True, cwd=box.cwd, env=env)
        v = parse(out.stdout)
        gap = v.get("longest_gap_ms", float("nan"))
        row("longest stretch without events, %s-entry load" % format(count, ","),
            "%.0f ms (first rows at %.0f ms, complete at %.0f ms)" % (
                gap, v.get("first_rows_ms", -1), v.get("complete_ms", -1)),
            "—", "—", "≤ 100 ms", gap <= 100)


def bench_tags(b, corpus, rounds):
    """Naming songs from their ID3v2 tags against naming the same files from their ID3v1 tags:
    the files carry both, the setting "[Linux] id3v2" picks (2: ID3v2, 0: ID3v1)."""
    playlist = os.path.join(corpus, "tagged-10000.m3u")
    tool = os.path.join(b, "vplinq-playlist")
    v1, v2 = [], []
    for _ in range(max(rounds, 15)):
        v1.append(run_elapsed([tool, "read", "--tags", "--id3v2", "0", playlist]))
        v2.append(run_elapsed([tool, "read", "--tags", "--id3v2", "2", playlist]))
    r = median(v2) / median(v1)
    row("vplinq-playlist read --tags, 10,000 files named by their ID3v2 tags (a 50 KB picture each)",
        "%.0f ms" % median(v2), "%.0f ms (by their ID3v1 tags)" % median(v1), "%.2f×" % r,
        "≤ 1.5×", r <= 1.5)

    def start(value):
        with Sandbox() as box:
            with open(os.path.join(box.cwd, "VPlinq.ini"), "w", newline="\r\n") as f:
                f.write("[Linux]\nid3v2=%d\n" % value)
            args = [os.path.join(b, "launch_probe"), "--idle", "--", os.path.join(b, "vplinq"),
                    playlist]
            out = subprocess.run(args, capture_output=True, text=True, cwd=box.cwd, env=box.env,
                                 check=False)
            values = parse(out.stdout)
            if "idle_ms" not in values:
                raise RuntimeError("launch_probe failed: " + out.stderr.strip())
            return values["idle_ms"]

    w1, w2 = [], []
    for _ in range(rounds):
        w1.append(start(0))
        w2.append(start(2))
    r = median(w2) / median(w1)
    row("start with a 10,000-entry extended M3U over those files until idle, named by ID3v2",
        "%.0f ms" % median(w2), "%.0f ms (by ID3v1)" % median(w1), "%.2f×" % r, "≤ 1.5×",
        r <= 1.5)


def bench_songlists(b, rounds, sizes):
    for count in sizes:
        checks, appends, sorts, growth = [], [], [], []
        n = rounds if count < 1000000 else 1
        for _ in range(n):
            with Sandbox() as box:
                env = dict(box.env, QT_QPA_PLATFORM="offscreen")
                out = subprocess.run([os.path.join(b, "bench_songlists"), str(count),
                                      str(min(count, 100000)), "window"],
                                     capture_output=True, text=True, cwd=box.cwd, env=env).stdout
            m = re.search(r"file checks alone: ([\d.]+) s", out)
            w = re.search(r"shown window: \d+ entries appended in ([\d.]+) s, sorted by song name "
                          r"in ([\d.]+) s, \+([\d.]+) MB", out)
            if not (m and w):
                raise RuntimeError("bench_songlists: " + out)
            checks.append(float(m.group(1)))
            appends.append(float(w.group(1)))
            sorts.append(float(w.group(2)))
            growth.append(float(w.group(3)))
        c, a, s = median(checks), median(appends), median(sorts)
        label = "bench_songlists %s entries, shown window" % format(count, ",")
        target = count == 100000
        row(label + ": append", "%.2f s (+%.1f MB)" % (a, median(growth)), "%.2f s" % c,
            "%.2f×" % (a / c), "≤ 1.5×" if target else "report", a / c <= 1.5 or not target)
        row(label + ": sort by song name", "%.3f s" % s, "—", "—",
            "≤ 0.1 s" if target else "report", s <= 0.1 or not target)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bin")
    p.add_argument("corpus")
    p.add_argument("out")
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--only", nargs="*", default=[])
    a = p.parse_args()
    a.bin = os.path.abspath(a.bin)
    a.corpus = os.path.abspath(a.corpus)
    jobs = {
        "mpeginfo": lambda: bench_mpeginfo(a.bin, a.corpus, a.rounds),
        "duplicates": lambda: bench_duplicates(a.bin, a.corpus, a.rounds),
        "tools": lambda: bench_tool_libraries(a.bin, a.corpus),
        "decode": lambda: bench_decode(a.bin, a.corpus, a.rounds),
        "start": lambda: bench_start(a.bin, a.rounds),
        "playlist": lambda: bench_playlist_start(a.bin, a.corpus, a.rounds, (10000, 100000, 1000000)),
        "gap": lambda: bench_load_gap(a.bin, a.corpus, (100000, 1000000)),
        "songlists": lambda: bench_songlists(a.bin, a.rounds, (100000, 1000000)),
        "tags": lambda: bench_tags(a.bin, a.corpus, a.rounds),
    }
    for name, job in jobs.items():
        if not a.only or name in a.only:
            print("%s:" % name, flush=True)
            job()
    with open(a.out, "w", encoding="utf-8") as f:
        f.write("| job | figure | floor (same run) | ratio | target | met |\n")
        f.write("|---|---|---|---|---|---|\n")
        for r in ROWS:
            f.write("| " + " | ".join(r) + " |\n")
    print("\nwritten to %s" % a.out)
    with open(a.out, encoding="utf-8") as f:
        print(f.read(), end="")
    return 0 if all(r[5] == "yes" for r in ROWS) else 1


if __name__ == "__main__":
    sys.exit(main())
