"""A 1080p clip to a DVD image, as a whole process, against ffmpeg, dvdauthor and genisoimage in turn."""
import os
import shutil

from harness import TOLVANE, Scratch, compare, run

SECONDS = 60

with Scratch() as folder:
    os.environ["VIDEO_FORMAT"] = "NTSC"
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    clip, stream, tree = folder / "clip.mp4", folder / "clip.mpg", folder / "tree"
    ours, theirs = folder / "ours.iso", folder / "theirs.iso"
    run("ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30000/1001", "-f", "lavfi",
        "-i", "sine=sample_rate=48000", "-t", SECONDS, "-ac", 2, "-c:v", "libx264", "-preset", "veryfast", clip)

    def clean():
        shutil.rmtree(tree, ignore_errors=True)
        for file in stream, ours, theirs:
            file.unlink(missing_ok=True)

    # The peer makes what our default settings do: a 4:3 picture with bars, B pictures, and the same bit rates.
    compare(f"{SECONDS} s of 1080p to a DVD image",
            [TOLVANE, "-hide", "-type", "videodvd", "-label", "FILM", "-drive", ours, "-file", clip, "-burn", "-exit"],
            [["ffmpeg", "-i", clip, "-vf", "scale=720:360,pad=720:480:0:60", "-target", "ntsc-dvd", "-aspect", "4:3",
              "-bf", 2, "-b:v", "4000k", "-b:a", "96k", stream],
             ["dvdauthor", "-o", tree, "-t", stream],
             ["dvdauthor", "-o", tree, "-T"],
             ["genisoimage", "-quiet", "-dvd-video", "-V", "FILM", "-o", theirs, tree]],
            0.5, before=clean)
