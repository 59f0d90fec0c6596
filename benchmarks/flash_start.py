"""Times how fast Quorvel starts movies, as a person sees it, in the local internet of the
end-to-end tests, and weighs its processes.

    flash_start.py --program PATH --watch PATH [--launches N] [--movies N] [--unconfined]

Launches alternate between mpv and the program as shipped, once with every answer of the
local internet at once and once with each answer 0.2 s late, as from a far server; with
--unconfined also the program with WebKit's sandbox switched off. Each figure is a median, one
for each way, of the launches after the account's first (fresh caches), which is shown apart. Needs root for the network and mount namespaces; benchmarks/flash-start.sh
builds and starts it."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
sys.path.insert(0, here)

import local_internet  # noqa: E402
import session_pss  # noqa: E402
import stress_swf  # noqa: E402
import world  # noqa: E402
from build_constants import ONLINE_PROBE, VERSION_MARKER  # noqa: E402
from desktop import Desktop  # noqa: E402
from fixture_server import FixtureServer, html_page  # noqa: E402
from processes import family, process_name  # noqa: E402

VERSION_PAGE = "http://version.quorvel.test/quorvel.html"
# A point of the player area below the address bar, off the sample movies' play symbol.
SAMPLE = (200, 300)
STRESS_CODE = "XU3RyZXNzMTIz"
STRESS_PAGE = f"http://{world.YOUKU_PAGE_HOST}/v_show/id_{STRESS_CODE}.html"
EDIT_BOX = (300, 22)


class Watch:
    """screen_watch, answering one command a line."""

    def __init__(self, path, env):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, text=True)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().split()

    def window(self, pid, timeout=60):
        answer = self.ask(f"window {pid} {timeout}")
        return (int(answer[1]), float(answer[2])) if answer[0] == "window" else (None, None)

    def colour(self, rgb, timeout=60):
        answer = self.ask(f"colour {SAMPLE[0]} {SAMPLE[1]} {rgb:06x} {timeout}")
        return float(answer[1]) if answer[0] == "colour" else None

    def frames(self, seconds):
        x, y = stress_swf.INDICATOR_SAMPLE
        return int(self.ask(f"frames {x} {y} {seconds}")[1])

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def load_average():
    with open("/proc/loadavg") as loadavg:
        return loadavg.read().split()[0]


def pss_mib(pid):
    """The program's processes, weighed as on a quiet machine (see session_pss)."""
    return session_pss.pss_mib(family(pid), family(os.getpid()))


def print_breakdown(pid):
    """Each process of the program and its heaviest mappings, in MiB."""
    for member, by_name in session_pss.weigh(family(pid), family(os.getpid())).items():
        if sum(by_name.values()) >= 1024:
            heaviest = sorted(by_name.items(), key=lambda item: -item[1])[:6]
            print(f"    {process_name(member)} {sum(by_name.values()) / 1024:.1f}: "
                  + ", ".join(f"{name} {kib / 1024:.1f}" for name, kib in heaviest), flush=True)


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def sites():
    table = world.sites(ONLINE_PROBE, VERSION_PAGE, VERSION_MARKER)
    table[world.YOUKU_PAGE_HOST].pages[f"/v_show/id_{STRESS_CODE}.html"] = html_page(
        world.VIDEOS["youku"].body.replace("XMTYzNjQ4MDUy", STRESS_CODE))
    table[world.YOUKU_PLAYER_HOST].pages[f"/player.php/sid/{STRESS_CODE}/v.swf"] = (
        "application/x-shockwave-flash", stress_swf.movie())
    return table


def enter(desktop, window, address):
    """Types `address` into the edit box; returns the monotonic time Return was pressed."""
    desktop.activate(window)
    desktop.click(window, *EDIT_BOX)
    desktop.key("ctrl+a", "BackSpace")
    desktop.type_text(address)
    pressed = time.monotonic()
    desktop.key("Return")
    return pressed


def seconds(value):
    return "never" if value is None else f"{value:.3f} s"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def row(name, values, unit, goals=()):
    """One figure for each way the program runs, each beside its own goal: `goals` holds a
    (text, test) pair for each way that has one."""
    print(f"  {name}", flush=True)
    for index, (way, value) in enumerate(zip(WAYS, values)):
        text, test = goals[index] if index < len(goals) else ("", None)
        shown = "n/a" if value is None else f"{value:.2f} {unit}"
        verdict = "" if test is None else ("met" if value is not None and test(value)
                                           else "NOT met")
        goal = f"goal {text}" if text else ""
        print(f"    {way:<14}{shown:>12}   {goal:<28} {verdict}", flush=True)


class Way:
    def __init__(self, answer_delay, env=None):
        self.answer_delay = answer_delay
        self.env = env or {}


# The program as shipped, near and far; with --unconfined also without WebKit's sandbox.
WAYS = {
    "no delay": Way(0),
    "0.2 s late": Way(0.2),
}
UNCONFINED = Way(0, {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"})


class Figures:
    def __init__(self):
        self.windows, self.first_frames, self.next_movies = [], [], []
        self.playing_pss = self.after_pss = self.fps = None
        self.confined = None


def play_movies(args, desktop, watch, window, program_process, figures):
    """One movie after another from the address bar, as a user plays them, then the stress
    movie's frame rate."""
    order = ["youku", "tudou", "iqiyi"]
    for index in range(args.movies):
        video = world.VIDEOS[order[index % 3]]
        host = video.player.split("/")[2]
        pressed = enter(desktop, window, video.page)
        shown = watch.colour(world.PLAYER_COLOURS[host][0], timeout=30)
        figures.next_movies.append(shown - pressed if shown else None)
        print(f"  movie {index + 2}: first frame {seconds(figures.next_movies[-1])} after "
              f"Enter, PSS {pss_mib(program_process.pid):.0f} MiB", flush=True)
        if index == 0:
            time.sleep(2)  # settle, then weigh one movie playing
            figures.playing_pss = pss_mib(program_process.pid)
            print_breakdown(program_process.pid)
    time.sleep(2)
    figures.after_pss = pss_mib(program_process.pid)
    print_breakdown(program_process.pid)

    enter(desktop, window, STRESS_PAGE)
    x, y = stress_swf.INDICATOR_SAMPLE
    watch.ask(f"colour {x} {y} {stress_swf.FRAME_COLOURS[1]:06x} 30")
    figures.fps = watch.frames(args.fps_seconds) / args.fps_seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--watch", required=True)
    parser.add_argument("--launches", type=int, default=5)
    parser.add_argument("--movies", type=int, default=30)
    parser.add_argument("--fps-seconds", type=float, default=10)
    parser.add_argument("--unconfined", action="store_true")
    args = parser.parse_args()
    if args.unconfined:
        WAYS["unconfined"] = UNCONFINED
    local_internet.enter_namespace([os.path.abspath(sys.argv[0])] + sys.argv[1:])
    program = os.path.abspath(args.program)

    workdir = tempfile.mkdtemp(prefix="quorvel-bench-")
    table = sites()
    local_internet.bring_up(table.keys(), workdir)
    server = FixtureServer(table).start()
    desktop = Desktop(workdir).start()
    watch = Watch(os.path.abspath(args.watch), desktop.env)
    env = dict(desktop.env, NO_AT_BRIDGE="1")
    tutorial_colour = world.TUTORIAL_COLOURS[0]

    mpv_windows = []
    results = {way: Figures() for way in WAYS}
    program_process = None
    load_before = load_average()
    try:
        # Launches alternate: mpv, then the program each way.
        # Launch 0 is the account's first: GStreamer and Mesa fill the new home's caches then,
        # once. It is reported on its own; the medians are of the launches after it.
        for launch in range(args.launches + 1):
            started = time.monotonic()
            mpv = subprocess.Popen(["mpv", "--idle", "--force-window", "--ontop",
                                    "--no-terminal"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            _, mapped = watch.window(mpv.pid)
            mpv_windows.append(mapped - started if mapped else None)
            stop(mpv)

            for name, way in WAYS.items():
                figures = results[name]
                server.answer_delay = way.answer_delay
                started = time.monotonic()
                # What the program says of its failures, kept for a launch that shows nothing.
                log_path = os.path.join(workdir, f"launch-{launch + 1}-{name.replace(' ', '-')}.log")
                with open(log_path, "w") as log:
                    program_process = subprocess.Popen(
                        [program], env=dict(env, QUORVEL_DEBUG="1", **way.env), cwd=workdir,
                        stdout=subprocess.DEVNULL, stderr=log)
                window, mapped = watch.window(program_process.pid)
                shown = watch.colour(tutorial_colour) if window else None
                if not shown:
                    print(f"  nothing shown (exit code {program_process.poll()}); what the "
                          f"program said: {log_path}")
                figures.windows.append(mapped - started if mapped else None)
                figures.first_frames.append(shown - started if shown else None)
                figures.confined = any(process_name(pid) == "bwrap"
                                       for pid in family(program_process.pid))
                print(f"launch {launch}, {name}: window {seconds(figures.windows[-1])} "
                      f"(mpv {seconds(mpv_windows[-1])}), first frame "
                      f"{seconds(figures.first_frames[-1])}", flush=True)
                # The last launch goes on to play movies.
                if launch == args.launches and window:
                    play_movies(args, desktop, watch, window, program_process, figures)
                stop(program_process)
                program_process = None
    finally:
        if program_process:
            stop(program_process)
        watch.close()
        desktop.stop()
        server.stop()

    mpv_window = median(mpv_windows[1:])
    figures = list(results.values())
    print(f"\nQuorvel start, {args.launches} launches each way after the account's first, "
          f"{args.movies} movies after the "
          f"tutorial ({os.cpu_count()} cores); the web process under bubblewrap: "
          + ", ".join(f"{name} {'yes' if f.confined else 'no'}" for name, f in results.items()))
    print(f"  the machine's load (1 minute) before {load_before}, after {load_average()}; "
          f"mpv maps its window in {seconds(mpv_window)}")
    row("launch -> main window mapped", [median(f.windows[1:]) for f in figures], "s",
        [(f"<= 1.2 x mpv ({1.2 * mpv_window:.2f} s)", lambda v: v <= 1.2 * mpv_window),
         (f"<= 1.2 x (mpv + 0.4 s) ({1.2 * (mpv_window + 0.4):.2f} s)",
          lambda v: v <= 1.2 * (mpv_window + 0.4))])
    row("launch -> tutorial's first frame", [median(f.first_frames[1:]) for f in figures], "s",
        [("<= 1.0 s", lambda v: v <= 1.0), ("<= 1.4 s", lambda v: v <= 1.4)])
    row("  the account's first launch", [figures[0].first_frames[0]], "s")
    row("Enter -> next movie's first frame", [median(f.next_movies) for f in figures], "s",
        [("<= 0.25 s", lambda v: v <= 0.25), ("<= 0.55 s", lambda v: v <= 0.55)])
    row("  the first movie after the tutorial",
        [f.next_movies[0] if f.next_movies else None for f in figures], "s")
    row("  slowest", [max((v for v in f.next_movies if v is not None), default=None)
                      for f in figures], "s")
    row("PSS while a movie plays", [f.playing_pss for f in figures], "MiB",
        [("<= 256 MiB", lambda v: v <= 256)])
    growth = [(f.after_pss / f.playing_pss - 1) * 100 if f.playing_pss and f.after_pss
              else None for f in figures]
    row(f"PSS after {args.movies} movies", [f.after_pss for f in figures], "MiB")
    row("  growth over the movies", growth, "%", [("within +- 5 %", lambda v: abs(v) <= 5)])
    row("steady frame rate, stress movie", [f.fps for f in figures], "fps",
        [("not below 55 fps", lambda v: v >= 55)])
    missing = sum(v is None for f in figures for v in f.first_frames + f.next_movies)
    if missing:
        print(f"  {missing} movies were not shown")
    return 0


if __name__ == "__main__":
    sys.exit(main())
