#!/usr/bin/env python3
"""The notices of the libraries a program is linked with, from the Debian packages they came from.

  third_party_notices.py write --map MAP [--map MAP...] --own DIR... --output FILE [--depfile FILE]
  third_party_notices.py check --map MAP --own DIR... --zip ZIP --licence LICENSE

GNU ld's link map (-Wl,-Map=MAP) names each archive member the link took and each object file it
loaded whole. Every one of those from outside the project's own folders (DIR...; a relative path is
the project's too, since the toolchain's are absolute) is looked up with dpkg, and the copyright
file of the package that owns it, /usr/share/doc/<package>/copyright, is its notice: its copyright
holders and licence terms as Debian records them for the version installed. A new toolchain brings
its own. The full texts of the licences those files name by a path in /usr/share/common-licenses/
follow them, since a Windows user has no such folder. Several maps (programs shipped together)
give one file for all of them.

write puts all of that into one text file with CR LF line ends, the same bytes for the same map and
packages. check fails unless a release zip holds README.txt (CR LF), the project's LICENSE and a
THIRD-PARTY-NOTICES.txt with the notice of every package the map calls for and every licence text
those notices name, word for word as installed now.
"""
import argparse
import os
import re
import subprocess
import sys
import textwrap
import zipfile

NOTICES = "THIRD-PARTY-NOTICES.txt"
DOCS = "/usr/share/doc"
LICENCES = "/usr/share/common-licenses"
RULE = b"=" * 80
PACKAGE_LINE = b"Debian package: "
LICENCE_LINE = b"Licence text: "


class Refused(Exception):
    """What makes a notice impossible to write, or a zip fall short."""


# --- What the link took. ---

def linked_inputs(map_text):
    """The files the link took code from: archives it included members of, and objects it loaded."""
    inputs = set()
    members = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included"):
            members = True
            continue
        if members and line and not line[0].isspace():
            # "archive(member)", then the file and symbol that called for it, on this line or the
            # next; the section ends at the next heading.
            found = re.match(r"([^(]+)\(([^()]*)\)", line)
            if found:
                inputs.add(found.group(1))
                continue
            members = False
        loaded = re.match(r"LOAD (.+)$", line)
        if loaded and os.path.isfile(loaded.group(1)):
            with open(loaded.group(1), "rb") as f:
                if f.read(8) != b"!<arch>\n":  # an archive counts only for the members it gave
                    inputs.add(loaded.group(1))
    return inputs


def foreign_inputs(map_path, own, built_from=None):
    """{path: file name} of what the link took from outside the project's folders. built_from
    names archives the build made itself from sources it did not write ({archive name: a file of
    those sources}): such an archive counts as that file's, wherever the build put it."""
    try:
        with open(map_path, encoding="utf-8", errors="replace") as f:
            inputs = linked_inputs(f.read())
    except OSError as error:
        raise Refused(f"cannot read the link map: {error}") from error
    own = [os.path.realpath(folder) + os.sep for folder in own]
    foreign = {}
    for path in inputs:
        if os.path.basename(path) in (built_from or {}):
            source = built_from[os.path.basename(path)]
            names = set(foreign.get(source, "").split(", ")) - {""}
            foreign[source] = ", ".join(sorted(names | {os.path.basename(path)}))
            continue
        if not os.path.isabs(path):
            continue
        path = os.path.normpath(path)
        if any(os.path.realpath(path).startswith(folder) for folder in own):
            continue
        foreign[path] = os.path.basename(path)
    if not foreign:
        raise Refused(f"{map_path} names no library from outside the project: "
                      "not a GNU ld link map of a program built with this toolchain")
    return foreign


# --- Who it came from. ---

def candidates_of(path):
    """The names dpkg may know a file by: as the linker gave it, resolved, and, where /lib is
    /usr/lib, either way."""
    names = [path, os.path.realpath(path)]
    for name in list(names):
        names.append(name[4:] if name.startswith("/usr/") else "/usr" + name)
    return list(dict.fromkeys(names))


def owners(paths):
    """{path: [package...]} as dpkg says, asked once for all: a path no package owns has none."""
    asked = {path: candidates_of(path) for path in paths}
    every = sorted({name for names in asked.values() for name in names})
    result = subprocess.run(["dpkg-query", "-S", *every], capture_output=True, text=True,
                            check=False) if every else None
    owned = {}
    for line in result.stdout.splitlines() if result else []:
        # "package[:arch][, package...]: path"; diversions are reported on lines of their own.
        packages, separator, name = line.partition(": ")
        if separator and not line.startswith("diversion ") and name in every:
            owned.setdefault(name, set()).update(
                package.split(":")[0].strip() for package in packages.split(", "))
    return {path: sorted(next((owned[name] for name in names if name in owned), []))
            for path, names in asked.items()}


def notices_of(foreign):
    """[(packages, files, copyright file)], one for each copyright file, in a fixed order."""
    by_copyright = {}
    owned = owners(foreign)
    for path, name in sorted(foreign.items()):
        packages = owned[path]
        if not packages:
            raise Refused(f"no Debian package owns {path}, so its licence is unknown; "
                          "build with the toolchain scripts/setup installs")
        for package in packages:
            copyright_file = os.path.join(DOCS, package, "copyright")
            if not os.path.isfile(copyright_file):
                raise Refused(f"{package}, which {path} comes from, has no {copyright_file}")
            # Packages of one source may share one documentation folder, and so one notice: it is
            # named by where it really is.
            entry = by_copyright.setdefault(os.path.realpath(copyright_file), (set(), set()))
            entry[0].add(package)
            entry[1].add(name)
    return sorted((sorted(packages), sorted(files), real)
                  for real, (packages, files) in by_copyright.items())


def licences_named(text):
    """The files of /usr/share/common-licenses/ a copyright file names, as {real path: names}."""
    named = {}
    for name in re.findall(rb"/usr/share/common-licenses/([A-Za-z0-9][A-Za-z0-9.+_-]*)", text):
        name = name.decode("ascii").rstrip(".")
        path = os.path.join(LICENCES, name)
        if os.path.isfile(path):
            named.setdefault(os.path.realpath(path), set()).add(name)
    return named


def read(path):
    with open(path, "rb") as f:
        return f.read()


def lf(data):
    """A text's lines with LF ends, without blank lines around it: as a notice holds it."""
    return data.replace(b"\r\n", b"\n").strip(b"\n")


def escape(path):
    """A path as a depfile names it."""
    return path.replace("\\", "\\\\").replace(" ", "\\ ")


# --- The notices file. ---

def heading(lines):
    return [RULE, *lines, RULE, b""]


def write(foreign, output, depfile, bundle=False):
    notices = notices_of(foreign)
    read_files = [shown for _, _, shown in notices]
    licences = {}
    for _, _, shown in notices:
        for path, names in licences_named(read(shown)).items():
            licences.setdefault(path, set()).update(names)

    if bundle:
        intro = ("Beside the project's own code, whose licence is in LICENSE, the programs of this "
                 "test bundle hold code from the libraries below, which the compiler linked into "
                 "them.")
        title = b"Notices of the libraries linked into the programs of this bundle"
    else:
        intro = ("Orbelin.exe is one file: beside the program's own code, whose licence is in "
                 "LICENSE, it holds code from the libraries below, which the compiler linked into "
                 "it.")
        title = b"Notices of the libraries linked into Orbelin.exe"
    intro += (" For each, the copyright holders and licence terms follow, as the Debian package it "
              "was built from records them; after them, the full text of each licence they name "
              f"by a path in {LICENCES}/.")
    lines = [title, b"=" * len(title), b""]
    lines += [line.encode() for line in textwrap.wrap(intro, 78)]
    lines.append(b"")
    for packages, files, _ in notices:
        lines += [f"  {', '.join(packages)}:".encode()]
        lines += [line.encode() for line in textwrap.wrap(", ".join(files), 74,
                                                          initial_indent="    ",
                                                          subsequent_indent="    ")]
    lines.append(b"")
    for packages, files, shown in notices:
        linked = textwrap.wrap("Linked in: " + ", ".join(files), 80, subsequent_indent="  ")
        lines += heading([PACKAGE_LINE + ", ".join(packages).encode(),
                          *(line.encode() for line in linked), b"Notice: " + shown.encode()])
        lines += [lf(read(shown)), b""]
    for path, names in sorted(licences.items()):
        others = sorted(names - {os.path.basename(path)})
        also = f" (also named {', '.join(others)} there)" if others else ""
        lines += heading([LICENCE_LINE + f"{path}{also}".encode()])
        lines += [lf(read(path)), b""]
        read_files.append(path)
    data = b"\n".join(lines).rstrip(b"\n") + b"\n"

    temporary = output + ".part"
    with open(temporary, "wb") as f:
        f.write(data.replace(b"\n", b"\r\n"))
    os.replace(temporary, output)
    if depfile:
        with open(depfile, "w", encoding="utf-8") as f:
            f.write(f"{escape(output)}: {' '.join(escape(p) for p in sorted(set(read_files)))}\n")


# --- The check of a zip. ---

def sections(notices):
    """{("package", name) or ("licence", path): body} of a notices file, its line ends made LF."""
    lines = notices.replace(b"\r\n", b"\n").split(b"\n")
    titles = (PACKAGE_LINE, LICENCE_LINE)
    starts = [index for index in range(len(lines) - 1)
              if lines[index] == RULE and lines[index + 1].startswith(titles)]
    found = {}
    for start, stop in zip(starts, starts[1:] + [len(lines)]):
        if RULE not in lines[start + 1:stop]:
            continue
        end = lines.index(RULE, start + 1)
        title, body = lines[start + 1], b"\n".join(lines[end + 1:stop]).strip(b"\n")
        if title.startswith(PACKAGE_LINE):
            for package in title[len(PACKAGE_LINE):].split(b", "):
                found[("package", package.decode())] = body
        else:
            found[("licence", title[len(LICENCE_LINE):].split(b" ")[0].decode())] = body
    return found


def check(foreign, zip_path, licence):
    problems = []
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile) as error:
        raise Refused(f"cannot read {zip_path}: {error}") from error
    with archive:
        names = archive.namelist()
        programs = [name for name in names if name.rsplit("/", 1)[-1] == "Orbelin.exe"]
        if len(programs) != 1:
            raise Refused(f"{zip_path} holds {len(programs)} Orbelin.exe, not one")
        folder = programs[0][:-len("Orbelin.exe")]
        entry = {}
        for name in ("README.txt", "LICENSE", NOTICES):
            if folder + name in names:
                entry[name] = archive.read(folder + name)
            else:
                problems.append(f"the zip has no {folder + name} beside Orbelin.exe")

    for name in ("README.txt", NOTICES):
        data = entry.get(name)
        if data is not None and (not data or re.search(rb"(?<!\r)\n|\r(?!\n)", data)):
            problems.append(f"{folder + name} is empty or has a line end that is not CR LF")
    if "LICENSE" in entry and entry["LICENSE"] != read(licence):
        problems.append(f"{folder}LICENSE is not the project's {licence}")

    found = sections(entry.get(NOTICES, b""))
    by_package = {}
    owned = owners(foreign)
    for path, name in sorted(foreign.items()):
        if not owned[path]:
            problems.append(f"the link took {path} into Orbelin.exe, but no Debian package owns "
                            "it, so nothing says what its notice is")
        for package in owned[path]:
            by_package.setdefault(package, set()).add(name)
    licences = set()
    for package, files in sorted(by_package.items()):
        files = ", ".join(sorted(files))
        copyright_file = os.path.join(DOCS, package, "copyright")
        body = found.get(("package", package))
        if body is None:
            problems.append(f"{NOTICES} lacks the notice of the Debian package {package}, "
                            f"whose {files} the link took into Orbelin.exe")
        elif not os.path.isfile(copyright_file) or body != lf(read(copyright_file)):
            problems.append(f"{NOTICES} holds a notice of {package} ({files}) that is not "
                            f"{copyright_file} as installed")
        else:
            print(f"check: {package}: {files}: its notice is in {NOTICES}")
        if os.path.isfile(copyright_file):
            licences.update(licences_named(read(copyright_file)))
    for path in sorted(licences):
        body = found.get(("licence", path))
        if body is None or body != lf(read(path)):
            problems.append(f"{NOTICES} lacks the full text of {path}, which a notice names")
    for problem in problems:
        print(f"check: {problem}", file=sys.stderr)
    if problems:
        raise Refused(f"{zip_path}: {len(problems)} problem(s)")
    print(f"check: {zip_path} holds README.txt, LICENSE and the notices of "
          f"{len(by_package)} package(s) and {len(licences)} licence text(s)")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=["write", "check"])
    parser.add_argument("--map", required=True, action="append",
                        help="the link map of the program; again for each program of a bundle")
    parser.add_argument("--own", nargs="+", default=[], help="the project's own folders")
    parser.add_argument("--output", help="write: the notices file to write (replaced)")
    parser.add_argument("--depfile", help="write: a depfile naming what the notices were read from")
    parser.add_argument("--built-from", action="append", default=[], metavar="ARCHIVE=FILE",
                        help="an archive the build made from sources of another's, and one file "
                             "of those sources (GoogleTest's, say), whose package owns it")
    parser.add_argument("--bundle", action="store_true",
                        help="write: the notices of the test bundle's programs, not of Orbelin.exe")
    parser.add_argument("--zip", help="check: the release zip")
    parser.add_argument("--licence", help="check: the project's LICENSE")
    args = parser.parse_args()
    try:
        built_from = {}
        for pair in args.built_from:
            archive, _, source = pair.partition("=")
            built_from[archive] = source
        foreign = {}
        for map_path in args.map:
            for path, names in foreign_inputs(map_path, args.own, built_from).items():
                both = set(foreign.get(path, "").split(", ")) | set(names.split(", "))
                foreign[path] = ", ".join(sorted(both - {""}))
        if args.step == "write":
            if not args.output:
                parser.error("write needs --output")
            write(foreign, args.output, args.depfile, args.bundle)
        else:
            if not args.zip or not args.licence:
                parser.error("check needs --zip and --licence")
            check(foreign, args.zip, args.licence)
    except Refused as error:
        print(f"third_party_notices: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
