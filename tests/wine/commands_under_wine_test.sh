#!/usr/bin/env bash
# Every command of corvel-local.exe under Wine against the stand-in running
# natively on Linux, checked against the native corvel-local of the same
# sources: the same standard output, the same exit status, the same files.
# A Windows program cannot start or wait on a Linux one, so this script (the
# Linux side) starts the stand-in and hands its port over with CORVEL_LOCAL_PORT.
# usage: commands_under_wine_test.sh WINDOWS_CORVEL_LOCAL NATIVE_BUILD_DIR SOURCE_DIR
set -euo pipefail

windows_corvel="$(realpath "$1")"
native="$(realpath "$2")"
source_dir="$(realpath "$3")"
native_corvel="$native/src/corvel/corvel-local"
devservice="$native/tools/devservice/corvel-devservice"
for program in "$native_corvel" "$devservice"; do
  if [[ ! -x "$program" ]]; then
    echo "$program is missing: build the default preset first (cmake --build --preset default --target corvel-local corvel-devservice)" >&2
    exit 1
  fi
done

source "$source_dir/scripts/stand_in.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/corvel-wine.XXXXXX")"
stand_in_pid=""
cleanup() {
  if [[ -n "$stand_in_pid" ]]; then
    kill "$stand_in_pid" 2>/dev/null || true
    wait "$stand_in_pid" 2>/dev/null || true
  fi
  if [[ ${wine_home_used:-0} == 1 ]]; then rm -rf "$wine_home/.vantle"; fi
  if [[ -e "$work/wine-home-vantle" ]]; then mv "$work/wine-home-vantle" "$wine_home/.vantle"; fi
  if [[ -n "${served_pid:-}" ]]; then
    kill "$served_pid" 2>/dev/null || true
    wait "$served_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

stand_in_start "$devservice" "$source_dir/examples/fixture.json" 0 "$work"
export CORVEL_LOCAL_PORT="$stand_in_port"
export VANTLE_COLOR=false WINEDEBUG=-all
cp "$source_dir/examples/petstore.yaml" "$source_dir/examples/petstore.json" "$source_dir/examples/invalid.yaml" "$work/"

# A document served on this machine, for -l: Python's server on a port of its
# choosing, which it prints once it listens.
mkdir -p "$work/served"
cp "$source_dir/examples/petstore.yaml" "$work/served/"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/served" >"$work/served.out" 2>&1 &
served_pid=$!
for _ in $(seq 1 100); do
  grep -q ' port ' "$work/served.out" && break
  sleep 0.1
done
served_port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/served.out" | head -n1)"
[[ -n "$served_port" ]] || { echo "the local document server did not start" >&2; cat "$work/served.out" >&2; exit 1; }

failures=0
# Set around a run: stale=1 logs in with an access token the service refuses,
# so the command refreshes it first; by_home=1 finds the host's files through
# the system's home (on Windows HOMEDRIVE and HOMEPATH) instead of VANTLE_HOME.
stale=0
by_home=0
# run NAME LOCALE ARGS...: the command in a fresh home for each side, logged in
# with the host's locale LOCALE, from the folder $work/<side>.
run() {
  local name="$1" locale="$2"
  shift 2
  local side
  for side in native windows; do
    local home="$work/$side-$name/home" dir="$work/$side-$name/cwd"
    if [[ $by_home == 1 && $side == windows ]]; then
      home="$wine_home"
      wine_home_used=1
    fi
    mkdir -p "$dir/sdk"
    cp "$work"/*.yaml "$work"/*.json "$dir/" 2>/dev/null || true
    stand_in_login "$home" "$CORVEL_LOCAL_PORT" "$source_dir/examples/fixture.json"
    sed -i "s/\"Locale\": \"en_US\"/\"Locale\": \"$locale\"/" "$home/.vantle/config.json" "$home/.vantle/.cf/config.json"
    if [[ $stale == 1 ]]; then
      sed -i 's/"AccessToken": "bearer [^"]*"/"AccessToken": "bearer stale-token"/' "$home/.vantle/.cf/config.json"
    fi
    local -a where=(env VANTLE_HOME="$home")
    if [[ $by_home == 1 && $side == native ]]; then
      where=(env -u VANTLE_HOME HOME="$home")
    elif [[ $by_home == 1 ]]; then
      # Wine gives its programs the home of its prefix's user, whatever the
      # environment says: the login goes there for this run.
      where=(env -u VANTLE_HOME)
    fi
    local status=0
    if [[ "$side" == native ]]; then
      (cd "$dir" && "${where[@]}" "$native_corvel" "$@" >"$work/$side-$name.out" 2>"$work/$side-$name.err") || status=$?
    else
      (cd "$dir" && "${where[@]}" wine "$windows_corvel" "$@" >"$work/$side-$name.out" 2>"$work/$side-$name.err") || status=$?
    fi
    echo "$status" >"$work/$side-$name.status"
  done
  # Paths the program joins are written with the system's separator (the
  # handshake's JSON has backslashes of its own).
  if [[ "$name" != handshake ]]; then
    tr '\\' / <"$work/windows-$name.out" >"$work/windows-$name.shown"
    mv "$work/windows-$name.shown" "$work/windows-$name.out"
  fi
  if ! cmp -s "$work/native-$name.out" "$work/windows-$name.out" ||
     ! cmp -s "$work/native-$name.status" "$work/windows-$name.status"; then
    echo "FAILED $name: corvel-local $*" >&2
    diff "$work/native-$name.out" "$work/windows-$name.out" >&2 || true
    echo "status native $(cat "$work/native-$name.status"), windows $(cat "$work/windows-$name.status")" >&2
    sed 's/^/  windows stderr: /' "$work/windows-$name.err" >&2
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

# The files a command left in its folder, the same on both sides.
# Archives are compared by their entries (name, size, CRC): the stand-in makes
# each one when it is asked, stamped with the time, so two runs differ in bytes.
same_files() {
  local name="$1"
  if ! diff -r -x '*.zip' "$work/native-$name/cwd" "$work/windows-$name/cwd" >&2 ||
     ! python3 - "$work/native-$name/cwd" "$work/windows-$name/cwd" <<'PY' >&2; then
import pathlib, sys, zipfile
def entries(root):
    found = {}
    for archive in sorted(pathlib.Path(root).rglob("*.zip")):
        with zipfile.ZipFile(archive) as z:
            found[str(archive.relative_to(root))] = [(i.filename, i.file_size, i.CRC) for i in z.infolist()]
    return found
native, windows = entries(sys.argv[1]), entries(sys.argv[2])
if native != windows:
    print("the archives differ:", native, windows)
    sys.exit(1)
PY
    echo "FAILED $name: the files differ" >&2
    failures=$((failures + 1))
  fi
}

run handshake en_US SendMetadata
run help en_US help
run help_german de_DE help
run generate_help en_US generate --help
run list en_US list
run list_url en_US list --url
run validate_yaml en_US validate petstore.yaml -f
run validate_json en_US validate petstore.json -f
run validate_invalid en_US validate invalid.yaml -f
run validate_missing en_US validate absent.yaml -f
run validate_remote en_US validate https://specs.localhost/petstore.yaml -r
run validate_app en_US validate petstore-java -a
run validate_local en_US validate "http://127.0.0.1:$served_port/petstore.yaml" -l
stale=1
run refresh en_US validate petstore.yaml -f
stale=0
# The home Wine gives (HOMEDRIVE and HOMEPATH of its prefix's user), as a Linux
# path. A .vantle folder already there is moved aside for the run and put back.
wine_home="$(wine cmd /c 'echo %HOMEDRIVE%%HOMEPATH%' | tr -d '\r')"
wine_home="$(winepath -u "$wine_home" 2>/dev/null)"
wine_home="${wine_home%/}"
if [[ -d "$wine_home" ]]; then
  if [[ -e "$wine_home/.vantle" ]]; then
    mv "$wine_home/.vantle" "$work/wine-home-vantle"
  fi
  by_home=1
  run home_rule en_US list
  by_home=0
else
  echo "FAILED home_rule: Wine gives no home folder (${wine_home:-none})" >&2
  failures=$((failures + 1))
fi
run generate en_US generate petstore.yaml PetStore -f --go --unzip --output sdk
same_files generate
run generate_zip en_US generate petstore.yaml PetStore -f --go --output sdk
same_files generate_zip

# The host files written, and locked beside them, as on Linux.
for side in native windows; do
  [[ -f "$work/$side-list/home/.vantle/.cf/config.json" ]] || { echo "FAILED: $side wrote no host file" >&2; failures=$((failures + 1)); }
done

# The refreshed pair is stored, on both sides.
for side in native windows; do
  if ! grep -q '"AccessToken": "bearer ey' "$work/$side-refresh/home/.vantle/.cf/config.json"; then
    echo "FAILED: $side did not store the refreshed token" >&2
    failures=$((failures + 1))
  fi
done

if [[ $failures -ne 0 ]]; then
  echo "$failures of the commands differ under Wine" >&2
  exit 1
fi
