#!/usr/bin/env python3
"""Writes an SDK-shaped zip archive for the extraction benchmark: one folder named
after the SDK with sources, tests, docs and a few binary assets, about FILES
entries and about MEGABYTES MB of archive, the same bytes for the same seed."""
import random
import sys
import zipfile

FOLDERS = ["src/main/java/com/example/client/api", "src/main/java/com/example/client/model",
           "src/test/java/com/example/client", "docs", "docs/models", "gradle/wrapper", "assets"]
WORDS = ["public", "private", "return", "String", "Integer", "List", "Map", "this", "new", "null",
         "if", "else", "for", "final", "static", "void", "request", "response", "client", "model"]


def text_file(rng, size):
    """Source-like text: keywords mixed with random identifiers, so it deflates
    about as well as generated client code with long model names does."""
    lines = []
    total = 0
    while total < size:
        ident = "%x" % rng.getrandbits(64)
        line = "    %s %s get%s() { return this.%s; } // %s\n" % (
            rng.choice(WORDS), rng.choice(WORDS), ident, ident[::-1], "%x" % rng.getrandbits(48))
        lines.append(line)
        total += len(line)
    return "".join(lines).encode()


def main():
    out, files, megabytes = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    rng = random.Random(20261215)
    # Heavy-tailed sizes, scaled so the archive lands near the asked size
    # (the text deflates to about 0.4 of its length, the binaries not at all).
    raw = [rng.paretovariate(1.3) for _ in range(files)]
    binary = set(rng.sample(range(files), files // 50))
    scale = megabytes * 1e6 / sum(r * (1.0 if i in binary else 0.4) for i, r in enumerate(raw))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        archive.writestr(zipfile.ZipInfo("GeneratedSdk/"), b"")
        for folder in FOLDERS:
            archive.writestr(zipfile.ZipInfo("GeneratedSdk/%s/" % folder), b"")
        for i, r in enumerate(raw):
            size = max(200, int(r * scale))
            folder = FOLDERS[i % len(FOLDERS)]
            if i in binary:
                info = zipfile.ZipInfo("GeneratedSdk/assets/image_%04d.png" % i)
                info.compress_type = zipfile.ZIP_STORED
                data = rng.randbytes(size)
            else:
                info = zipfile.ZipInfo("GeneratedSdk/%s/Generated%04d.java" % (folder, i))
                info.compress_type = zipfile.ZIP_DEFLATED
                data = text_file(rng, size)
            info.external_attr = 0o100644 << 16
            archive.writestr(info, data)


if __name__ == "__main__":
    main()
