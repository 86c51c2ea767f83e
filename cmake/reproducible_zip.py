#!/usr/bin/env python3
"""Writes a zip that depends only on the files' names and contents and one given date.

Every entry carries the same date (UTC), no owner and no extra fields; entries are in byte order
of their names; a file is stored as executable (0755) or not (0644) and nothing more of its mode.
"""
import argparse
import os
import sys
import time
import zipfile

# A zip cannot hold a date before this (1980-01-01 00:00:00 UTC).
EARLIEST = 315532800


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="folder whose files go into the zip")
    parser.add_argument("--prefix", default="", help="folder name the entries are put under")
    parser.add_argument("--epoch", type=int, required=True, help="date of every entry, in seconds")
    parser.add_argument("--output", required=True, help="the zip to write (replaced)")
    args = parser.parse_args()

    date_time = time.gmtime(max(args.epoch, EARLIEST))[:6]
    entries = []
    for folder, _, files in os.walk(args.root):
        for name in files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, args.root).replace(os.sep, "/")
            entries.append(((args.prefix + relative).encode("utf-8"), path))
    if not entries:
        sys.exit(f"reproducible_zip: no files under {args.root}")
    entries.sort()

    temporary = args.output + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name.decode("utf-8"), date_time)
            info.create_system = 3  # Unix, so that the mode below means what it says
            executable = os.stat(path).st_mode & 0o111
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), zipfile.ZIP_DEFLATED, 9)
    os.replace(temporary, args.output)


if __name__ == "__main__":
    main()
