#!/usr/bin/env python3
"""Writes the hostile documents of the bundler's tests, one folder per row, into
DIR (the same shapes as tests/corvel/bundle/hostile_documents_test.cpp), and
prints one line per row: its name and the root file to validate."""
import os
import sys

HEAD = "openapi: 3.0.3\ninfo: {title: t, version: '1'}\n"
REF_A = "paths: {}\ncomponents: {schemas: {A: {$ref: 'a.yaml'}}}\n"
MIB = 1 << 20


def write(folder, name, content):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(content)


def nested_aliases(folder):
    root = HEAD + REF_A + "x-l0: &l0 [" + ", ".join(["0"] * 10) + "]\n"
    for level in range(1, 10):
        root += "x-l%d: &l%d [%s]\n" % (level, level, ", ".join(["*l%d" % (level - 1)] * 10))
    write(folder, "openapi.yaml", root)
    write(folder, "a.yaml", "type: string\n")
    return "openapi.yaml"


def anchors_over_string(folder):
    root = HEAD + REF_A + "x-s0: &s0 " + "a" * (8 * MIB) + "\n"
    root += "".join("x-s%d: &s%d [*s%d]\n" % (i, i, i - 1) for i in range(1, 500))
    write(folder, "openapi.yaml", root)
    write(folder, "a.yaml", "type: string\n")
    return "openapi.yaml"


def chain(folder, root_ref, sibling):
    text = "".join("s%d: {$ref: '#/s%d'%s}\n" % (i, i + 1, sibling) for i in range(20000))
    write(folder, "chain.yaml", text + "s20000: {type: string}\n")
    write(folder, "openapi.yaml", HEAD + root_ref)
    return "openapi.yaml"


def hops(folder):
    return chain(folder, "paths: {}\ncomponents: {schemas: {A: {$ref: 'chain.yaml#/s0'}}}\n", "")


def hops_with_content(folder):
    return chain(folder, "paths:\n  /a: {$ref: 'chain.yaml#/s0'}\n", ", summary: hop")


def chained_files(folder):
    write(folder, "openapi.yaml", HEAD + "paths: {}\ncomponents: {schemas: {A: {$ref: 'f0.yaml'}}}\n")
    for i in range(10000):
        write(folder, "f%d.yaml" % i, "$ref: f%d.yaml\n" % (i + 1))
    write(folder, "f10000.yaml", "type: string\n")
    return "openapi.yaml"


def inlined(folder):
    root = HEAD + "paths:\n" + "".join("  /p%d: {$ref: 'item.yaml#/item'}\n" % i for i in range(100))
    write(folder, "openapi.yaml", root)
    write(folder, "item.yaml", "item:\n  get:\n    description: " + "d" * (8 * MIB) +
          "\n    responses: {'200': {description: ok}}\n")
    return "openapi.yaml"


def deep_arrays(folder):
    element = "[" * 900 + "]" * 900
    count = MIB // len(element) + 1
    write(folder, "deep.json", '{"x": [' + ",".join([element] * count) + "]}")
    write(folder, "openapi.json",
          '{"openapi":"3.0.3","paths":{},"components":{"schemas":{"A":{"$ref":"deep.json"}}}}')
    return "openapi.json"


def cycle(folder):
    write(folder, "openapi.yaml", HEAD + REF_A)
    write(folder, "a.yaml", "$ref: b.yaml\n")
    write(folder, "b.yaml", "$ref: a.yaml\n")
    return "openapi.yaml"


def big_root(folder):
    """100 MiB: the reference first, then twenty million short strings."""
    write(folder, "a.yaml", "type: string\n")
    items = "- ab\n" * (1 << 18)
    with open(os.path.join(folder, "openapi.yaml"), "w") as f:
        f.write(HEAD + "components: {schemas: {A: {$ref: 'a.yaml'}}}\nx-filler:\n")
        for _ in range(80):
            f.write(items)
    return "openapi.yaml"


ROWS = [
    ("nested-aliases-10-deep", nested_aliases),
    ("anchors-over-8MiB-string", anchors_over_string),
    ("chain-20000-hops", hops),
    ("chain-20000-hops-with-content", hops_with_content),
    ("chain-10000-files", chained_files),
    ("item-8MiB-inlined-100-times", inlined),
    ("arrays-900-deep", deep_arrays),
    ("pure-reference-cycle", cycle),
    ("root-100MiB", big_root),
]

if __name__ == "__main__":
    out = sys.argv[1]
    for name, make in ROWS:
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        print(name, os.path.join(folder, make(folder)))
