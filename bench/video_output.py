"""Encoding a title for DVD and for Blu-ray, against the ffmpeg command at the same settings; and how well a long
title keeps its sound with its pictures."""
import re
import subprocess
from fractions import Fraction

from harness import BLURAY_PEER_OPTIONS, Scratch, compare, driver, measure, report, run

FFMPEG = ["ffmpeg", "-v", "error", "-nostdin", "-y"]

PEER_OPTIONS = {
    "dvd": "-vf scale=720:576 -aspect 16:9 -c:v mpeg2video -b:v 4000k -maxrate 9000k -bufsize 1835008 -g 15 -bf 2 "
           "-flags +ildct+cgop -sc_threshold 1000000000 -mpv_flags +strict_gop -c:a ac3 -b:a 96k -f dvd",
    "bluray": BLURAY_PEER_OPTIONS,
}

# A white flash and a beep that start together, on a frame of the source, after ten minutes of black silence. The
# source has the disc's own frame rate, so that only the disc's time stamps can part the two.
def long_source(rate, flash_frame):
    flash = float(flash_frame / Fraction(rate))
    return [
        "-f", "lavfi", "-i",
        f"color=black:s=320x240:r={rate}:d={flash + 0.6},"
        f"drawbox=c=white:t=fill:enable='between(n,{flash_frame},{flash_frame + 5})'",
        "-f", "lavfi", "-i",
        f"aevalsrc='0.8*sin(2*PI*1000*t)*between(t,{flash},{flash + 0.2})':s=48000:d={flash + 0.6}",
        "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "pcm_s16le",
    ]


SYNC_SOURCES = {"dvd": long_source("25", 15001), "ntsc-dvd": long_source("30000/1001", 17983),
                "bluray": long_source("30000/1001", 17983)}


# Random grey levels in every pixel of a 720x480 picture: no quantiser makes them small enough.
NOISE_SOURCE = ["-f", "lavfi", "-i", "nullsrc=s=720x480:r=30000/1001:d=6,geq=lum='random(1)*255':cb=128:cr=128",
                "-c:v", "ffv1"]


def peak_video_rate(path):
    """The most bits of video in one second of decoding times, in Mbit/s."""
    printed = run("ffprobe", "-v", "quiet", "-select_streams", "v", "-show_entries", "packet=dts,size", "-of", "csv=p=0",
                  path)
    packets = sorted((int(dts), int(size) * 8) for dts, size in (line.split(",")[:2] for line in printed.split()))
    peak = in_window = first = 0
    for dts, bits in packets:
        in_window += bits
        while dts - packets[first][0] >= 90000:
            in_window -= packets[first][1]
            first += 1
        peak = max(peak, in_window)
    return peak / 1e6


def flash_and_beep(path):
    """When the picture first turns white and the sound first starts, in seconds on the file's own clock."""
    command = ["ffmpeg", "-nostdin", "-copyts", "-i", path, "-vf", "blackdetect=d=0.05:pix_th=0.5",
               "-af", "silencedetect=n=-30dB:d=0.05", "-f", "null", "-"]
    found = subprocess.run(command, capture_output=True, text=True, check=True).stderr
    return (float(re.search(r"black_end:([0-9.]+)", found)[1]), float(re.search(r"silence_end: ([0-9.]+)", found)[1]))


with Scratch() as folder:
    clip, long_clip, output = folder / "clip.mp4", folder / "long.mp4", folder / "title"
    run(*FFMPEG, "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-f", "lavfi", "-i", "sine=r=48000:d=10",
        "-ac", "2", "-c:v", "libx264", "-preset", "superfast", "-b:v", "12M", clip)
    run(*FFMPEG, "-stream_loop", "3", "-i", clip, "-c", "copy", long_clip)

    # A Blu-ray title is encoded with the same x264 as the peer's, so only the work around it can be saved.
    for disc, options, limit, memory_limit in [("dvd", PEER_OPTIONS["dvd"], 1.1, None),
                                               ("bluray", PEER_OPTIONS["bluray"], 0.8, 1.0)]:
        short = compare(f"1080p to a {disc} title, against ffmpeg", [driver("video_output"), disc, clip, output],
                        [*FFMPEG, "-i", clip, *options.split(), output], limit, memory_limit)
        long = measure([driver("video_output"), disc, long_clip, output])
        report(f"Memory for a {disc} title four times as long", long.megabytes / short.megabytes, 1.1,
               f"{long.megabytes:.0f} MB")

    noise = folder / "noise.mkv"
    run(*FFMPEG, *NOISE_SOURCE, noise)
    run(*FFMPEG, "-i", noise, "-target", "ntsc-dvd", output.with_suffix(".mpg"))
    usual = peak_video_rate(output.with_suffix(".mpg"))
    for average, maximum in ((2000, 3000), (8000, 9000)):
        run(driver("video_output"), "ntsc-dvd", noise, output, average, maximum)
        report(f"Peak video rate of noise on a DVD title at {average}/{maximum} kbit/s, in Mbit/s over 1 s",
               peak_video_rate(output), 9.8, f"ffmpeg -target ntsc-dvd: {usual:.1f}")

    for disc, source in SYNC_SOURCES.items():
        long_source = folder / f"ten minutes of {disc}.mkv"
        run(*FFMPEG, *source, long_source)
        run(driver("video_output"), disc, long_source, output)
        flash, beep = flash_and_beep(output)
        report(f"A flash and its beep after ten minutes on a {disc} title, ms apart", abs(flash - beep) * 1000, 5,
               f"flash at {flash:.3f} s, beep at {beep:.3f} s")
