"""The program from its start to its end: data, MP3 and Blu-ray discs from the command line, and the time to its
window."""
import os
import statistics
import subprocess
import time

from harness import (BLURAY_PEER_OPTIONS, TOLVANE, Scratch, best_of, compare, compare_settled, make_small_files, measure,
                     report, run)


def burn(image, *arguments):
    return [TOLVANE, "-hide", "-exit", "-burn", "-drive", image, *arguments]


def data_disc(scratch):
    trees, image = [scratch / "first", scratch / "second"], scratch / "disc.iso"
    for tree in trees:
        make_small_files(tree)
    options = {"before": lambda: image.unlink(missing_ok=True)}
    one, both = burn(image, "-type", "datadvd", trees[0]), burn(image, "-type", "datadvd", *trees)
    title = "Whole process, 50,000 small files"
    ours = compare(title, one, ["genisoimage", "-quiet", "-J", "-o", image, trees[0]], 1, **options)
    report(f"{title}: memory in MB", ours.megabytes, 250)
    single, double = best_of(one, both, **options)
    report(f"{title}: twice the files", double.seconds / single.seconds, 2.1, f"{double.seconds:.2f} s")


def one_file_many_times(scratch):
    """Every entry after the first needs a number, and after 1999 of them none is left."""
    (scratch / "one.txt").write_text("one")
    projects = []
    for count in (50_000, 100_000):
        rows = f'<File name="one.txt">{scratch / "one.txt"}</File>' * count
        projects.append(scratch / f"{count}.tvp")
        projects[-1].write_text(f'<TolvaneProject type="7"><DiskLabel>X</DiskLabel>{rows}</TolvaneProject>')
    image = scratch / "one.iso"
    single, double = best_of(*(burn(image, "-load", project) for project in projects),
                             before=lambda: image.unlink(missing_ok=True))
    report("Whole process, a project naming one file 50,000 times: twice the entries", double.seconds / single.seconds,
           2.1, f"{single.seconds:.2f} s, then {double.seconds:.2f} s")


def relative_list(scratch):
    """A list of 200,000 empty files and as many names that are not there, relative to the folder of the launch,
    against the same list with absolute paths, from the same folder."""
    folder, image = scratch / "listed", scratch / "list.iso"
    names = [f"{number // 1000}/{number}" for number in range(200_000)]
    for number, name in enumerate(names):
        if number % 1000 == 0:
            (folder / name).parent.mkdir(parents=True)
        (folder / name).touch()
    names += [f"gone/{number}" for number in range(200_000)]
    lists = {"relative": scratch / "relative.txt", "absolute": scratch / "absolute.txt"}
    lists["relative"].write_text("".join(f"{name}\n" for name in names))
    lists["absolute"].write_text("".join(f"{folder / name}\n" for name in names))
    relative, absolute = (["env", "-C", folder, *burn(image, "-type", "datadvd", "-list", lists[kind])]
                          for kind in ("relative", "absolute"))
    compare_settled("Whole process, a list of 200,000 relative paths to files and as many that are not there, against "
                    "the same list absolute", relative, absolute, 1.1, rounds=5,
                    before=lambda: image.unlink(missing_ok=True))


def mp3_disc(scratch):
    tracks = [scratch / f"track {number}.wav" for number in range(4)]
    for seed, track in enumerate(tracks):
        run("ffmpeg", "-f", "lavfi", "-i", f"anoisesrc=d=60:c=pink:r=44100:seed={seed}", "-ac", 2, track)
    project = scratch / "mp3.tvp"
    rows = "".join(f'<Audiotrack file="{track}"/>' for track in tracks)
    project.write_text(f'<TolvaneProject type="25"><TrackList>{rows}</TrackList></TolvaneProject>')
    compare("Whole process, MP3 disc", burn(scratch / "mp3.iso", "-load", project),
            [["lame", "--quiet", "-b", 224, "-q", 3, track, scratch / "peer.mp3"] for track in tracks], 0.3)


def bluray_title(scratch):
    """Its encoder and decoder take as many threads, and their buffers, as the cores that the process may use: each
    side is pinned by taskset to the same cores, and they take turns, five rounds."""
    clip, image, peer = scratch / "clip.mp4", scratch / "bluray.iso", scratch / "peer.m2ts"
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=8", "-f", "lavfi", "-i",
        "sine=r=48000:d=8", "-ac", 2, "-c:v", "libx264", "-preset", "superfast", "-b:v", "12M", clip)
    for name, cores in (("1 core", "0"), ("3 cores", "0-2"), ("all cores", f"0-{os.cpu_count() - 1}")):
        pinned = ["taskset", "-c", cores]
        pairs = []
        for _ in range(5):
            image.unlink(missing_ok=True)
            ours = measure([*pinned, *burn(image, "-type", "videobluray", clip)])
            theirs = measure([*pinned, "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", clip,
                              *BLURAY_PEER_OPTIONS.split(), peer])
            pairs.append((ours, theirs))
        for what, aim, figure in (("time", 1.2, lambda timing: timing.seconds),
                                  ("peak memory", 1, lambda timing: timing.megabytes)):
            ratios = sorted(figure(ours) / figure(theirs) for ours, theirs in pairs)
            mine, others = (statistics.median(figure(timing) for timing in side) for side in zip(*pairs))
            unit = "s" if what == "time" else "MB"
            report(f"Whole process, 8 s of 1080p to a Blu-ray image on {name}, against ffmpeg's encoding: {what}",
                   statistics.median(ratios), aim,
                   f"median {mine:.2f} {unit} against {others:.2f} {unit}, pairs {ratios[0]:.2f} to {ratios[-1]:.2f}")


def seconds_to_window():
    start = time.perf_counter()
    with subprocess.Popen([TOLVANE]) as program:
        search = ["xdotool", "search", "--onlyvisible", "--name", "^Tolvane by"]
        while subprocess.run(search, capture_output=True).returncode and program.poll() is None:
            pass
        seconds = time.perf_counter() - start
        program.kill()
    return seconds


def window():
    with subprocess.Popen(["Xvfb", "-displayfd", "1", "-noreset"], stdout=subprocess.PIPE, text=True) as server:
        os.environ["DISPLAY"] = ":" + server.stdout.readline().strip()
        report("Seconds until the window is up", min(seconds_to_window() for _ in range(5)), 0.5)
        server.terminate()


with Scratch() as folder:
    data_disc(folder)
    one_file_many_times(folder)
    relative_list(folder)
    mp3_disc(folder)
    bluray_title(folder)
    window()
