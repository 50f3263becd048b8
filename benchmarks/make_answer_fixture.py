#!/usr/bin/env python3
"""Writes DIR/fixture.json, a stand-in world whose bench space holds APPS started
applications, in which every validation answer and every application's
environment answer is MIB MiB of empty JSON objects ([{},{},...]); DIR/home, a
VANTLE_HOME logged in to that space on PORT; and DIR/petstore.yaml."""
import json
import os
import shutil
import sys

import bench_world


def main():
    out, mib, count, port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    os.makedirs(out, exist_ok=True)
    shutil.copy(os.path.join(bench_world.EXAMPLES, "petstore.yaml"), out)
    objects = (mib << 20) // 3
    body = "[" + ",".join(["{}"] * objects) + "]"
    apps = [{"guid": "a0000000-0000-4000-8000-%012d" % i, "name": "app-%03d" % i, "state": "STARTED",
             "routes": ["app-%03d.apps.localhost" % i],
             "environment_json": {"OPENAPI_SPEC": "/openapi.yaml"},
             "document": {"file": "petstore.yaml"}} for i in range(count)]
    overrides = [{"method": "POST", "service": "devservice", "path": "/**", "body": body,
                  "content_type": "application/json"},
                 {"method": "GET", "service": "cf", "path": "/v2/apps/*/env", "body": body,
                  "content_type": "application/json"}]
    with open(os.path.join(out, "fixture.json"), "w") as f:
        json.dump(bench_world.world(apps, {"overrides": overrides}), f)
    bench_world.write_login(os.path.join(out, "home"), port)


if __name__ == "__main__":
    main()
