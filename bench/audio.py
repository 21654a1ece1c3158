"""Decoding FLAC against flac, encoding MP3 against lame, memory against the length of the track, and the checks
that an audio CD runs before it is written against flac -t."""
import statistics

from harness import Scratch, best_of, compare, compare_settled, driver, measure, report, run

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

    # A project's blocks are laid out once: ten times the blocks take ten times as long, not a hundred.
    projects = []
    for count in (100_000, 1_000_000):
        blocks = "".join(f'<waveblock start="{10 * index}"><silentblockfile len="10"/></waveblock>'
                         for index in range(count))
        projects.append(folder / f"{count}.aup")
        projects[-1].write_text(f'<?xml version="1.0"?><project projname="none"><wavetrack rate="44100"><waveclip>'
                                f'<sequence>{blocks}</sequence></waveclip></wavetrack></project>')
    pairs = [best_of(*([CONVERT, project, out] for project in projects), rounds=1) for _ in range(5)]
    ratios = sorted(large.seconds / small.seconds for small, large in pairs)
    times = sorted(large.seconds for _, large in pairs)
    report("Audacity project of 1,000,000 blocks, as a ratio to 100,000", statistics.median(ratios), 12,
           f"median {statistics.median(times):.2f} s ({times[0]:.2f} to {times[-1]:.2f}), ratios {ratios[0]:.2f} to "
           f"{ratios[-1]:.2f}, {max(large.megabytes for _, large in pairs):.0f} MB")
