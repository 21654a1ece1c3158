"""A minute of 1080p to an NTSC DVD image, against ffmpeg, dvdauthor and genisoimage in turn, both pinned by taskset to
three cores and then to all; then the PSNR of each title in RGB, with the two titles of the same size.

The processor sets are in the environment as BENCH_CPUS ("0-2" and all by default), BENCH_ROUNDS pairs are run on
each, and BENCH_EARLIER names an earlier build of tolvane to time in the same turns."""
import os

from dvd_images import (chain, measure_psnr, our_builds, ours, read_title, report_turns, take_turns,
                        write_settings)
from harness import TOLVANE, Scratch, measure, report, run

SECONDS = 60
PICTURE = "scale=720:360"  # a 16:9 picture on a 4:3 NTSC frame, between bars of 60 lines
BARS = "pad=720:480:0:60"
CROP = "crop=720:360:0:60"
# The source says that it is BT.709. Our titles are BT.601, as DVD players show them; the chain keeps the numbers of
# BT.709, so a player shows its colours wrong. The source is scaled to the picture of a title, in 4:2:0, before it
# turns into RGB, so that the reference holds no more colour than a title can.
RGB_SOURCE = f"{PICTURE},scale=in_color_matrix=bt709:in_range=tv,format=rgb24"
RGB_TITLE = f"{CROP},scale=in_color_matrix=bt601:in_range=tv,format=rgb24"
AVERAGE_RATE = 4000  # kbit/s, ours by default and the chain's

with Scratch() as folder:
    os.environ["VIDEO_FORMAT"] = "NTSC"
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    clip = folder / "clip.mp4"
    run("ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30000/1001", "-f", "lavfi",
        "-i", "sine=sample_rate=48000", "-t", SECONDS, "-ac", 2,
        "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "libx264", "-preset", "veryfast",
        "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", clip)
    theirs = folder / "theirs.iso"
    builds = our_builds(folder)
    for cpus in os.environ.get("BENCH_CPUS", f"0-2 0-{os.cpu_count() - 1}").split():
        pinned = ["taskset", "-c", cpus]
        count = int(run(*pinned, "nproc"))
        turns, peer, rounds = take_turns(
            builds, clip, pinned, lambda: chain(clip, folder, theirs, f"{PICTURE},{BARS}", "ntsc-dvd", pinned=pinned))
        for (_, image), side in zip(builds, turns):
            which = "" if image == builds[0][1] else " (earlier build)"
            report_turns(f"{SECONDS} s of 1080p to a DVD image on {count} cores{which}, median of {rounds} pairs",
                         side, peer, 1 if count < 8 else 0.9)

    # The larger title is made again at the bit rate that gives it the other's size, twice, each time from the sizes
    # that the last run gave.
    def title(image):
        return read_title(image, folder / image.stem)

    if not builds[0][1].exists():  # with no rounds timed
        run(*ours(TOLVANE, clip, builds[0][1]))
        measure(chain(clip, folder, theirs, f"{PICTURE},{BARS}", "ntsc-dvd"))
    ours_title, their_title = title(builds[0][1]), title(theirs)
    default_sizes = ours_title.stat().st_size, their_title.stat().st_size
    equal_ours, equal_theirs = folder / "ours-equal.iso", folder / "theirs-equal.iso"
    ours_rate = their_rate = AVERAGE_RATE
    for _ in range(2):
        if ours_title.stat().st_size > their_title.stat().st_size:
            ours_rate = round(ours_rate * their_title.stat().st_size / ours_title.stat().st_size)
            write_settings(folder, {"VOB_AverageBitrate": ours_rate})
            equal_ours.unlink(missing_ok=True)
            run(*ours(TOLVANE, clip, equal_ours))
            ours_title = title(equal_ours)
        else:
            their_rate = min(round(their_rate * ours_title.stat().st_size / their_title.stat().st_size), 9000)
            measure(chain(clip, folder, equal_theirs, f"{PICTURE},{BARS}", "ntsc-dvd", their_rate))
            their_title = title(equal_theirs)
    # In RGB as a player shows them, and each in the numbers of its own colour matrix, which leaves out the chain's
    # wrong colours.
    mine, peer, mine_own, peer_own = measure_psnr(
        [(ours_title, RGB_SOURCE, RGB_TITLE), (their_title, RGB_SOURCE, RGB_TITLE),
         (ours_title, f"{PICTURE},colormatrix=bt709:bt601", CROP), (their_title, PICTURE, CROP)],
        clip, folder, SECONDS)
    sizes = (f"{mine.megabits:.2f} Mbit/s ({ours_rate} kbit/s set) against {peer.megabits:.2f} Mbit/s "
             f"({their_rate} kbit/s set); by default the titles are {default_sizes[0] / 1e6:.1f} and "
             f"{default_sizes[1] / 1e6:.1f} MB ({mine.pictures} and {peer.pictures} pictures compared)")
    report("The same at equal size: PSNR in RGB of our title below the chain's, dB", peer.psnr - mine.psnr, 0,
           f"{mine.psnr:.2f} dB against {peer.psnr:.2f} dB at {sizes}")
    report("The same in each title's own colour matrix (YUV), dB", peer_own.psnr - mine_own.psnr, 0,
           f"{mine_own.psnr:.2f} dB against {peer_own.psnr:.2f} dB")
