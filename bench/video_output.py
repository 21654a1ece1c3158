"""Encoding a title for DVD and for Blu-ray, against the ffmpeg command at the same settings."""
from harness import Scratch, compare, driver, measure, report, run

FFMPEG = ["ffmpeg", "-v", "error", "-nostdin", "-y"]

PEER_OPTIONS = {
    "dvd": "-vf scale=720:576 -aspect 16:9 -c:v mpeg2video -b:v 4000k -maxrate 9000k -bufsize 1835008 -g 15 -bf 2 "
           "-flags +ildct+cgop -sc_threshold 1000000000 -mpv_flags +strict_gop -c:a ac3 -b:a 96k -f dvd",
    "bluray": "-c:v libx264 -preset veryfast -profile:v high -level 4.1 -b:v 7689932 -maxrate 30M -bufsize 15M -g 25 "
              "-bf 0 -x264-params bluray-compat=1:aud=1:slices=4:nal-hrd=vbr:force-cfr=1:fake-interlaced=1:pic-struct=1 "
              "-c:a pcm_bluray -ar 96000 -sample_fmt s32 -f mpegts -mpegts_m2ts_mode 1",
}

with Scratch() as folder:
    clip, long_clip, output = folder / "clip.mp4", folder / "long.mp4", folder / "title"
    run(*FFMPEG, "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-f", "lavfi", "-i", "sine=r=48000:d=10",
        "-ac", "2", "-c:v", "libx264", "-preset", "superfast", "-b:v", "12M", clip)
    run(*FFMPEG, "-stream_loop", "3", "-i", clip, "-c", "copy", long_clip)

    for disc, options in PEER_OPTIONS.items():
        short = compare(f"1080p to a {disc} title, against ffmpeg", [driver("video_output"), disc, clip, output],
                        [*FFMPEG, "-i", clip, *options.split(), output], 1.1)
        long = measure([driver("video_output"), disc, long_clip, output])
        report(f"Memory for a {disc} title four times as long", long.megabytes / short.megabytes, 1.1,
               f"{long.megabytes:.0f} MB")
