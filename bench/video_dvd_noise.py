"""A minute of 1080p noise to a PAL DVD image on a few cores and on many, against ffmpeg, dvdauthor and genisoimage in
turn, with the PSNR of each disc's title against the source beside the time.

`python3 bench/video_dvd_noise.py [CLIP]` takes CLIP (a 1080p25 clip with sound) in place of making one; the processor
sets to run on are in the environment as BENCH_CPUS, "0-2 0-7" by default, and BENCH_ROUNDS pairs are run on each.
BENCH_EARLIER names an earlier build of tolvane to time in the same turns, for a figure before and after a change."""
import math
import os
import re
import shutil
import statistics
import sys

from harness import TOLVANE, Scratch, measure, report, run

SECONDS = 60
PICTURE = "scale=720:432"  # a 16:9 picture on a 4:3 PAL frame, between bars of 72 lines
BARS = "pad=720:576:0:72"


def read_title(image, folder):
    """The title's VOB files of a DVD image, joined as a player reads them."""
    shutil.rmtree(folder, ignore_errors=True)
    run("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/VIDEO_TS", folder)
    title = folder / "title.vob"
    with open(title, "wb") as joined:
        for part in sorted(folder.glob("VTS_01_[1-9].VOB")):
            joined.write(part.read_bytes())
    return title


def measure_psnr(titles, clip, folder):
    """The PSNR of each title's picture (without its bars) against the source scaled to it, from the mean squared
    error over all pictures, and the title's bit rate in Mbit/s."""
    inputs, graph = [], [f"[{len(titles)}:v]{PICTURE},setpts=PTS-STARTPTS,split={len(titles)}" +
                         "".join(f"[r{i}]" for i in range(len(titles)))]
    for number, title in enumerate(titles):
        inputs += ["-i", title]
        graph.append(f"[{number}:v]crop=720:432:0:72,setpts=PTS-STARTPTS[t{number}]")
        graph.append(f"[t{number}][r{number}]psnr=stats_file={folder / f'psnr{number}.txt'}")
    run("ffmpeg", "-v", "error", *inputs, "-i", clip, "-lavfi", ";".join(graph), "-f", "null", "-")
    results = []
    for number, title in enumerate(titles):
        stats = (folder / f"psnr{number}.txt").read_text()
        errors = [float(value) for value in re.findall(r"mse_avg:([0-9.]+)", stats)]
        results.append((10 * math.log10(255 ** 2 / statistics.mean(errors)), len(errors),
                        title.stat().st_size * 8 / SECONDS / 1e6))
    return results


with Scratch() as folder:
    os.environ["VIDEO_FORMAT"] = "PAL"  # for dvdauthor; ours takes it from its settings
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    settings = folder / ".config" / "com.qorsoftware.tolvane" / "settings.ini"
    settings.parent.mkdir(parents=True)
    settings.write_text("[VideoOutput]\nVOB_PAL=1\n")
    clip = folder / "noise.mp4"
    if len(sys.argv) > 1:
        clip = sys.argv[1]
    else:
        # A random grey level at every pixel of every frame: the decoder has 165 Mbit/s of H.264 to read.
        noise = f"nullsrc=s=1920x1080:r=25:d={SECONDS},geq=lum='random(1)*255':cb=128:cr=128"
        run("ffmpeg", "-f", "lavfi", "-i", noise,
            "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", SECONDS, "-ac", 2, "-c:v", "libx264",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", clip)
    stream, tree = folder / "clip.mpg", folder / "tree"
    ours, theirs, earlier = folder / "ours.iso", folder / "theirs.iso", folder / "earlier.iso"
    builds = [(TOLVANE, ours)] + ([(os.environ["BENCH_EARLIER"], earlier)] if "BENCH_EARLIER" in os.environ else [])
    rounds = int(os.environ.get("BENCH_ROUNDS", "3"))

    def clean(*files):
        shutil.rmtree(tree, ignore_errors=True)
        for file in files:
            file.unlink(missing_ok=True)

    for cpus in os.environ.get("BENCH_CPUS", "0-2 0-7").split():
        pinned = ["taskset", "-c", cpus]
        count = int(run(*pinned, "nproc"))
        # The peer makes what our default settings do: a 4:3 picture with bars, B pictures, and the same bit rates.
        peer = [[*pinned, "ffmpeg", "-i", clip, "-vf", f"{PICTURE},{BARS}", "-target", "pal-dvd", "-aspect", "4:3",
                 "-bf", 2, "-b:v", "4000k", "-b:a", "96k", stream],
                [*pinned, "dvdauthor", "-o", tree, "-t", stream],
                [*pinned, "dvdauthor", "-o", tree, "-T"],
                [*pinned, "genisoimage", "-quiet", "-dvd-video", "-V", "FILM", "-o", theirs, tree]]
        # Each round runs every build and then the peer, so that all meet the same load.
        turns, peer_turns = [[] for _ in builds], []
        for _ in range(rounds):
            for (program, image), timings in zip(builds, turns):
                image.unlink(missing_ok=True)
                timings.append(measure([*pinned, program, "-hide", "-type", "videodvd", "-label", "FILM", "-drive",
                                        image, "-file", clip, "-burn", "-exit"]))
            clean(stream, theirs)
            peer_turns.append(measure(peer).seconds)
        images = [image for _, image in builds] + [theirs]
        scores = measure_psnr([read_title(image, folder / image.stem) for image in images], clip, folder)
        peer_psnr, peer_pictures, peer_rate = scores[-1]
        peer_times = sorted(peer_turns)
        for (program, image), timings, (psnr, pictures, rate) in zip(builds, turns, scores):
            times = sorted(timing.seconds for timing in timings)
            ratios = sorted(timing.seconds / theirs for timing, theirs in zip(timings, peer_turns))
            which = "" if image == ours else " (earlier build)"
            report(f"{SECONDS} s of 1080p noise to a PAL DVD image on {count} cores{which}, median of {rounds} pairs",
                   statistics.median(ratios), 1 if count < 8 else 0.5,
                   f"{statistics.median(times):.1f} s ({times[0]:.1f} to {times[-1]:.1f}) against "
                   f"{statistics.median(peer_times):.1f} s ({peer_times[0]:.1f} to {peer_times[-1]:.1f}), pairs "
                   f"{ratios[0]:.2f} to {ratios[-1]:.2f}; PSNR {psnr:.2f} dB at {rate:.2f} Mbit/s against "
                   f"{peer_psnr:.2f} dB at {peer_rate:.2f} Mbit/s ({pictures} and {peer_pictures} pictures), "
                   f"{max(timing.megabytes for timing in timings):.0f} MB")
