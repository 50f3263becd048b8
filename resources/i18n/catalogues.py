#!/usr/bin/env python3
"""Formats and checks the message catalogues under plugin/ and host/.

    catalogues.py format   rewrite every catalogue in the canonical form
    catalogues.py check    report catalogues that differ from English or from the form

The canonical form is a JSON array of {"id", "translation"} objects sorted by
id in byte order, two-space indentation, UTF-8 text, no line break at the end.
Every translation keeps English's identifiers, its {{.NAME}} placeholders and
its leading and trailing tabs and line feeds. The build does not need Python:
this script is only for people who edit the catalogues.
"""
import json
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
SETS = ("plugin", "host")
ENGLISH = "en_US.all.json"
PLACEHOLDER = re.compile(r"{{\.[A-Za-z0-9_]+}}")
EDGE = "\t\n"


def canonical(entries):
    ordered = sorted(entries.items(), key=lambda item: item[0].encode("utf-8"))
    array = [{"id": key, "translation": text} for key, text in ordered]
    return json.dumps(array, ensure_ascii=False, indent=2)


def read(path):
    array = json.loads(path.read_text(encoding="utf-8"))
    return {entry["id"]: entry["translation"] for entry in array}


def write(path, entries):
    path.write_bytes(canonical(entries).encode("utf-8"))


def edges(text):
    lead = text[: len(text) - len(text.lstrip(EDGE))]
    trail = text[len(text.rstrip(EDGE)):]
    return lead, trail


def problems_of(path, english):
    problems = []
    raw = path.read_bytes().decode("utf-8")
    entries = read(path)
    if raw != canonical(entries):
        problems.append("not in the canonical form (run: catalogues.py format)")
    if set(entries) != set(english):
        missing = sorted(set(english) - set(entries))
        extra = sorted(set(entries) - set(english))
        problems.append(f"identifiers differ: missing {missing}, extra {extra}")
    for key in sorted(set(entries) & set(english)):
        text, source = entries[key], english[key]
        if sorted(PLACEHOLDER.findall(text)) != sorted(PLACEHOLDER.findall(source)):
            problems.append(f"{key!r}: placeholders differ from English")
        if edges(text) != edges(source):
            problems.append(f"{key!r}: leading or trailing tabs and line feeds differ from English")
    return problems


def check():
    failed = False
    for name in SETS:
        folder = HERE / name
        english = read(folder / ENGLISH)
        for path in sorted(folder.glob("*.all.json")):
            for problem in problems_of(path, english):
                print(f"{name}/{path.name}: {problem}")
                failed = True
    plugin = HERE / "plugin"
    if (plugin / "ja_JA.all.json").read_bytes() != (plugin / "ja_JP.all.json").read_bytes():
        print("plugin/ja_JA.all.json and plugin/ja_JP.all.json differ")
        failed = True
    return 1 if failed else 0


def format_all():
    for name in SETS:
        for path in sorted((HERE / name).glob("*.all.json")):
            write(path, read(path))
    return 0


def main(argv):
    commands = {"format": format_all, "check": check}
    if len(argv) != 2 or argv[1] not in commands:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return commands[argv[1]]()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
