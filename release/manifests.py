#!/usr/bin/python3
"""The Windows Package Manager's manifests of a release, written and checked.

  manifests.py write --settings release-settings.json --version V --zip ZIP --date YYYY-MM-DD --out DIR
      writes the three files of a multi-file manifest (version, installer, default locale) for the
      zip into DIR, in the folder the package manager's public list keeps them in, and checks them;
  manifests.py validate FILE...
      checks each file against the published schema of its kind; one line for each file that
      fails, naming the field, and exit status 1.

The program is a portable one in a zip: the installer is the zip, Orbelin.exe is nested in it and
gets a command alias. The schemas are kept beside this script (winget-schemas/, MIT licence).
Needs Debian's python3-yaml and python3-jsonschema: run it with the system's /usr/bin/python3.
"""
import argparse
import hashlib
import json
import os
import sys

import jsonschema
import yaml

MANIFEST_VERSION = "1.12.0"
LOCALE = "en-US"
SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "winget-schemas")
KINDS = ("version", "installer", "defaultLocale")


class Yaml12Loader(yaml.SafeLoader):  # pylint: disable=too-many-ancestors
    """Reads YAML as the package manager does (YAML 1.2): "2026-12-16" is text, not a date."""


Yaml12Loader.yaml_implicit_resolvers = {
    first: [(tag, pattern) for tag, pattern in resolvers if tag != "tag:yaml.org,2002:timestamp"]
    for first, resolvers in yaml.SafeLoader.yaml_implicit_resolvers.items()
}


def schema_for(kind):
    with open(os.path.join(SCHEMAS, f"manifest.{kind}.{MANIFEST_VERSION}.json"), encoding="utf-8") as f:
        return json.load(f)


def problems(path):
    """What is wrong with one manifest file: a list of lines, empty when it validates."""
    try:
        with open(path, encoding="utf-8") as f:
            document = yaml.load(f, Loader=Yaml12Loader)  # nosec: a safe loader
    except (OSError, yaml.YAMLError) as error:
        return [f"cannot be read: {error}"]
    if not isinstance(document, dict):
        return ["is not a mapping of fields"]
    kind = document.get("ManifestType")
    if kind not in KINDS:
        return [f"has no known ManifestType (version, installer or defaultLocale): {kind!r}"]
    validator = jsonschema.Draft7Validator(
        schema_for(kind), format_checker=jsonschema.Draft7Validator.FORMAT_CHECKER)
    lines = []
    for error in sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path)):
        where = "/".join(str(part) for part in error.absolute_path) or "(top)"
        lines.append(f"{where}: {error.message}")
    return lines


def validate(paths):
    failed = 0
    for path in paths:
        for line in problems(path):
            print(f"manifests: {path}: {line}", file=sys.stderr)
            failed = 1
    return failed


def dump(path, kind, fields):
    header = (f"# The Windows Package Manager's {kind} manifest, written by scripts/release.\n"
              f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}."
              f"{MANIFEST_VERSION}.schema.json\n\n")
    body = yaml.safe_dump(fields, sort_keys=False, allow_unicode=True, default_flow_style=False,
                          width=4096)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(header + body)


def write(args):
    with open(args.settings, encoding="utf-8") as f:
        settings = json.load(f)
    with open(args.zip, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest().upper()
    zip_name = os.path.basename(args.zip)
    # The entries stand in a folder named after the zip the build makes, whatever the file is
    # called now (a snapshot's name says more).
    exe = f"{settings['zip_stem']}\\{settings['name']}.exe"
    url = settings["download_url"].replace("{version}", args.version).replace("{zip}", zip_name)
    identifier = settings["identifier"]
    common = {"PackageIdentifier": identifier, "PackageVersion": args.version}
    with open(args.license, encoding="utf-8") as f:
        copyright_line = next((line.strip() for line in f if line.startswith("Copyright")), None)

    folder = os.path.join(args.out, "manifests", identifier[0].lower(),
                          *identifier.split("."), args.version)
    os.makedirs(folder, exist_ok=True)
    files = {
        "version": (f"{identifier}.yaml", {
            **common, "DefaultLocale": LOCALE,
        }),
        "installer": (f"{identifier}.installer.yaml", {
            **common,
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [
                {"RelativeFilePath": exe, "PortableCommandAlias": settings["name"].lower()},
            ],
            "ReleaseDate": args.date,
            "Installers": [
                {"Architecture": "x64", "InstallerUrl": url, "InstallerSha256": sha256},
            ],
        }),
        "defaultLocale": (f"{identifier}.locale.{LOCALE}.yaml", {
            **common,
            "PackageLocale": LOCALE,
            "Publisher": settings["publisher"],
            "PublisherUrl": settings["homepage"],
            "PackageName": settings["name"],
            "PackageUrl": settings["homepage"],
            "License": "MIT",
            **({"Copyright": copyright_line} if copyright_line else {}),
            "ShortDescription": settings["description"],
            "Description": ("Lists the Vivaldi browser's profiles of the signed-in user and saves "
                            "one profile's feed subscriptions as an OPML 2.0 file, myFeeds.opml, "
                            "which any feed reader can import."),
            "Moniker": settings["name"].lower(),
            "Tags": ["feeds", "opml", "rss", "vivaldi"],
        }),
    }
    paths = []
    for kind, (name, fields) in files.items():
        path = os.path.join(folder, name)
        dump(path, kind, {**fields, "ManifestType": kind, "ManifestVersion": MANIFEST_VERSION})
        paths.append(path)
    if validate(paths):
        return 1
    for path in paths:
        print(path)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    writing = commands.add_parser("write")
    writing.add_argument("--settings", required=True)
    writing.add_argument("--version", required=True)
    writing.add_argument("--zip", required=True)
    writing.add_argument("--date", required=True)
    writing.add_argument("--license", required=True)
    writing.add_argument("--out", required=True)
    checking = commands.add_parser("validate")
    checking.add_argument("files", nargs="+")
    args = parser.parse_args()
    return write(args) if args.command == "write" else validate(args.files)


if __name__ == "__main__":
    sys.exit(main())
