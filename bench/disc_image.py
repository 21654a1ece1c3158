"""Writing an ISO 9660 + Joliet image, against genisoimage."""
import random

from harness import Scratch, compare, driver, report

ISO_AND_JOLIET = 3


def make_small_files(folder):
    noise = random.Random(1)
    for number in range(50_000):
        path = folder / f"folder {number // 250}" / f"document number {number}.txt"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(noise.randbytes(noise.randrange(100, 8000)))


def make_large_files(folder):
    folder.mkdir()
    block = random.Random(1).randbytes(1 << 20)
    for number in range(8):
        (folder / f"film {number}.mkv").write_bytes(block * 256)


for title, make, limit in [("50,000 small files", make_small_files, 0.7), ("2 GiB in 8 files", make_large_files, 0.6)]:
    with Scratch() as scratch:
        tree, image = scratch / "tree", scratch / "disc.iso"
        make(tree)
        ours = compare(f"Image of {title}", [driver("disc_image"), ISO_AND_JOLIET, tree, image],
                       ["genisoimage", "-quiet", "-J", "-o", image, tree], limit,
                       before=lambda: image.unlink(missing_ok=True))
        report(f"Image of {title}: memory in MB", ours.megabytes, 60)
