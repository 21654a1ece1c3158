"""Writing an ISO 9660 + Joliet image, against genisoimage."""
import random

from harness import Scratch, compare, compare_settled, driver, make_small_files, report

ISO_AND_JOLIET = 3


def make_large_files(folder):
    folder.mkdir()
    block = random.Random(1).randbytes(1 << 20)
    for number in range(8):
        (folder / f"film {number}.mkv").write_bytes(block * 256)


# The large files put 2 GiB into new pages of the cache, which costs the most and varies the most with what the machine
# did just before: that row takes the median of pairs.
for title, make, limit, way in [("50,000 small files", make_small_files, 0.7, compare),
                                ("2 GiB in 8 files", make_large_files, 0.5, compare_settled)]:
    with Scratch() as scratch:
        tree, image = scratch / "tree", scratch / "disc.iso"
        make(tree)
        ours = way(f"Image of {title}", [driver("disc_image"), ISO_AND_JOLIET, tree, image],
                   ["genisoimage", "-quiet", "-J", "-o", image, tree], limit,
                   before=lambda: image.unlink(missing_ok=True))
        report(f"Image of {title}: memory in MB", ours.megabytes, 60)
