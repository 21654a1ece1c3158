"""Decoding FLAC against flac, encoding MP3 against lame, memory against the length of the track, and the checks
that an audio CD runs before it is written against flac -t."""
from harness import Scratch, compare, compare_settled, driver, measure, report, run

CONVERT = driver("audio_convert")
CHECK = driver("audio_check")


def music(path, seconds):
    run("sox", "-R", "-r", 44100, "-c", 2, "-n", "-b", 16, path,
        "synth", seconds, "pinknoise", "pinknoise", "synth", "sine", "mix", 440, "sine", "mix", 660, "vol", 0.5)


with Scratch() as folder:
    short, long, out = folder / "short.wav", folder / "long.wav", folder / "out.wav"
    music(short, 180)
    music(long, 900)

    for level in ("-5", "-8"):
        run("flac", "-sf", level, short, long)
        flac = long.with_suffix(".flac")
        compare(f"Decode FLAC {level}, against flac -d", [CONVERT, flac, out], ["flac", "-sdf", flac, "-o", out], 1.3)

    mp3 = short.with_suffix(".mp3")
    compare("Encode MP3, against lame", [CONVERT, short, mp3], ["lame", "--quiet", "-b", 224, short, mp3], 1.1,
            rounds=5)

    run("lame", "--quiet", "-q", 9, long, long.with_suffix(".mp3"))
    for suffix in (".flac", ".mp3"):
        peaks = [measure([CONVERT, track.with_suffix(suffix), out]).megabytes for track in (short, long)]
        report(f"Memory for 15 minutes of {suffix}, against 3", peaks[1] / peaks[0], 1.1, f"{peaks[1]:.0f} MB")

    # A full CD: 16 tracks of 5 minutes, each checked in full (frame CRCs, the MD5, the stated length).
    tracks = []
    for number in range(16):
        track = folder / f"track{number:02}.wav"
        music(track, 300)
        run("flac", "-sf", "-5", "--delete-input-file", track)
        tracks.append(track.with_suffix(".flac"))
    compare_settled("Check 80 minutes of FLAC before a CD is written, against flac -t, all cores", [CHECK, *tracks],
                    ["flac", "-st", *tracks], 1.0)
