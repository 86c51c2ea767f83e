#!/usr/bin/env python3
"""Writes a zip that depends only on the files' names and contents and one given date.

Every entry carries the same date (UTC), no owner and no extra fields; entries are in byte order
of their names; a file is stored as executable (0755) or not (0644) and nothing more of its mode.

With --from ZIP --replace NAME FILE it writes such a zip again with one entry's bytes taken from
FILE, and every other entry, every name, date, mode and the order as they were: a release puts the
signed program in place of the unsigned one this way.
"""
import argparse
import os
import subprocess
import sys
import time
import zipfile

# A zip cannot hold a date before this (1980-01-01 00:00:00 UTC).
EARLIEST = 315532800


def commit_epoch(source_dir, git="git"):
    """The date every entry carries: SOURCE_DATE_EPOCH if the builder sets it, else the date of the
    commit checked out in source_dir, else (no git, no commit) the earliest date a zip can hold."""
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if git:
        result = subprocess.run([git, "-C", source_dir, "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=False)
        stamp = result.stdout.strip()
        if result.returncode == 0 and stamp.isdigit():
            return int(stamp)
    return EARLIEST


def add(archive, info, data):
    archive.writestr(info, data, zipfile.ZIP_DEFLATED, 9)


def replace_entry(source, name, replacement, output):
    with open(replacement, "rb") as f:
        data = f.read()
    temporary = output + ".part"
    with zipfile.ZipFile(source) as original, zipfile.ZipFile(temporary, "w") as archive:
        names = [info.filename for info in original.infolist()]
        if name not in names:
            sys.exit(f"reproducible_zip: {source} has no entry {name}")
        for old in original.infolist():
            info = zipfile.ZipInfo(old.filename, old.date_time)
            info.create_system = old.create_system
            info.external_attr = old.external_attr
            add(archive, info, data if old.filename == name else original.read(old))
    os.replace(temporary, output)


def write_zip(root, prefix, epoch, output):
    """The zip of every file under root, each named prefix + its path there."""
    date_time = time.gmtime(max(epoch, EARLIEST))[:6]
    entries = []
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            entries.append(((prefix + relative).encode("utf-8"), path))
    if not entries:
        sys.exit(f"reproducible_zip: no files under {root}")
    entries.sort()

    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name.decode("utf-8"), date_time)
            info.create_system = 3  # Unix, so that the mode below means what it says
            executable = os.stat(path).st_mode & 0o111
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            with open(path, "rb") as source:
                add(archive, info, source.read())
    os.replace(temporary, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", help="folder whose files go into the zip")
    parser.add_argument("--prefix", default="", help="folder name the entries are put under")
    parser.add_argument("--epoch", type=int, help="date of every entry, in seconds")
    parser.add_argument("--epoch-of", metavar="SOURCE_DIR",
                        help="in place of --epoch: the date of the commit checked out there")
    parser.add_argument("--git", default="git", help="with --epoch-of: the git to ask")
    parser.add_argument("--from", dest="source", help="a zip to write again with one entry replaced")
    parser.add_argument("--replace", nargs=2, metavar=("NAME", "FILE"),
                        help="with --from: the entry to replace and the file with its new bytes")
    parser.add_argument("--output", required=True, help="the zip to write (replaced)")
    args = parser.parse_args()
    if args.source:
        if not args.replace:
            parser.error("--from needs --replace NAME FILE")
        replace_entry(args.source, args.replace[0], args.replace[1], args.output)
        return
    if args.epoch is None and args.epoch_of is not None:
        args.epoch = commit_epoch(args.epoch_of, args.git)
    if args.root is None or args.epoch is None:
        parser.error("--root and --epoch (or --epoch-of) are needed")

    write_zip(args.root, args.prefix, args.epoch, args.output)


if __name__ == "__main__":
    main()
