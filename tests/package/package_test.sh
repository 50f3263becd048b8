#!/usr/bin/env bash
# Builds the Debian packages of a build, has lintian check them when it is
# installed, installs them with dpkg -x into a throw-away root and runs what
# they installed: the corvel executable needs only the system's libraries, its
# Depends names the package of every library it loads (those it opens at run
# time too), it answers the handshake, and the installed corvel-local
# generates and unpacks an SDK against the installed corvel-devservice and its
# example world.
# usage: package_test.sh BUILD_DIR VERSION [ARCH READELF]
# ARCH and READELF are a cross build's Debian architecture and the readelf of
# its toolchain; its programs run through binfmt_misc (scripts/bootstrap.sh).
set -euo pipefail
build="$1" version="$2"
source="$(cd "$(dirname "$0")/../.." && pwd)"
arch="${3:-$(dpkg --print-architecture)}" readelf="${4:-}"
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

# The plugin's package holds the executable, its manual page, copyright file
# and changelog.
expected_contents="./usr/bin/corvel
./usr/share/doc/corvel/changelog.gz
./usr/share/doc/corvel/copyright
./usr/share/man/man1/corvel.1.gz"
[[ "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)" == "$expected_contents" ]] ||
  fail "unexpected contents: $(dpkg-deb -c "$deb")"

# Debian's checker finds no error and no warning in either package (when it is
# installed: scripts/bootstrap.sh installs it).
if command -v lintian >/dev/null; then
  for package in "$deb" "$stand_in_deb"; do
    report="$(lintian --fail-on error,warning "$package" 2>&1)" || fail "lintian on $(basename "$package"): $report"
  done
fi
dpkg -x "$deb" "$tmp/root"
dpkg -x "$stand_in_deb" "$tmp/root"
corvel="$tmp/root/usr/bin/corvel"

# The file of library SONAME of the package's architecture, or nothing: Debian
# installs every architecture's libraries in folders of their own.
multiarch="$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)"
library_file() {
  local dir
  for dir in "/lib/$multiarch" "/usr/lib/$multiarch"; do
    if [[ -e "$dir/$1" ]]; then
      echo "$dir/$1"
      return
    fi
  done
}

# The shared libraries a program loads, one "soname path" a line, the path
# empty when the library is not found: ldd says it for the machine's own
# programs; another architecture's name theirs in their NEEDED entries, and so
# on through the libraries those name.
linked_libraries() {
  if [[ -z "$readelf" ]]; then
    ldd "$1" | awk '$2 == "=>" {print $1, ($3 ~ /^\//) ? $3 : ""}'
    return
  fi
  local queue=("$1") seen=" " file soname found
  while [[ ${#queue[@]} -gt 0 ]]; do
    file="${queue[0]}" queue=("${queue[@]:1}")
    for soname in $("$readelf" -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
      [[ "$seen" == *" $soname "* ]] && continue
      seen+="$soname "
      found="$(library_file "$soname")"
      echo "$soname $found"
      [[ -n "$found" ]] && queue+=("$found")
    done
  done
}

# Only the system's libraries, all found.
libraries="$(linked_libraries "$corvel")"
if grep -qv " /" <<<"$libraries" || grep -q "$tmp" <<<"$libraries"; then
  fail "libraries of $corvel: $libraries"
fi

# Depends names the package of every library loaded: those linked and those
# the .note.dlopen note declares.
depends="$(dpkg-deb -f "$deb" Depends)"
# readelf reads the programs of any architecture (objcopy only its own).
opened="$("${readelf:-readelf}" -p .note.dlopen "$corvel" | grep -o '"soname":\["[^"]*"' | sed 's/.*\["//; s/"$//')"
[[ -n "$opened" ]] || fail "no .note.dlopen in corvel"
linked="$(awk '{print $1}' <<<"$libraries")"
for soname in $opened $linked; do
  file="$(library_file "$soname")"
  [[ -n "$file" ]] || fail "$soname ($arch) is not installed on this system"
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
