"""Decoding and scaling video, against the ffmpeg command."""
from harness import Scratch, compare, driver, report, run

FFMPEG = ["ffmpeg", "-v", "error", "-nostdin"]


def make_clip(path, seconds, *options):
    run(*FFMPEG, "-f", "lavfi", "-i", f"testsrc2=s=1920x1080:r=25:d={seconds}", *options, path)
    return path


with Scratch() as folder:
    clip = make_clip(folder / "h264.mp4", 12, "-c:v", "libx264", "-preset", "superfast", "-b:v", "12M")
    ours = [driver("video_input"), clip, 720, 576]
    compare("1080p H.264 to 720x576, against ffmpeg", ours,
            [*FFMPEG, "-i", clip, "-vf", "scale=720:576", "-f", "null", "-"], 1.2, rounds=5)
    frames, copies = map(int, run(*ours).split())
    report("Decoded frames that were copied", copies, 0, f"of {frames}")

    clip = make_clip(folder / "prores.mov", 2, "-c:v", "prores", "-pix_fmt", "yuv422p10le")
    compare("1080p ProRes to BGRA, against ffmpeg on one thread", [driver("video_input"), clip],
            [*FFMPEG, "-threads", "1", "-i", clip, "-filter_threads", "1", "-pix_fmt", "bgra", "-f", "null", "-"], 1.2)
