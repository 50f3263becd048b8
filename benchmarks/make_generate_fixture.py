#!/usr/bin/env python3
"""Writes, for the generate memory benchmark, into DIR:
- bench-sdk.json: a valid OpenAPI 3.0 document of about DOC_MB MB;
- fixture.json: a stand-in world whose SDK download answers with a zip archive
  of about ARCHIVE_MB MB, folder bench-sdk/ with a README and large sources;
- bench-sdk.zip: that archive, to compare the download with;
- home: a VANTLE_HOME logged in on PORT.

The stand-in builds its own archives deflated from the document, far smaller
than the document's 5 times; so the download is answered by a fixture override,
whose body is a JSON text. That is why the archive is written so that every byte
of it is below 0x80 (stored entries, ASCII content, header numbers chosen with
no high bit in any byte): the text then carries it byte for byte."""
import json
import os
import struct
import sys
import zlib

import bench_world


def valid(n):
    return all(b < 0x80 for b in struct.pack("<I", n))


def next_valid(n):
    """The smallest number at or above n with no high bit in any of its four bytes."""
    while not valid(n):
        for shift in (24, 16, 8, 0):
            if (n >> shift) & 0x80:
                n = ((n >> (shift + 8)) + 1) << (shift + 8) if shift < 24 else n + (1 << 32)
                break
    return n


def ascii_content(size, seed):
    line = ("\t// line %%08d of part %d: func (c *Client) Operation() { return c.do(\"GET\", \"/items/{id}\") }\n" % seed)
    count = size // len(line % 0) + 1
    return "".join(line % i for i in range(count))[:size]


def fix_crc(body):
    """Rewrites the last 8 characters until the CRC-32 has no high bit in any byte."""
    head = body[:-8].encode()
    partial = zlib.crc32(head)
    for counter in range(1 << 24):
        tail = ("%07x\n" % counter).encode()
        crc = zlib.crc32(tail, partial)
        if valid(crc):
            return head + tail, crc
    raise RuntimeError("no CRC without high bits")


def write_zip(entries):
    """entries: (name, target size or None for a folder). Returns the archive bytes."""
    out = bytearray()
    central = bytearray()
    dos_time, dos_date = 0, (1 << 5) | 1  # 1980-01-01 00:00:00
    for seed, (name, target) in enumerate(entries):
        raw_name = name.encode()
        offset = len(out)
        assert valid(offset)
        if target is None:
            data, crc, attributes = b"", 0, 0x10
        else:
            base = offset + 30 + len(raw_name)
            end = next_valid(base + target)
            while not valid(end - base):
                end = next_valid(end + 1)
            data, crc = fix_crc(ascii_content(end - base, seed))
            attributes = 0
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, dos_time, dos_date, crc, len(data), len(data),
                            len(raw_name), 0)
        out += local + raw_name + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, dos_time, dos_date, crc, len(data),
                               len(data), len(raw_name), 0, 0, 0, 0, attributes, offset) + raw_name
    cd_offset = len(out)
    assert valid(cd_offset) and valid(len(central))
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), cd_offset, 0)
    assert all(b < 0x80 for b in out)
    return bytes(out)


def document(size):
    paths = {}
    text = 0
    i = 0
    while text < size:
        item = {"get": {"operationId": "getItem%06d" % i, "summary": "Returns item %d of the catalogue" % i,
                        "parameters": [{"name": "id", "in": "path", "required": True,
                                        "schema": {"type": "string"}}],
                        "responses": {"200": {"description": "The item %d" % i},
                                      "404": {"description": "No such item"}}}}
        key = "/catalogue/section%06d/items/{id}" % i
        paths[key] = item
        text += len(key) + len(json.dumps(item, separators=(",", ":"))) + 4
        i += 1
    return {"openapi": "3.0.3", "info": {"title": "Bench catalogue", "version": "1.0.0"},
            "servers": [{"url": "https://catalogue.example.com/v1"}], "paths": paths}


def main():
    out, doc_mb, archive_mb, port = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "bench-sdk.json"), "w") as f:
        json.dump(document(int(doc_mb * 1e6)), f, separators=(",", ":"))
    parts = max(1, round(archive_mb * 1e6 / 16.78e6))
    # Folders first: their headers are short, so the offsets after them stay clear of high bits.
    entries = [("bench-sdk/", None), ("bench-sdk/src/", None), ("bench-sdk/README.md", 4000)]
    entries += [("bench-sdk/src/part_%d.go" % i, 0x01000000) for i in range(parts)]
    archive = write_zip(entries)
    with open(os.path.join(out, "bench-sdk.zip"), "wb") as f:
        f.write(archive)
    override = {"method": "GET", "service": "devservice", "path": "/corvel/api/generator/*/download",
                "status": 200, "content_type": "application/zip", "body": archive.decode("ascii")}
    with open(os.path.join(out, "fixture.json"), "w") as f:
        json.dump(bench_world.world([], {"overrides": [override]}), f)
    bench_world.write_login(os.path.join(out, "home"), port)


if __name__ == "__main__":
    main()
