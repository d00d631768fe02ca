#!/usr/bin/env python3
"""Start-up benchmark: Scribolt beside a minimal GTK 3 + WebKitGTK 4.1 program.

Both programs show the same page files (the build's page-dist folder) in an 800 x 600 window
under an Xvfb of their own. paint-watch starts each program and times it from just before exec
until its window first shows the finished page (the frame the window settles on, captured once
per program before the timed runs), then waits until the program is idle and reads its memory.
The runs alternate between the two programs, and the order within each pair flips every round,
so that a drift of the machine's load falls on both alike.

Memory is the resident set size (RSS, from /proc/PID/smaps_rollup) of the program's own process,
the one that runs the window. Its proportional share (PSS) is printed too, but on a machine where
other programs map the same libraries (other web views, test runs) PSS moves with them, while
RSS does not. The web view's helper processes (web content, network) run the same engine code
for the same page in both programs; they are reported apart, as PSS summed over the process
tree.

    bench/startup/startup_bench.py --build build [--runs 10] [--idle-ms 2000] [--program PATH]

--program times another Scribolt executable (an older build, say) against the same yardstick.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    if not display:
        xvfb.kill()
        sys.exit("startup_bench: Xvfb did not start")
    return xvfb, ":" + display


def parse(line):
    return {key: float(value) for key, value in (item.split("=") for item in line.split())}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=10, help="timed runs of each program")
    parser.add_argument("--idle-ms", type=int, default=2000,
                        help="how long after the paint the memory is read")
    parser.add_argument("--program", help="the Scribolt executable (default: BUILD/src/scribolt)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    watch = os.path.join(build, "bench", "paint-watch")
    programs = {
        "scribolt": [os.path.abspath(args.program) if args.program
                     else os.path.join(build, "src", "scribolt")],
        "minimal": [os.path.join(build, "bench", "minimal-webview"),
                    os.path.join(build, "page-dist")],
    }
    for path in [watch] + [command[0] for command in programs.values()]:
        if not os.access(path, os.X_OK):
            sys.exit(f"startup_bench: {path} is missing; build the project first")

    work = tempfile.mkdtemp(prefix="scribolt-startup-bench-")
    xvfb, display = start_xvfb()
    try:
        base_env = {key: value for key, value in os.environ.items()
                    if key not in ("DBUS_SESSION_BUS_ADDRESS", "GTK_USE_PORTAL",
                                   "WEBKIT_INSPECTOR_SERVER")}
        base_env.update(DISPLAY=display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
        envs = {}
        for name in programs:
            # Each program keeps its own web view data between runs, as on a user's machine.
            home = os.path.join(work, name)
            env = dict(base_env, XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"))
            for folder in ("cache", "data", "config"):
                os.makedirs(os.path.join(home, folder), exist_ok=True)
            envs[name] = env

        references = {}
        for name, command in programs.items():
            # The settled frame of a first run is the finished page; that run also makes the
            # program's data folders, so that the timed runs all start alike.
            frame = os.path.join(work, name + ".ppm")
            subprocess.run([watch, "--capture", frame, "--", *command], env=envs[name],
                           check=True, stdout=subprocess.DEVNULL)
            references[name] = frame
        # The programs' frames are alike but for the engine's run-to-run antialiasing; each
        # program is timed to its own.

        results = {name: [] for name in programs}
        names = list(programs)
        for run in range(args.runs):
            for name in (names if run % 2 == 0 else names[::-1]):
                out = subprocess.run([watch, "--reference", references[name], "--idle",
                                      str(args.idle_ms), "--", *programs[name]], env=envs[name],
                                     check=True, capture_output=True, text=True).stdout
                results[name].append(parse(out.strip().splitlines()[-1]))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    def median(name, key):
        return statistics.median(r[key] for r in results[name])

    print(f"{args.runs} alternating runs of each program; medians (min-max)")
    print(f"{'':34}{'scribolt':>18}{'minimal':>18}{'ratio':>8}")
    rows = [("exec to painted page, ms", "painted_ms", 1),
            ("exec to window mapped, ms", "mapped_ms", 1),
            ("idle RSS, own process, MiB", "rss_kib", 1024),
            ("idle PSS, own process, MiB", "pss_kib", 1024),
            ("idle PSS, process tree, MiB", "tree_pss_kib", 1024),
            ("mapped shared libraries", "libraries", 1)]
    for label, key, scale in rows:
        cells = []
        for name in names:
            values = [r[key] / scale for r in results[name]]
            cells.append(f"{statistics.median(values):.1f} ({min(values):.0f}-{max(values):.0f})")
        ratio = median("scribolt", key) / median("minimal", key)
        print(f"{label:34}{cells[0]:>18}{cells[1]:>18}{ratio:>8.3f}")
    engine = any(r["engine_mapped"] for r in results["scribolt"])
    print("recognition engine mapped at idle:", "yes" if engine else "no")
    print(f"start-up ratio {median('scribolt', 'painted_ms') / median('minimal', 'painted_ms'):.3f}, "
          f"idle memory (RSS) ratio "
          f"{median('scribolt', 'rss_kib') / median('minimal', 'rss_kib'):.3f}")


if __name__ == "__main__":
    main()
