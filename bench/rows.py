"""Filling a list or a tree must take a moment, and only twice as long for twice the rows."""
from harness import Scratch, driver, report, run

ROWS = 50_000


def seconds(kind, rows):
    return min(float(run(driver("rows"), kind, rows)) for _ in range(3))


with Scratch():
    for kind in ("list", "tree"):
        once, twice = seconds(kind, ROWS), seconds(kind, 2 * ROWS)
        report(f"Fill and draw a {kind} of {ROWS:,} rows, seconds", once, 1)
        report(f"Twice the rows in a {kind}, as a ratio", twice / once, 2.5, f"{twice:.2f} s")
