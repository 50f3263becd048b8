#!/usr/bin/env python3
"""Turns the stand-in's request log of one `sdk list` run into a curl config
that makes the same requests, in the same order, with the same methods,
headers and bodies, from one curl process (connections are kept between them).

The log holds every request that reached the stand-in. The document checks
(a plain GET of https://ROUTE/OPENAPI_SPEC after each environment request) end
in the TLS handshake, since the stand-in's certificate is not trusted, so they
never reach it: they are put back after each environment request, from the
fixture, and curl fails them the same way (it verifies, as corvel does).

usage: curl_floor.py LOG FIXTURE TLS_PORT > floor.cfg"""
import json
import sys
import urllib.parse

import bench_world


def quoted(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return '"' + escaped.replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t") + '"'


def main():
    log_file, fixture_file, tls_port = sys.argv[1], sys.argv[2], sys.argv[3]
    token = bench_world.example_token()
    with open(fixture_file) as f:
        fixture = json.load(f)
    documents = {}
    for space in fixture["spaces"]:
        for app in space["apps"]:
            route = app["routes"][0].replace("{{tls_port}}", tls_port)
            documents[app["guid"]] = "https://" + route + app["environment_json"]["OPENAPI_SPEC"]
    lines = []
    with open(log_file) as f:
        records = [json.loads(line) for line in f if line.strip()]
    for record in records:
        url = "http://%s%s" % (record["host"], record["path"])
        if record.get("query"):
            url += "?" + urllib.parse.urlencode(record["query"])
        lines.append("url = " + quoted(url))
        lines.append("request = " + quoted(record["method"]))
        # Headers corvel sent, the token put back where the log shows its id;
        # an empty "Name:" keeps curl from adding one of its own.
        headers = record.get("headers", {})
        for name in ("Accept", "Content-Type", "User-Agent", "x-codegen-origin", "Expect"):
            value = headers.get(name)
            lines.append("header = " + quoted("%s: %s" % (name, value) if value is not None else name + ":"))
        if "Authorization" in headers:
            lines.append("header = " + quoted("Authorization: Bearer " + token))
        if record.get("body_length", 0) > 0:
            lines.append("data-binary = " + quoted(record["body"]))
        lines.append('output = "/dev/null"')
        lines.append("next")
        parts = record["path"].split("/")
        if record["method"] == "GET" and len(parts) == 5 and parts[1:3] == ["v2", "apps"] and parts[4] == "env":
            lines.append("url = " + quoted(documents[parts[3]]))
            lines.append('output = "/dev/null"')
            lines.append("next")
    print("\n".join(lines[:-1]))


if __name__ == "__main__":
    main()
