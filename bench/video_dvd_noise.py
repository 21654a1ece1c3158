"""A minute of 1080p noise to a PAL DVD image on a few cores and on many, against ffmpeg, dvdauthor and genisoimage in
turn, with the PSNR of each disc's title against the source beside the time.

`python3 bench/video_dvd_noise.py [CLIP]` takes CLIP (a 1080p25 clip with sound) in place of making one; the processor
sets to run on are in the environment as BENCH_CPUS, "0-2 0-7" by default, and BENCH_ROUNDS pairs are run on each.
BENCH_EARLIER names an earlier build of tolvane to time in the same turns, for a figure before and after a change."""
import os
import sys

from dvd_images import (chain, measure_psnr, our_builds, read_title, report_turns, take_turns,
                        write_settings)
from harness import Scratch, report, run

SECONDS = 60
PICTURE = "scale=720:432"  # a 16:9 picture on a 4:3 PAL frame, between bars of 72 lines
BARS = "pad=720:576:0:72"

with Scratch() as folder:
    os.environ["VIDEO_FORMAT"] = "PAL"  # for dvdauthor; ours takes it from its settings
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    write_settings(folder, {"VOB_PAL": 1})
    clip = folder / "noise.mp4"
    if len(sys.argv) > 1:
        clip = sys.argv[1]
    else:
        # A random grey level at every pixel of every frame: the decoder has 165 Mbit/s of H.264 to read.
        noise = f"nullsrc=s=1920x1080:r=25:d={SECONDS},geq=lum='random(1)*255':cb=128:cr=128"
        run("ffmpeg", "-f", "lavfi", "-i", noise,
            "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", SECONDS, "-ac", 2, "-c:v", "libx264",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", clip)
    theirs = folder / "theirs.iso"
    builds = our_builds(folder)
    for cpus in os.environ.get("BENCH_CPUS", "0-2 0-7").split():
        pinned = ["taskset", "-c", cpus]
        count = int(run(*pinned, "nproc"))
        turns, peer, rounds = take_turns(
            builds, clip, pinned, lambda: chain(clip, folder, theirs, f"{PICTURE},{BARS}", "pal-dvd", pinned=pinned))
        images = [image for _, image in builds] + [theirs]
        scores = measure_psnr([(read_title(image, folder / image.stem), PICTURE, "crop=720:432:0:72")
                               for image in images], clip, folder, SECONDS)
        for (_, image), side, score in zip(builds, turns, scores):
            which = "" if image == builds[0][1] else " (earlier build)"
            what = f"{SECONDS} s of 1080p noise to a PAL DVD image on {count} cores{which}"
            report_turns(f"{what}, median of {rounds} pairs", side, peer, 1 if count < 8 else 0.5)
            report(f"{what}: PSNR of the title below the peer's, dB", scores[-1].psnr - score.psnr, 0,
                   f"{score.psnr:.2f} dB at {score.megabits:.2f} Mbit/s against {scores[-1].psnr:.2f} dB at "
                   f"{scores[-1].megabits:.2f} Mbit/s ({score.pictures} and {scores[-1].pictures} pictures)")
