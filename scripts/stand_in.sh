# Shell functions around corvel-devservice, sourced by scripts that run
# corvel-local against it (scripts/demo.sh, tests/package/package_test.sh).

# stand_in_start DEVSERVICE FIXTURE PORT DIR: starts the stand-in (PORT 0: any
# free port) with its output in DIR, waits until it accepts connections, and
# sets stand_in_pid and stand_in_port. The caller stops it: kill "$stand_in_pid".
stand_in_start() {
  local devservice="$1" fixture="$2" port="$3" dir="$4"
  "$devservice" --fixture "$fixture" --port "$port" >"$dir/devservice.out" 2>"$dir/devservice.err" &
  stand_in_pid=$!
  # It prints its port once it accepts connections.
  for _ in $(seq 1 100); do
    [[ -s "$dir/devservice.out" ]] && break
    if ! kill -0 "$stand_in_pid" 2>/dev/null; then
      echo "corvel-devservice did not start:" >&2
      cat "$dir/devservice.err" >&2
      return 1
    fi
    sleep 0.1
  done
  [[ -s "$dir/devservice.out" ]] || { echo "corvel-devservice did not start in time" >&2; return 1; }
  stand_in_port="$(head -n1 "$dir/devservice.out")"
}

# stand_in_login HOME PORT FIXTURE: the host CLI's login state in HOME (a
# VANTLE_HOME) for the fixture's demo user of demo-org, targeting the space dev.
stand_in_login() {
  local home="$1" port="$2" fixture="$3" token
  token="$(sed -n 's/.*"token": "\(eyJ[^"]*\)".*/\1/p' "$fixture" | head -n1)"
  mkdir -p "$home/.vantle/.cf"
  cat >"$home/.vantle/config.json" <<JSON
{
  "Region": "us-south",
  "IAMToken": "Bearer $token",
  "IAMRefreshToken": "demo-iam-refresh-token",
  "Locale": "en_US"
}
JSON
  cat >"$home/.vantle/.cf/config.json" <<JSON
{
  "ConfigVersion": 3,
  "Target": "http://api.ng.localhost:$port",
  "APIVersion": "2.75.0",
  "AuthorizationEndpoint": "http://uaa.localhost:$port",
  "UaaEndpoint": "http://uaa.localhost:$port",
  "AccessToken": "bearer $token",
  "RefreshToken": "demo-uaa-refresh-token",
  "OrganizationFields": {"GUID": "3f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0", "Name": "demo-org"},
  "SpaceFields": {"GUID": "0e1d2c3b-dev0-4000-8000-000000000001", "Name": "dev"},
  "Locale": "en_US"
}
JSON
}
