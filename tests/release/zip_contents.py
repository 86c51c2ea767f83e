#!/usr/bin/env python3
"""What the zip a user downloads holds, made again by CPack from what the build made, as the
package target makes it:

  zip_contents.py pack WORK --cpack CPACK --config CPACK_CONFIG
      the zip, written into WORK, and its listing
  zip_contents.py check WORK --map MAP --licence LICENSE --own FOLDER...
      it holds README.txt with CR LF line ends, the project's LICENSE, and in
      THIRD-PARTY-NOTICES.txt the notice of every Debian package whose archive or object file the
      program's link map shows linked in (cmake/third_party_notices.py check)
  zip_contents.py rejects WORK --map MAP --licence LICENSE --own FOLDER...
      that check refuses the same zip with one package's notice taken out, with one line of a
      notice taken out, with README.txt's line ends made LF, and a map that names no library

The later steps use the zip that "pack" leaves in WORK.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOTICES_SCRIPT = os.path.join(ROOT, "cmake", "third_party_notices.py")
ZIP_SCRIPT = os.path.join(ROOT, "cmake", "reproducible_zip.py")
RULE = b"=" * 80
TITLES = (b"Debian package: ", b"Licence text: ")


def say(line):
    print(f"zip_contents: {line}", flush=True)


def the_zip(work):
    zips = glob.glob(os.path.join(work, "Orbelin-*-win64.zip"))
    if len(zips) != 1:
        sys.exit(f"zip_contents: {len(zips)} zips in {work}, not one; the pack step makes it")
    return zips[0]


def pack(args):
    os.makedirs(args.work, exist_ok=True)
    for old in glob.glob(os.path.join(args.work, "*.zip")):
        os.remove(old)
    result = subprocess.run([args.cpack, "-G", "ZIP", "--config", args.config, "-B", args.work],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"zip_contents: CPack failed:\n{result.stdout}{result.stderr}")
    with zipfile.ZipFile(the_zip(args.work)) as archive:
        for info in archive.infolist():
            say(f"{info.file_size:>8}  {info.filename}")
    return 0


def run_check(args, zip_path, map_path):
    """The check's exit status and what it printed."""
    result = subprocess.run([sys.executable, NOTICES_SCRIPT, "check", "--map", map_path,
                             "--own", *args.own, "--zip", zip_path, "--licence", args.licence],
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stdout + result.stderr


def check(args):
    status, output = run_check(args, the_zip(args.work), args.map)
    print(output, end="")
    return status


def changed(zip_path, name, change, output):
    """The zip with one entry's bytes changed, written as a release rewrites an entry: every other
    entry, name and date as they were."""
    with zipfile.ZipFile(zip_path) as archive:
        entry = next(n for n in archive.namelist() if n.rsplit("/", 1)[-1] == name)
        data = change(archive.read(entry))
    with open(output + ".entry", "wb") as f:
        f.write(data)
    subprocess.run([sys.executable, ZIP_SCRIPT, "--from", zip_path, "--replace", entry,
                    output + ".entry", "--output", output], check=True)
    return output


def headings(lines):
    return [i for i in range(len(lines) - 1) if lines[i] == RULE and lines[i + 1].startswith(TITLES)]


def first_notice(data):
    """The first package notice's heading index, the next heading's, and the lines."""
    lines = data.split(b"\r\n")
    found = headings(lines)
    first = next(i for i in found if lines[i + 1].startswith(TITLES[0]))
    return first, found[found.index(first) + 1], lines


def without_first_notice(data):
    first, following, lines = first_notice(data)
    return b"\r\n".join(lines[:first] + lines[following:])


def first_notice_a_line_short(data):
    _, following, lines = first_notice(data)
    last = max(i for i in range(following) if lines[i])
    return b"\r\n".join(lines[:last] + lines[last + 1:])


def rejects(args):
    zip_path = the_zip(args.work)
    with zipfile.ZipFile(zip_path) as archive:
        notices = archive.read(next(n for n in archive.namelist()
                                    if n.endswith("/THIRD-PARTY-NOTICES.txt")))
    first, _, lines = first_notice(notices)
    packages = lines[first + 1][len(TITLES[0]):].decode().split(", ")
    empty_map = os.path.join(args.work, "empty.map")
    with open(empty_map, "w", encoding="utf-8") as f:
        f.write("Archive member included to satisfy reference by file (symbol)\n\n")

    notices_name = "THIRD-PARTY-NOTICES.txt"
    cases = [
        (f"without the notice of {', '.join(packages)}",
         changed(zip_path, notices_name, without_first_notice,
                 os.path.join(args.work, "no-first-notice.zip")), args.map,
         [rf"{notices_name} lacks the notice of the Debian package {re.escape(package)}, whose "
          r".+ the link took into Orbelin\.exe" for package in packages]),
        ("with the last line of that notice taken out",
         changed(zip_path, notices_name, first_notice_a_line_short,
                 os.path.join(args.work, "notice-line-missing.zip")), args.map,
         [rf"{notices_name} holds a notice of {re.escape(package)} \(.+\) that is not "
          r"/usr/share/doc/.+/copyright as installed" for package in packages]),
        ("with README.txt's line ends made LF",
         changed(zip_path, "README.txt", lambda data: data.replace(b"\r\n", b"\n"),
                 os.path.join(args.work, "readme-lf.zip")), args.map,
         [r"README\.txt is empty or has a line end that is not CR LF"]),
        ("against a link map that names no library", zip_path, empty_map,
         [r"names no library from outside the project"]),
    ]
    failures = 0
    for what, case_zip, case_map, patterns in cases:
        status, output = run_check(args, case_zip, case_map)
        missing = [p for p in patterns if not re.search(p, output, re.M)]
        if status == 0 or missing:
            failures += 1
            say(f"{what}: the check {'passed' if status == 0 else 'failed'} but did not say "
                f"{missing or 'why'}:\n{output}")
        else:
            say(f"{what}: refused, as it should be:")
            for line in output.splitlines():
                say(f"  {line}")
    if failures:
        say(f"{failures} of {len(cases)} zips that lack something were not refused as they should be")
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=["pack", "check", "rejects"])
    parser.add_argument("work", help="the folder the zip is written to and read from")
    parser.add_argument("--cpack", help="pack: the cpack program")
    parser.add_argument("--config", help="pack: the build's CPackConfig.cmake")
    parser.add_argument("--map", help="the program's link map")
    parser.add_argument("--licence", help="the project's LICENSE")
    parser.add_argument("--own", nargs="+", default=[], help="the project's own folders")
    args = parser.parse_args()
    if args.step == "pack":
        if not args.cpack or not args.config:
            parser.error("pack needs --cpack and --config")
        return pack(args)
    if not args.map or not args.licence or not args.own:
        parser.error(f"{args.step} needs --map, --licence and --own")
    return check(args) if args.step == "check" else rejects(args)


if __name__ == "__main__":
    sys.exit(main())
