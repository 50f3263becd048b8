#!/usr/bin/env python3
"""Writes, for the bundling benchmark, a multi-file OpenAPI 3.0 document of about
SIZE_MB MB in about FILES files into DIR (root DIR/openapi.yaml), from SEED.

Its references take every shape the bundler meets: within a file ('#/Item3'),
across files ('mod007.yaml#/Item3'), to whole files ('../common/error.yaml'),
recursive ones (a schema whose children are itself, pairs of schemas in two
files that name each other, an error whose cause is an error), and references with sibling keys (a description
next to '$ref'). Usage: make_bundle_fixture.py DIR SIZE_MB FILES SEED"""
import os
import random
import sys

import yaml


class Writer:
    def __init__(self, root):
        self.root = root
        self.files = 0
        self.bytes = 0

    def write(self, relative, value):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = yaml.safe_dump(value, sort_keys=False, width=1000, allow_unicode=True)
        with open(path, "w") as f:
            f.write(text)
        self.files += 1
        self.bytes += len(text.encode())


WORDS = ("account region bucket catalogue entry order invoice shipment customer address payment token "
         "record batch window quota limit metric sample event stream topic partition offset replica").split()


def sentence(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words)).capitalize() + "."


# The first schemas of each module are the ones others name; the graph of
# references stays a few levels deep, as in real documents, apart from its cycles.
LEAVES = 8


def schema(rng, module, index, modules, per_module):
    """One schema of module `module`: scalars, and unless it is one of the
    module's first schemas, a reference within its file, one to another module,
    one to a whole file and one with a sibling. Item0 contains itself, Item1 of
    two neighbouring modules name each other."""
    properties = {
        "id": {"type": "string", "format": "uuid", "description": sentence(rng, 8)},
        "name": {"type": "string", "maxLength": 120, "description": sentence(rng, 10)},
        "count": {"type": "integer", "minimum": 0, "description": sentence(rng, 6)},
        "state": {"type": "string", "enum": rng.sample(WORDS, 4)},
    }
    if index >= LEAVES:
        other = (module + 1 + rng.randrange(modules - 1)) % modules
        properties["previous"] = {"$ref": "#/Item%d" % rng.randrange(LEAVES)}
        properties["related"] = {"$ref": "mod%03d.yaml#/Item%d" % (other, rng.randrange(2, LEAVES))}
        properties["error"] = {"$ref": "../common/error.yaml"}
        properties["labels"] = {"$ref": "#/Item%d" % rng.randrange(2, LEAVES),
                                "description": "Labels of this %s, read only" % rng.choice(WORDS)}
    if index == 0:
        properties["children"] = {"type": "array", "items": {"$ref": "#/Item0"}}
    if index == 1:
        properties["partner"] = {"$ref": "mod%03d.yaml#/Item1" % ((module ^ 1) % modules)}
    return {"type": "object", "description": sentence(rng, 30), "required": ["id", "name"],
            "properties": properties}


def main():
    out, size_mb, files, seed = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    rng = random.Random(seed)
    writer = Writer(out)
    target = int(size_mb * 1e6)
    # About half of the files hold paths, the other half schemas; two are shared.
    path_files = max(1, (files - 3) // 2)
    modules = max(2, files - 3 - path_files)
    # A schema writes about 1 kB, an operation pair about 1.65 kB with its root
    # entries (and 45 bytes for each schema its list answer names).
    per_module = max(2, int(target * 0.8 / modules / 1000))
    operations = max(1, int(target * 0.2 / path_files / 1650))

    writer.write("common/error.yaml", {"type": "object", "required": ["code"], "properties": {
        "code": {"type": "integer"}, "message": {"type": "string"},
        "cause": {"$ref": "error.yaml"}}})
    writer.write("common/parameters.yaml", {
        "Limit": {"name": "limit", "in": "query", "schema": {"type": "integer", "maximum": 500}},
        "Cursor": {"name": "cursor", "in": "query", "schema": {"type": "string"}},
        "Id": {"name": "id", "in": "path", "required": True, "schema": {"type": "string"}}})
    for module in range(modules):
        writer.write("schemas/mod%03d.yaml" % module,
                     {"Item%d" % i: schema(rng, module, i, modules, per_module) for i in range(per_module)})

    # Every schema is named by some operation (the list answers are one of
    # several), so that the bundle holds nearly all of the document.
    names = ["../schemas/mod%03d.yaml#/Item%d" % (m, i) for m in range(modules) for i in range(per_module)]
    rng.shuffle(names)
    per_list = max(1, -(-len(names) // (path_files * operations)))
    paths = {}
    for file in range(path_files):
        items = {}
        for op in range(operations):
            start = ((file * operations + op) * per_list) % len(names)
            choices = [{"$ref": name} for name in names[start:start + per_list]]
            body = choices[0]["$ref"]
            items["list%d" % op] = {"get": {
                "operationId": "list_%03d_%d" % (file, op), "summary": sentence(rng, 8),
                "description": sentence(rng, 40),
                "parameters": [{"$ref": "../common/parameters.yaml#/Limit"},
                               {"$ref": "../common/parameters.yaml#/Cursor"}],
                "responses": {
                    "200": {"description": "The page", "content": {"application/json": {"schema": {
                        "type": "array", "items": {"oneOf": choices}}}}},
                    "default": {"description": "An error", "content": {"application/json": {
                        "schema": {"$ref": "../common/error.yaml"}}}}}}}
            items["item%d" % op] = {
                "parameters": [{"$ref": "../common/parameters.yaml#/Id"}],
                "get": {"operationId": "get_%03d_%d" % (file, op), "summary": sentence(rng, 8),
                        "responses": {"200": {"description": "The item", "content": {"application/json": {
                            "schema": {"$ref": body, "description": "One %s" % rng.choice(WORDS)}}}},
                            "404": {"description": "No such item"}}},
                "put": {"operationId": "put_%03d_%d" % (file, op),
                        "requestBody": {"content": {"application/json": {"schema": {"$ref": body}}}},
                        "responses": {"204": {"description": "Stored"}}}}
            # Path items referenced from the root, each from a file of paths.
            paths["/r%03d/list%d" % (file, op)] = {"$ref": "paths/res%03d.yaml#/list%d" % (file, op)}
            paths["/r%03d/item%d/{id}" % (file, op)] = {"$ref": "paths/res%03d.yaml#/item%d" % (file, op)}
        writer.write("paths/res%03d.yaml" % file, items)

    writer.write("openapi.yaml", {
        "openapi": "3.0.3",
        "info": {"title": "Bundling benchmark", "version": "1.0.0", "description": "Seed %d" % seed},
        "servers": [{"url": "https://bench.example.com/v1"}],
        "paths": paths,
        "components": {"schemas": {"Error": {"$ref": "common/error.yaml"},
                                   "Root": {"type": "object", "properties": {
                                       "first": {"$ref": "schemas/mod000.yaml#/Item0"}}}}}})
    print("%d files, %d bytes" % (writer.files, writer.bytes))


if __name__ == "__main__":
    main()
