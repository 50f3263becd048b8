#!/usr/bin/env python3
"""Writes DIR/fixture.json, a stand-in world whose bench space holds APPS started
applications, each with a route and a valid OpenAPI document, and DIR/home, a
VANTLE_HOME logged in to that space on PORT."""
import json
import os
import shutil
import sys

import bench_world

RUNTIMES = ["liberty-for-java", "sdk-for-nodejs", "go_buildpack", "python_buildpack", "swift_buildpack"]


def main():
    out, count, port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(out, exist_ok=True)
    shutil.copy(os.path.join(bench_world.EXAMPLES, "petstore.yaml"), out)
    apps = [{"guid": "a0000000-0000-4000-8000-%012d" % i, "name": "app-%03d" % i, "state": "STARTED",
             "detected_buildpack": RUNTIMES[i % len(RUNTIMES)],
             "routes": ["app-%03d.apps.localhost:{{tls_port}}" % i],
             "environment_json": {"OPENAPI_SPEC": "/openapi.yaml"},
             "document": {"file": "petstore.yaml"}} for i in range(count)]
    with open(os.path.join(out, "fixture.json"), "w") as f:
        json.dump(bench_world.world(apps), f, indent=1)
    bench_world.write_login(os.path.join(out, "home"), port)


if __name__ == "__main__":
    main()
