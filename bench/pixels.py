"""Pixel conversion and scaling against swscale."""
from harness import driver, report, run

for line in run(driver("pixels")).splitlines():
    title, ours, peer = line.split("\t")
    report(f"{title}, against swscale", float(ours) / float(peer), 1.5, f"{float(ours):.2f} ms against {float(peer):.2f} ms")
