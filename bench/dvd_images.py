"""DVD images of one clip, made by our builds and by ffmpeg, dvdauthor and genisoimage in turn: pinned by taskset to the
same processors, taking turns, and each image's title compared with the source. Used by bench/video_dvd*.py."""
import math
import os
import re
import shutil
import statistics
from dataclasses import dataclass, field
from pathlib import Path

from harness import TOLVANE, measure, report, run


def write_settings(home, values):
    """Our settings in the HOME of the runs: the keys and values of the section VideoOutput."""
    settings = Path(home) / ".config" / "com.qorsoftware.tolvane" / "settings.ini"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text("[VideoOutput]\n" + "".join(f"{key}={value}\n" for key, value in values.items()))


def ours(program, clip, image, pinned=()):
    return [*pinned, program, "-hide", "-type", "videodvd", "-label", "FILM", "-drive", image, "-file", clip, "-burn",
            "-exit"]


def chain(clip, folder, image, picture, target, rate=4000, pinned=()):
    """The peer makes what our default settings do: a 4:3 picture with bars, B pictures, and the same bit rates."""
    stream, tree = folder / "chain.mpg", folder / "chain"
    shutil.rmtree(tree, ignore_errors=True)
    stream.unlink(missing_ok=True)
    image.unlink(missing_ok=True)
    return [[*pinned, "ffmpeg", "-i", clip, "-vf", picture, "-target", target, "-aspect", "4:3", "-bf", 2,
             "-b:v", f"{rate}k", "-b:a", "96k", stream],
            [*pinned, "dvdauthor", "-o", tree, "-t", stream],
            [*pinned, "dvdauthor", "-o", tree, "-T"],
            [*pinned, "genisoimage", "-quiet", "-dvd-video", "-V", "FILM", "-o", image, tree]]


def read_title(image, folder):
    """The title's VOB files of a DVD image, joined as a player reads them."""
    shutil.rmtree(folder, ignore_errors=True)
    run("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/VIDEO_TS", folder)
    title = folder / "title.vob"
    with open(title, "wb") as joined:
        for part in sorted(folder.glob("VTS_01_[1-9].VOB")):
            joined.write(part.read_bytes())
    return title


@dataclass
class Score:
    psnr: float  # dB
    pictures: int
    megabits: float  # a second, of the whole title


def measure_psnr(comparisons, clip, folder, seconds):
    """The PSNR of each title against the source, from the mean squared error over all pictures. A comparison is the
    title, the filters that make the source its reference, and those that cut the title's picture out of its bars."""
    count = len(comparisons)
    graph = [f"[{count}:v]setpts=PTS-STARTPTS,split={count}" + "".join(f"[s{i}]" for i in range(count))]
    inputs = []
    for number, (title, reference, picture) in enumerate(comparisons):
        inputs += ["-i", title]
        graph.append(f"[s{number}]{reference}[r{number}]")
        graph.append(f"[{number}:v]{picture},setpts=PTS-STARTPTS[t{number}]")
        graph.append(f"[t{number}][r{number}]psnr=stats_file={folder / f'psnr{number}.txt'}")
    run("ffmpeg", "-v", "error", *inputs, "-i", clip, "-lavfi", ";".join(graph), "-f", "null", "-")
    scores = []
    for number, (title, _, _) in enumerate(comparisons):
        stats = (folder / f"psnr{number}.txt").read_text()
        errors = [float(value) for value in re.findall(r"mse_avg:([0-9.]+)", stats)]
        scores.append(Score(10 * math.log10(255 ** 2 / statistics.mean(errors)), len(errors),
                            title.stat().st_size * 8 / seconds / 1e6))
    return scores


@dataclass
class Turns:
    """The timings of one side, and the load average of the machine as each began."""
    timings: list = field(default_factory=list)
    loads: list = field(default_factory=list)

    def take(self, commands):
        self.loads.append(os.getloadavg()[0])
        self.timings.append(measure(commands))


def our_builds(folder):
    """This build, and the earlier one that BENCH_EARLIER names, each with the image that it makes."""
    builds = [(TOLVANE, folder / "ours.iso")]
    if "BENCH_EARLIER" in os.environ:
        builds.append((os.environ["BENCH_EARLIER"], folder / "earlier.iso"))
    return builds


def take_turns(builds, clip, pinned, peer):
    """BENCH_ROUNDS rounds, each of which runs every build and then the peer (a function that gives its commands), so
    that all meet the same load. Returns the Turns of each build and of the peer, and how many rounds there were."""
    rounds = int(os.environ.get("BENCH_ROUNDS", "3"))
    turns, theirs = [Turns() for _ in builds], Turns()
    for _ in range(rounds):
        for (program, image), side in zip(builds, turns):
            image.unlink(missing_ok=True)
            side.take(ours(program, clip, image, pinned))
        theirs.take(peer())
    return turns, theirs, rounds


def spread(values, digits=1):
    values = sorted(values)
    return f"{statistics.median(values):.{digits}f} ({values[0]:.{digits}f} to {values[-1]:.{digits}f})"


def report_turns(what, mine, theirs, aim):
    """The median of the ratios of the pairs, with the medians and spreads of the times, of the processor times and
    of the load averages."""
    ratios = sorted(a.seconds / b.seconds for a, b in zip(mine.timings, theirs.timings))
    report(what, statistics.median(ratios), aim,
           f"{spread(t.seconds for t in mine.timings)} s against {spread(t.seconds for t in theirs.timings)} s, "
           f"pairs {ratios[0]:.2f} to {ratios[-1]:.2f}; processor time {spread(t.processor for t in mine.timings)} "
           f"s against {spread(t.processor for t in theirs.timings)} s; load average "
           f"{min(mine.loads + theirs.loads):.1f} to {max(mine.loads + theirs.loads):.1f}; "
           f"{max(t.megabytes for t in mine.timings):.0f} MB")
