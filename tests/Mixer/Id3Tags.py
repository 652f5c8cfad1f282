#!/usr/bin/env python3
"""Writes ID3 tags for the mixing library's tests. Several tags can be written in one run,
their arguments separated by a lone "+".

  Id3Tags.py v2 MAJOR OUT [--footer] ID=ENCODING:TEXT ...
      An ID3v2 tag of major version 2, 3 or 4 holding one text frame per argument.
      ENCODING is the frame's text encoding byte: 0 Latin-1, 1 UTF-16 with a byte-order
      mark (little-endian), 2 UTF-16 big-endian, 3 UTF-8. --footer adds the footer
      ("3DI") and sets the footer flag.
  Id3Tags.py v1 OUT TITLE ARTIST ALBUM YEAR COMMENT TRACK GENRE
      A 128-byte ID3v1 tag; TRACK 0 leaves the comment's last two bytes to the comment.
"""
import struct
import sys


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def text_bytes(encoding, text):
    if encoding == 0:
        return text.encode("latin-1")
    if encoding == 1:
        return b"\xff\xfe" + text.encode("utf-16-le")
    if encoding == 2:
        return text.encode("utf-16-be")
    return text.encode("utf-8")


def v2(major, out, args):
    footer = "--footer" in args
    frames = b""
    for arg in args:
        if arg == "--footer":
            continue
        frame_id, rest = arg.split("=", 1)
        encoding, text = rest.split(":", 1)
        data = bytes([int(encoding)]) + text_bytes(int(encoding), text)
        if major <= 2:
            frames += frame_id.encode("ascii") + struct.pack(">I", len(data))[1:] + data
        else:
            frames += frame_id.encode("ascii") + struct.pack(">I", len(data)) + b"\0\0" + data
    flags = 0x10 if footer else 0
    tag = b"ID3" + bytes([major, 0, flags]) + syncsafe(len(frames)) + frames
    if footer:
        tag += b"3DI" + bytes([major, 0, flags]) + syncsafe(len(frames))
    with open(out, "wb") as f:
        f.write(tag)


def v1(out, title, artist, album, year, comment, track, genre):
    def field(text, size):
        return text.encode("latin-1")[:size].ljust(size, b"\0")

    track = int(track)
    note = field(comment, 28) + bytes([0, track]) if track else field(comment, 30)
    tag = b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + note
    tag += bytes([int(genre)])
    with open(out, "wb") as f:
        f.write(tag)


def main(argv):
    jobs = [[]]
    for arg in argv[1:]:
        if arg == "+":
            jobs.append([])
        else:
            jobs[-1].append(arg)
    for job in jobs:
        if len(job) >= 3 and job[0] == "v2":
            v2(int(job[1]), job[2], job[3:])
        elif len(job) == 9 and job[0] == "v1":
            v1(*job[1:])
        else:
            sys.stderr.write(__doc__)
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
