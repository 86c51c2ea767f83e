#!/usr/bin/env python3
"""The test bundle: the Windows build's tests, with the program, what they read and a runner, in
one zip that runs on a Windows machine with nothing installed.

  make_bundle.py --ctest CTEST --build-dir DIR --source-dir DIR [--emulator A|B|...]
                 --program EXE --runner EXE [--test-program EXE...] --map EXE=MAP...
                 --readme FILE --licence FILE --stem NAME --output ZIP

The list of tests is CTest's own (ctest --show-only=json-v1), so that no test is listed twice. A
test whose command is one of the build's Windows programs, run through the cross-compiling
emulator or straight, goes into the bundle's list (tests.txt) with its time limit, resource locks,
ways of skipping and environment; every path it is given is a file or folder of the bundle. A test
labelled "disposable: <why>" changes the machine or the user's own settings and folders: the runner
runs it only when told the machine is a throw-away one. Any other test must be labelled
"on-linux: <why>", and is listed, with that reason, as one Windows cannot run. A test property the
runner cannot honour stops the bundle rather than being dropped.

A file or folder of the source that a test reads goes into data/, with the LICENSE of the folder
it comes from where that folder has one of its own: third-party data keeps its licence. The
notices of the libraries linked into the bundle's programs are written from their link maps
(cmake/third_party_notices.py).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "cmake"))
import reproducible_zip  # noqa: E402  pylint: disable=wrong-import-position

LINUX = "on-linux: "
DISPOSABLE = "disposable: "
# What the runner does with each property; any other stops the bundle.
IGNORED = {"WORKING_DIRECTORY"}  # the runner gives each test a working folder of its own


class Refused(Exception):
    """A test the bundle cannot carry as CTest runs it."""


def under(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return path == folder or path.startswith(folder + os.sep)


class Bundle:
    def __init__(self, args):
        self.args = args
        self.files = {}  # bundle path -> file or folder to copy
        self.programs = {}  # build path -> bundle path
        self.add(os.path.realpath(args.program), "Orbelin.exe")
        self.programs[os.path.realpath(args.program)] = "Orbelin.exe"

    def add(self, source, target):
        if target in self.files and self.files[target] != source:
            raise Refused(f"two files would be {target}: {self.files[target]} and {source}")
        self.files[target] = source

    def program(self, path):
        """The bundle path of one of the build's Windows programs."""
        real = os.path.realpath(path)
        if real in self.programs:
            return self.programs[real]
        if not path.lower().endswith(".exe") or not under(real, self.args.build_dir):
            raise Refused(f"{path} is not a Windows program of this build")
        target = "tests/" + os.path.basename(real)
        self.add(real, target)
        self.programs[real] = target
        return target

    def path(self, value):
        """A path a test is given, as a path inside the bundle ("{bundle}" is its folder)."""
        real = os.path.realpath(value)
        if under(real, self.args.build_dir) and real.lower().endswith(".exe"):
            target = self.program(value)
        elif under(real, self.args.source_dir) and not under(real, self.args.build_dir):
            source = os.path.realpath(self.args.source_dir)
            target = "data/" + os.path.relpath(real, source).replace(os.sep, "/")
            self.add(real, target)
            folder = os.path.dirname(real)
            while folder != source and under(folder, source):
                licence = os.path.join(folder, "LICENSE")
                if os.path.isfile(licence):
                    self.add(licence, "data/" + os.path.relpath(licence, source).replace(os.sep, "/"))
                    break
                folder = os.path.dirname(folder)
        else:
            raise Refused(f"{value} is neither a program of the build nor a file of the source")
        return "{bundle}\\" + target.replace("/", "\\")

    def entry(self, test, emulator):
        """The test's line of tests.txt."""
        name = test["name"]
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = properties.pop("LABELS", [])
        linux = [label[len(LINUX):] for label in labels if label.startswith(LINUX)]
        disposable = [label[len(DISPOSABLE):] for label in labels if label.startswith(DISPOSABLE)]
        command = test["command"]
        if emulator and command[:len(emulator)] == emulator:
            command = command[len(emulator):]
        runs_here = bool(command) and command[0].lower().endswith(".exe") and under(
            command[0], self.args.build_dir)
        fields = [("name", name)]
        if not runs_here:
            if not linux:
                raise Refused(f"{name} runs {command[0]}, not a Windows program of the build, "
                              f"and has no label \"{LINUX}<why>\" to say why")
            return fields + [("mode", "linux"), ("why", linux[0])]
        if linux:
            raise Refused(f"{name} runs a Windows program but is labelled \"{LINUX}{linux[0]}\"")
        if properties.pop("DISABLED", False):
            return None
        if "TIMEOUT" not in properties:
            raise Refused(f"{name} has no TIMEOUT; every test of the bundle runs within its limit")
        fields.append(("mode", "disposable" if disposable else "run"))
        if disposable:
            fields.append(("why", disposable[0]))
        fields.append(("timeout", f"{float(properties.pop('TIMEOUT')):g}"))
        if "SKIP_RETURN_CODE" in properties:
            fields.append(("skip-code", str(int(properties.pop("SKIP_RETURN_CODE")))))
        skip_patterns = properties.pop("SKIP_REGULAR_EXPRESSION", [])
        if len(skip_patterns) > 1:
            raise Refused(f"{name} has more than one SKIP_REGULAR_EXPRESSION")
        fields += [("skip-output", pattern) for pattern in skip_patterns]
        fields += [("lock", lock) for lock in properties.pop("RESOURCE_LOCK", [])]
        for variable in properties.pop("ENVIRONMENT", []):
            variable_name, _, value = variable.partition("=")
            fields.append(("env", f"{variable_name}={self.path(value)}"))
        for ignored in IGNORED:
            properties.pop(ignored, None)
        if properties:
            raise Refused(f"{name} has properties the runner cannot honour: "
                          f"{', '.join(sorted(properties))}")
        fields.append(("program", self.program(command[0]).replace("/", "\\")))
        for argument in command[1:]:
            if os.path.isabs(argument) and (under(argument, self.args.build_dir)
                                            or under(argument, self.args.source_dir)):
                argument = self.path(argument)
            fields.append(("arg", argument))
        return fields


def line(fields):
    for key, value in fields:
        if "\t" in value or "\n" in value or "\r" in value:
            raise Refused(f"the value of {key} holds a tab or a line end: {value!r}")
    return "\t".join(f"{key}={value}" for key, value in fields) + "\r\n"


def ctest_list(args):
    result = subprocess.run([args.ctest, "--test-dir", args.build_dir, "--show-only=json-v1"],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise Refused(f"ctest cannot list the tests:\n{result.stdout}{result.stderr}")
    return json.loads(result.stdout)["tests"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("--ctest", "--build-dir", "--source-dir", "--program", "--runner", "--readme",
                   "--licence", "--stem", "--output"):
        parser.add_argument(option, required=True)
    parser.add_argument("--emulator", default="", help="the emulator's command, its parts joined by |")
    parser.add_argument("--test-program", action="append", default=[],
                        help="a test program that goes into the bundle even if no test runs it")
    parser.add_argument("--map", action="append", default=[], metavar="EXE=MAP",
                        help="a program's link map")
    parser.add_argument("--built-from", action="append", default=[], metavar="ARCHIVE=FILE",
                        help="an archive the build made from another's sources, and one of them")
    args = parser.parse_args()
    emulator = [part for part in args.emulator.split("|") if part]
    # A bundle that could not be made again must not pass for this build's.
    if os.path.exists(args.output):
        os.remove(args.output)

    try:
        bundle = Bundle(args)
        for program in args.test_program:
            bundle.program(program)
        lines = ["# The tests of this bundle, one a line, fields key=value separated by tabs; "
                 "written by the build from CTest's list.\r\n"]
        counts = {"run": 0, "disposable": 0, "linux": 0}
        for test in ctest_list(args):
            fields = bundle.entry(test, emulator)
            if fields is None:
                continue
            counts[dict(fields)["mode"]] += 1
            lines.append(line(fields))
    except Refused as refusal:
        sys.exit(f"make_bundle: {refusal}")
    bundle.add(os.path.realpath(args.runner), "run-tests.exe")
    bundle.add(os.path.realpath(args.readme), "README.txt")
    bundle.add(os.path.realpath(args.licence), "LICENSE")
    maps = {}
    for pair in args.map:
        program, _, link_map = pair.partition("=")
        maps[os.path.realpath(program)] = link_map
    shipped = [source for target, source in bundle.files.items() if target.endswith(".exe")]
    missing = [program for program in shipped if program not in maps]
    if missing:
        sys.exit(f"make_bundle: no link map for {', '.join(missing)}")

    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(args.output))) as staging:
        for target, source in bundle.files.items():
            destination = os.path.join(staging, *target.split("/"))
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            if os.path.isdir(source):
                shutil.copytree(source, destination)
            else:
                shutil.copyfile(source, destination)
        with open(os.path.join(staging, "tests.txt"), "w", encoding="utf-8", newline="") as f:
            f.writelines(lines)
        notices = subprocess.run(
            [sys.executable, os.path.join(ROOT, "cmake", "third_party_notices.py"), "write",
             "--bundle", *[arg for program in sorted(shipped) for arg in ("--map", maps[program])],
             *[arg for pair in args.built_from for arg in ("--built-from", pair)],
             "--own", args.source_dir, args.build_dir,
             "--output", os.path.join(staging, "THIRD-PARTY-NOTICES.txt")], check=False)
        if notices.returncode != 0:
            sys.exit("make_bundle: the notices cannot be written")
        reproducible_zip.write_zip(staging, args.stem + "/",
                                   reproducible_zip.commit_epoch(args.source_dir), args.output)
    print(f"make_bundle: {args.output}: {counts['run']} tests to run, {counts['disposable']} on a "
          f"throw-away machine only, {counts['linux']} the Linux build machine's own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
