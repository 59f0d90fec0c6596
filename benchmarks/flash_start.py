"""Times how fast Quorvel starts movies, as a person sees it, in the local internet of the
end-to-end tests, and weighs its processes.

    flash_start.py --program PATH --watch PATH [--launches N] [--movies N]

Launches alternate between mpv, the program as shipped (its web content in WebKit's sandbox)
and the program with the sandbox switched off; each figure is a median, one for each way.
Needs root for the network and mount namespaces; benchmarks/flash-start.sh builds and starts
it."""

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


def pss_mib(pid):
    total = 0
    for member in family(pid):
        try:
            with open(f"/proc/{member}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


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


def row(name, values, unit, goal, met):
    """One figure for each way the web content runs; `met` judges the first (the sandbox)."""
    shown = "".join(f"{'n/a' if v is None else f'{v:.2f} {unit}':>14}" for v in values)
    verdict = "" if met is None else ("met" if met else "NOT met")
    print(f"  {name:<40}{shown}   goal {goal:<26} {verdict}", flush=True)


# The program as shipped, then with WebKit's own switch for running without its sandbox.
MODES = {
    "sandboxed": {},
    "unconfined": {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"},
}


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
    time.sleep(2)
    figures.after_pss = pss_mib(program_process.pid)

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
    args = parser.parse_args()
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
    results = {mode: Figures() for mode in MODES}
    program_process = None
    try:
        # Launches alternate: mpv, then the program each way.
        for launch in range(args.launches):
            started = time.monotonic()
            mpv = subprocess.Popen(["mpv", "--idle", "--force-window", "--ontop",
                                    "--no-terminal"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            _, mapped = watch.window(mpv.pid)
            mpv_windows.append(mapped - started if mapped else None)
            stop(mpv)

            for mode, mode_env in MODES.items():
                figures = results[mode]
                started = time.monotonic()
                program_process = subprocess.Popen([program], env=dict(env, **mode_env),
                                                   cwd=workdir, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
                window, mapped = watch.window(program_process.pid)
                shown = watch.colour(tutorial_colour) if window else None
                figures.windows.append(mapped - started if mapped else None)
                figures.first_frames.append(shown - started if shown else None)
                figures.confined = any(process_name(pid) == "bwrap"
                                       for pid in family(program_process.pid))
                print(f"launch {launch + 1}, {mode}: window {seconds(figures.windows[-1])} "
                      f"(mpv {seconds(mpv_windows[-1])}), first frame "
                      f"{seconds(figures.first_frames[-1])}", flush=True)
                # The last launch goes on to play movies.
                if launch + 1 == args.launches and window:
                    play_movies(args, desktop, watch, window, program_process, figures)
                stop(program_process)
                program_process = None
    finally:
        if program_process:
            stop(program_process)
        watch.close()
        desktop.stop()
        server.stop()

    mpv_window = median(mpv_windows)
    figures = results.values()
    sandboxed = results["sandboxed"]
    print(f"\nQuorvel start, {args.launches} launches each way, {args.movies} movies after the "
          f"tutorial ({os.cpu_count()} cores); the web process under bubblewrap: "
          + ", ".join(f"{mode} {'yes' if f.confined else 'no'}" for mode, f in results.items()))
    print(f"  {'':<40}" + "".join(f"{mode:>14}" for mode in MODES))
    windows = [median(f.windows) for f in figures]
    row("launch -> main window mapped", windows, "s", f"<= 1.2 x mpv ({mpv_window:.2f} s)",
        windows[0] is not None and windows[0] <= 1.2 * mpv_window)
    first = [median(f.first_frames) for f in figures]
    row("launch -> tutorial's first frame", first, "s", "<= 1.5 s",
        first[0] is not None and first[0] <= 1.5)
    following = [median(f.next_movies) for f in figures]
    row("Enter -> next movie's first frame", following, "s", "<= 0.5 s",
        following[0] is not None and following[0] <= 0.5)
    row("  the first movie after the tutorial",
        [f.next_movies[0] if f.next_movies else None for f in figures], "s", "", None)
    row("  slowest", [max((v for v in f.next_movies if v is not None), default=None)
                      for f in figures], "s", "", None)
    row("PSS while a movie plays", [f.playing_pss for f in figures], "MiB", "<= 256 MiB",
        sandboxed.playing_pss is not None and sandboxed.playing_pss <= 256)
    growth = (sandboxed.after_pss / sandboxed.playing_pss - 1) * 100 \
        if sandboxed.playing_pss and sandboxed.after_pss else None
    row(f"PSS after {args.movies} movies", [f.after_pss for f in figures], "MiB",
        "within 5 % of the above", growth is not None and abs(growth) <= 5)
    row("steady frame rate, stress movie", [f.fps for f in figures], "fps",
        "(reported; 60 is the movie's)", None)
    missing = sum(v is None for f in figures for v in f.first_frames + f.next_movies)
    if missing:
        print(f"  {missing} movies were not shown")
    return 0


if __name__ == "__main__":
    sys.exit(main())
