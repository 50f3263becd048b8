#!/usr/bin/env python3
"""Tells whether a bundle means what its multi-file original means.

Usage: bundle_meaning.py ORIGINAL_ROOT BUNDLE [DEPTH]

Both documents are dereferenced: every '$ref' is replaced by what it names (in
the original, files are read relative to the file holding the reference), and
the keys beside a '$ref' go over the object it names. Recursive references
unfold without end, so each side is compared as its dereferenced tree cut at
DEPTH (default 24) levels of nesting: a hash of that cut tree, computed once
per node and remaining depth. Key order does not count. Compared: every top
level entry but 'components', and every component the original root itself
declares (a bundle adds entries of its own there, which are compared wherever
they are named). Prints "same" or where the two differ; exit status 0 or 1."""
import hashlib
import os
import sys
import urllib.parse

import yaml

try:
    Loader = yaml.CSafeLoader
except AttributeError:  # libyaml missing: slower, same reading
    Loader = yaml.SafeLoader


class Documents:
    def __init__(self):
        self.files = {}

    def load(self, path):
        path = os.path.normpath(path)
        if path not in self.files:
            with open(path) as f:
                self.files[path] = yaml.load(f, Loader=Loader)
        return self.files[path]

    def resolve(self, file, ref):
        """(file, value) that `ref` found in `file` names; KeyError if nothing."""
        target, _, fragment = ref.partition("#")
        if target:
            file = os.path.normpath(os.path.join(os.path.dirname(file), urllib.parse.unquote(target)))
        value = self.load(file)
        for token in fragment.split("/")[1:] if fragment else []:
            token = urllib.parse.unquote(token).replace("~1", "/").replace("~0", "~")
            value = value[int(token)] if isinstance(value, list) else value[token]
        return file, value


class Hasher:
    """Hashes of dereferenced trees cut at a depth."""

    def __init__(self, documents):
        self.documents = documents
        self.memo = {}
        self.dangling = []

    def hash(self, file, value, depth):
        key = (id(value), file, depth)
        if key in self.memo:
            return self.memo[key][0]
        digest = self._compute(file, value, depth)
        self.memo[key] = (digest, value)  # keeps `value` alive, so its id stays its own
        return digest

    def _compute(self, file, value, depth):
        if depth == 0:
            return b"cut"
        if isinstance(value, dict) and isinstance(value.get("$ref"), str):
            return self._reference(file, value, depth, set())
        h = hashlib.blake2b(digest_size=16)
        if isinstance(value, dict):
            h.update(b"{")
            for k in sorted(value):
                h.update(repr(k).encode() + self.hash(file, value[k], depth - 1))
        elif isinstance(value, list):
            h.update(b"[")
            for item in value:
                h.update(self.hash(file, item, depth - 1))
        else:
            h.update(repr((type(value).__name__, value)).encode())
        return h.digest()

    def _reference(self, file, node, depth, seen):
        """A reference object: what it names, siblings over it. Chains of bare
        references are followed without costing depth."""
        siblings = {k: v for k, v in node.items() if k != "$ref"}
        try:
            target_file, target = self.documents.resolve(file, node["$ref"])
        except (KeyError, IndexError, ValueError, TypeError, OSError):
            self.dangling.append(node["$ref"])
            return b"dangling:" + node["$ref"].encode()
        if isinstance(target, dict) and isinstance(target.get("$ref"), str):
            if id(target) in seen:
                return b"empty cycle"
            seen.add(id(target))
            inner = self._reference(target_file, target, depth, seen)
            if not siblings:
                return inner
            # Siblings over a chain: hash the merge of the two levels' siblings.
            return self._merged(inner, file, siblings, depth)
        if not siblings:
            return self.hash(target_file, target, depth)
        if not isinstance(target, dict):
            return self.hash(target_file, target, depth)
        h = hashlib.blake2b(digest_size=16)
        h.update(b"{")
        for k in sorted(set(target) | set(siblings)):
            if k in siblings:
                h.update(repr(k).encode() + self.hash(file, siblings[k], depth - 1))
            else:
                h.update(repr(k).encode() + self.hash(target_file, target[k], depth - 1))
        return h.digest()

    def _merged(self, inner, file, siblings, depth):
        h = hashlib.blake2b(digest_size=16)
        h.update(b"merged" + inner)
        for k in sorted(siblings):
            h.update(repr(k).encode() + self.hash(file, siblings[k], depth - 1))
        return h.digest()


def main():
    original, bundle = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 24
    sys.setrecursionlimit(100000)
    docs_a, docs_b = Documents(), Documents()
    root_a, root_b = docs_a.load(original), docs_b.load(bundle)
    hash_a, hash_b = Hasher(docs_a), Hasher(docs_b)
    differences = []
    for key in sorted(set(root_a) | set(root_b)):
        if key == "components":
            continue
        if key not in root_a or key not in root_b or \
                hash_a.hash(original, root_a[key], depth) != hash_b.hash(bundle, root_b[key], depth):
            differences.append(key)
    for section, entries in (root_a.get("components") or {}).items():
        for name, value in (entries or {}).items():
            other = ((root_b.get("components") or {}).get(section) or {}).get(name)
            if other is None or hash_a.hash(original, value, depth) != hash_b.hash(bundle, other, depth):
                differences.append("components/%s/%s" % (section, name))
    if hash_b.dangling:
        differences.append("%d references of the bundle name nothing (first: %s)"
                           % (len(set(hash_b.dangling)), sorted(set(hash_b.dangling))[0]))
    if differences:
        print("differs: " + ", ".join(differences[:5]) + (" ..." if len(differences) > 5 else ""))
        return 1
    print("same")
    return 0


if __name__ == "__main__":
    sys.exit(main())
