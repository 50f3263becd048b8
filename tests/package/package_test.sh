#!/usr/bin/env bash
# Builds the Debian packages of a build, installs them with dpkg -x into a
# throw-away root and runs what they installed: the corvel executable needs only
# the system's libraries, its Depends names the package of every library it
# loads (those it opens at run time too), it answers the handshake, and the
# installed corvel-local generates and unpacks an SDK against the installed
# corvel-devservice and its example world.
# usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1" version="$2"
source="$(cd "$(dirname "$0")/../.." && pwd)"
arch="$(dpkg --print-architecture)"
tmp="$(mktemp -d)"
stand_in_pid=""
cleanup() {
  if [[ -n "$stand_in_pid" ]]; then
    kill "$stand_in_pid" 2>/dev/null || true
    wait "$stand_in_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

CORVEL_BUILD_DIR="$build" "$source/scripts/package.sh" "$tmp/debs" >/dev/null
deb="$tmp/debs/corvel_${version}_${arch}.deb"
stand_in_deb="$tmp/debs/corvel-devservice_${version}_${arch}.deb"
[[ -f "$deb" && -f "$stand_in_deb" ]] || fail "missing packages: $(ls "$tmp/debs")"

# The plugin's package holds the executable alone.
[[ "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}')" == "./usr/bin/corvel" ]] ||
  fail "unexpected contents: $(dpkg-deb -c "$deb")"
dpkg -x "$deb" "$tmp/root"
dpkg -x "$stand_in_deb" "$tmp/root"
corvel="$tmp/root/usr/bin/corvel"

# Only the system's libraries, all found.
libraries="$(ldd "$corvel")"
if grep -q "not found" <<<"$libraries" || grep -q "$tmp" <<<"$libraries"; then
  fail "ldd $corvel: $libraries"
fi

# Depends names the package of every library loaded: those ldd lists and those
# the .note.dlopen note declares.
depends="$(dpkg-deb -f "$deb" Depends)"
objcopy --dump-section .note.dlopen="$tmp/note" "$corvel" "$tmp/copy"
opened="$(tr '\0' '\n' <"$tmp/note" | grep -o '"soname":\["[^"]*"' | sed 's/.*\["//; s/"$//')"
[[ -n "$opened" ]] || fail "no .note.dlopen in corvel"
linked="$(awk '$3 ~ /^\// {print $1}' <<<"$libraries")"
for soname in $opened $linked; do
  # awk reads to the end: an early exit would break the pipe under pipefail.
  file="$(ldconfig -p | awk -v name="$soname" '$1 == name && !found {print $NF; found = 1}')"
  [[ -n "$file" ]] || fail "$soname is not installed on this system"
  package=""
  real="$(readlink -f "$file")"
  # With /lib merged into /usr/lib, dpkg may know the file under either name.
  for candidate in "$file" "$real" "${real#/usr}" "/usr$real"; do
    package="$(dpkg -S "$candidate" 2>/dev/null)" && break
  done
  package="${package%%:*}"
  [[ -n "$package" ]] || fail "no package owns $file"
  [[ ",$depends," == *[\ ,]"$package"[\ ,\(]* ]] || fail "Depends '$depends' lacks $package (for $soname)"
done

# The handshake, announcing the package's version.
home="$tmp/home"
mkdir -p "$home" "$tmp/work/sdk"
metadata="$(cd "$tmp/work" && VANTLE_HOME="$home" "$corvel" SendMetadata)" || fail "handshake failed"
IFS=. read -r major minor patch <<<"$version"
grep -q "\"Major\":$major,\"Minor\":$minor,\"Build\":$patch" <<<"$metadata" || fail "handshake: $metadata"

# One end-to-end command with the installed stand-in and its example world.
source "$source/scripts/stand_in.sh"
examples="$tmp/root/usr/share/corvel-devservice/examples"
stand_in_start "$tmp/root/usr/bin/corvel-devservice" "$examples/fixture.json" 0 "$tmp"
stand_in_login "$home" "$stand_in_port" "$examples/fixture.json"
cp "$examples/petstore.yaml" "$tmp/work/"
out="$(cd "$tmp/work" && VANTLE_HOME="$home" VANTLE_COLOR=false CORVEL_LOCAL_PORT="$stand_in_port" \
  "$tmp/root/usr/bin/corvel-local" generate petstore.yaml PetStore -f --go --unzip --output sdk)" ||
  fail "generate: $out"
expected="Generating the 'PetStore' SDK for the Go platform...
Unzipping the SDK into sdk...
The 'PetStore' SDK has been successfully generated into \`sdk\`
OK"
[[ "$out" == "$expected" ]] || fail "generate printed: $out"
cmp -s "$tmp/work/sdk/PetStore/openapi.yaml" "$examples/petstore.yaml" || fail "the unpacked SDK differs"
echo "package test passed: $(basename "$deb"), Depends: $depends"
