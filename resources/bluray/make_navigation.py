#!/usr/bin/env python3
"""Writes the Blu-ray files that are the same on all our discs: make_navigation.py FOLDER

The layouts are those of the BD-ROM format, part 3; all numbers are big-endian. FOLDER gets the files of a disc
without a menu, and a subfolder for each kind of menu.
"""

import hashlib
import pathlib
import struct
import sys

ORGANISATION_ID = 0x7FFF0001  # from the range that needs no registration
APPLICATION_ID = 1  # below 0x4000: not signed
APPLICATION_NAME = b"00000"  # of both the JAR and the BD-J object
APPLICATION_CLASS = b"com.qorsoftware.tolvane.menu.MenuXlet"


def with_length(body, size=4):
    return len(body).to_bytes(size, "big") + body


def word_aligned(data):
    return data + bytes(len(data) % 2)


# MovieObject.bdmv

def jump_title(number):
    return struct.pack(">III", 0x21810000, number, 0)


def play_playlist(number):
    return struct.pack(">III", 0x22800000, number, 0)


def movie_objects(*commands):
    """One object for each command."""
    objects = b"".join(struct.pack(">HH", 0, 1) + command for command in commands)
    return b"MOBJ0200" + bytes(32) + with_length(struct.pack(">IH", 0, len(commands)) + objects)


# index.bdmv. A player offers chapter and time search only in a title that is not interactive.

def movie_object_entry(number, interactive):
    return struct.pack(">IHHI", 1 << 30, int(interactive) << 14, number, 0)


def java_entry(interactive):
    return struct.pack(">IH5sx", 2 << 30, (2 + int(interactive)) << 14, APPLICATION_NAME)


def index(first_play, top_menu, title):
    application_info = with_length(bytes(34))
    header = b"INDX0200" + struct.pack(">II24x", 40 + len(application_info), 0)
    return header + application_info + with_length(first_play + top_menu + struct.pack(">H", 1) + title)


# The BD-J object

def short_text(text):
    return word_aligned(with_length(text, 1))


def application():
    autostart, bd_j = 1, 1
    bound_to_title_and_disc, hidden_from_user = 3, 1
    descriptor = b"".join([
        struct.pack(">H", 1 << 12),  # one profile follows
        struct.pack(">HBBBx", 1, 1, 0, 0),  # profile 1, version 1.0.0: every player
        struct.pack(">BB", 128, bound_to_title_and_disc << 6 | hidden_from_user << 4),  # after the priority
        word_aligned(with_length(b"eng" + with_length(b"Menu", 1), 2)),
        short_text(b"") + bytes(2),  # no icon
        short_text(APPLICATION_NAME),  # base directory
        short_text(b""),  # class path extension
        short_text(APPLICATION_CLASS),
        short_text(b""),  # no parameters
    ])
    identity = struct.pack(">BBIH", autostart, bd_j << 4, ORGANISATION_ID, APPLICATION_ID)
    return identity + bytes(2) + with_length(bytes(4) + descriptor)


def java_object():
    full_hd, jar, all_playlists = 1, 1, 1 << 20
    sections = [
        with_length(b"*****" + struct.pack(">B4x", full_hd << 4)),  # terminal: the player's own default font
        with_length(struct.pack(">BxB5s3s3x", 1, jar, APPLICATION_NAME, b"*.*")),  # cached, for any language
        with_length(struct.pack(">I", all_playlists)),
        with_length(struct.pack(">Bx", 1) + application()),
        bytes(4),  # the playback keys stay the player's
        word_aligned(with_length(b".", 2)),  # file access
    ]
    starts = [48 + sum(map(len, sections[:i])) for i in range(len(sections))]
    return b"BDJO0200" + struct.pack(">6I16x", *starts) + b"".join(sections)


def disc_id(kind):
    # Players keep an application's stored data under this number. Ours stores nothing, so discs may share it.
    number = hashlib.sha256(f"tolvane {kind}".encode()).digest()[:16]
    return b"BDID0200" + struct.pack(">II24xI16s44x", 40, 0, ORGANISATION_ID, number)


def write(folder, files):
    folder.mkdir(parents=True, exist_ok=True)
    for name, content in files.items():
        (folder / name).write_bytes(content)


def main(folder):
    start = movie_object_entry(0, interactive=True)
    write(folder, {
        "index.bdmv": index(start, start, movie_object_entry(1, interactive=False)),
        "MovieObject.bdmv": movie_objects(jump_title(1), play_playlist(0)),
    })
    for kind in "simpleplay", "multititle":
        write(folder / kind, {
            "index.bdmv": index(start, java_entry(interactive=True), java_entry(interactive=False)),
            "MovieObject.bdmv": movie_objects(jump_title(1)),
            "00000.bdjo": java_object(),
            "id.bdmv": disc_id(kind),
        })


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]))
