"""Times our programs against their peers, side by side in one run. Each bench/<topic>.py uses it; see tools/bench."""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

BUILD = Path(__file__).resolve().parent.parent / "build" / "release"
TOLVANE = BUILD / "bin" / "tolvane"

# The ffmpeg options that encode a Blu-ray title as ours does: the same x264 at the same settings, LPCM and M2TS.
BLURAY_PEER_OPTIONS = (
    "-c:v libx264 -preset veryfast -profile:v high -level 4.1 -b:v 7689932 -maxrate 30M -bufsize 15M -g 25 -bf 0 "
    "-x264-params bluray-compat=1:aud=1:slices=4:nal-hrd=vbr:force-cfr=1:fake-interlaced=1:pic-struct=1 "
    "-c:a pcm_bluray -ar 96000 -sample_fmt s32 -f mpegts -mpegts_m2ts_mode 1")


@dataclass
class Timing:
    seconds: float
    megabytes: float
    processor: float = 0  # seconds of user and system time


def driver(name):
    """The program made from bench/<name>.cpp."""
    return BUILD / "bench-bin" / name


class Scratch(tempfile.TemporaryDirectory):
    """`with Scratch() as folder:` gives a Path, which is also the HOME of every program that is run."""

    def __enter__(self):
        folder = Path(super().__enter__())
        for variable in [name for name in os.environ if name.startswith("XDG_")]:
            del os.environ[variable]
        os.environ["HOME"] = str(folder)
        return folder


def make_small_files(folder):
    """50,000 files of a few kilobytes, in 200 folders."""
    noise = random.Random(1)
    for number in range(50_000):
        path = folder / f"folder {number // 250}" / f"document number {number}.txt"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(noise.randbytes(noise.randrange(100, 8000)))


def run(*command):
    """Runs a command that must succeed, and returns what it printed."""
    done = subprocess.run(list(map(str, command)), stdin=subprocess.DEVNULL, capture_output=True, errors="replace")
    if done.returncode:
        sys.exit(f"{' '.join(map(str, command))} failed:\n{done.stderr}")
    return done.stdout


def measure(commands):
    """Times one command (a list of arguments), or several in turn (a list of such lists)."""
    total = Timing(0, 0)
    for command in commands if isinstance(commands[0], list) else [commands]:
        with tempfile.NamedTemporaryFile("r") as usage:
            start = time.perf_counter()
            run("/usr/bin/time", "--format=%M %U %S", f"--output={usage.name}", *command)
            total.seconds += time.perf_counter() - start
            peak, user, system = usage.read().split()
            total.megabytes = max(total.megabytes, int(peak) / 1024)
            total.processor += float(user) + float(system)
    return total


def best_of(*contenders, rounds=3, before=lambda: None):
    """The best Timing of each. They take turns, so that all meet the same load; `before` runs ahead of every turn."""
    timings = [[] for _ in contenders]
    for _ in range(rounds):
        for commands, results in zip(contenders, timings):
            before()
            results.append(measure(commands))
    return [min(results, key=lambda timing: timing.seconds) for results in timings]


def compare_settled(title, ours, peer, limit, rounds=7, before=lambda: None):
    """Like compare, for work that the state of the machine sways: the file system syncs ahead of every turn, and the
    figure is the median of the ratios of the pairs, printed with their spread."""

    def settle():
        before()
        os.sync()

    pairs = [best_of(ours, peer, rounds=1, before=settle) for _ in range(rounds)]
    ratios = sorted(mine.seconds / theirs.seconds for mine, theirs in pairs)
    mine, theirs = (statistics.median(timing.seconds for timing in side) for side in zip(*pairs))
    peak = max(pair[0].megabytes for pair in pairs)
    report(title, statistics.median(ratios), limit,
           f"median {mine:.2f} s against {theirs:.2f} s, pairs {ratios[0]:.2f} to {ratios[-1]:.2f}, {peak:.0f} MB")
    return Timing(mine, peak)


def report(title, figure, limit, detail=""):
    """Prints one row of the table: the figure is meant to stay at or below the limit."""
    verdict = "met" if figure <= limit else "MISSED"
    print(f"| {title} | {figure:.2f} | {limit:g} | {verdict} | {detail} |", flush=True)


def compare(title, ours, peer, limit, memory_limit=None, **options):
    """Reports our time as a ratio to the peer's, and our peak memory as one when there is a limit for it. Returns our
    Timing."""
    mine, theirs = best_of(ours, peer, **options)
    report(title, mine.seconds / theirs.seconds, limit,
           f"{mine.seconds:.2f} s against {theirs.seconds:.2f} s, {mine.megabytes:.0f} MB")
    if memory_limit is not None:
        report(f"{title}: peak memory", mine.megabytes / theirs.megabytes, memory_limit,
               f"{mine.megabytes:.0f} MB against {theirs.megabytes:.0f} MB")
    return mine
