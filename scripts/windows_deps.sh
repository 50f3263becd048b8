#!/usr/bin/env bash
# Builds the static libraries corvel.exe links (zlib, libyaml, libzip, libcurl
# with Schannel) and the test libraries (GoogleTest) for Windows x86-64 with
# MinGW-w64, from Debian's own source packages (apt-get source), never from
# anywhere else. The header-only libraries come from Debian too: nlohmann-json
# as installed, cpp-httplib (the tests' servers) from its source package. Everything goes into a cache folder outside
# the build tree, reused as long as the source versions it was built from are
# the ones apt offers now.
# usage: scripts/windows_deps.sh          (scripts/bootstrap.sh windows runs it)
# CORVEL_DEPS_CACHE=<dir> puts the cache elsewhere (default ~/.cache/corvel/windows-deps).
set -euo pipefail

cache="${CORVEL_DEPS_CACHE:-$HOME/.cache/corvel/windows-deps}"
host=x86_64-w64-mingw32
prefix="$cache/$host"
jobs="${CORVEL_DEPS_JOBS:-2}"
packages=(zlib libyaml libzip curl cpp-httplib)

# What the cache was built from: the source version of each package and this
# script itself, so a change to either rebuilds it.
fingerprint() {
  for p in "${packages[@]}"; do
    printf '%s %s\n' "$p" "$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')"
  done
  printf 'googletest %s\n' "$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo none)"
  sha256sum "$0" | cut -d' ' -f1
}

wanted="$(fingerprint)"
if [[ -f "$prefix/.built" && "$(cat "$prefix/.built")" == "$wanted" ]]; then
  exit 0
fi
if grep -q ' $' <<<"$(fingerprint | head -n "${#packages[@]}")"; then
  echo "windows_deps: apt knows no source package for one of ${packages[*]}; scripts/bootstrap.sh windows adds the deb-src entry" >&2
  exit 1
fi

echo "windows_deps: building ${packages[*]} and googletest for $host into $prefix"
rm -rf "$prefix" "$cache/src" "$cache/build"
mkdir -p "$prefix/include" "$prefix/lib" "$cache/src"
cd "$cache/src"
apt-get source -qq "${packages[@]}" >/dev/null 2>&1 || apt-get source "${packages[@]}"
source_dir() { find . -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

cmake_flags=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
  -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_CXX_COMPILER=$host-g++-posix
  -DCMAKE_RC_COMPILER=$host-windres
  -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$host"
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF
)
build_cmake() { # <name> <source dir> <flags...>
  local build="$cache/build/$1" src="$2"; shift 2
  mkdir -p "$build"
  { nice cmake -S "$src" -B "$build" "${cmake_flags[@]}" "$@" \
      && nice cmake --build "$build" -j "$jobs" && cmake --install "$build"; } >"$build.log" 2>&1 \
    || { tail -n 30 "$build.log" >&2; echo "windows_deps: $1 failed, see $build.log" >&2; return 1; }
}

# zlib: Debian's source has no win32/ folder, so its own static target is built
# with the compilers named through CHOST.
(
  cd "$(source_dir zlib)"
  CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib CFLAGS="-O2" \
    ./configure --static --prefix="$prefix" >/dev/null
  nice make -j "$jobs" libz.a >/dev/null
  make install-libs install-headers >/dev/null 2>&1 || {
    install -m 644 libz.a "$prefix/lib/"; install -m 644 zlib.h zconf.h "$prefix/include/"
    mkdir -p "$prefix/lib/pkgconfig"; install -m 644 zlib.pc "$prefix/lib/pkgconfig/"; }
)

# libyaml: built into the static library only; users define YAML_DECLARE_STATIC.
build_cmake libyaml "$(source_dir libyaml)" -DBUILD_TESTING=OFF -DINSTALL_CMAKE_DIR=lib/cmake/yaml
mkdir -p "$prefix/lib/pkgconfig"
cat >"$prefix/lib/pkgconfig/yaml-0.1.pc" <<EOF
prefix=$prefix
Name: LibYAML
Description: Library to parse and emit YAML
Version: $(sed -n 's/^Version: //p' "$cache/src/"libyaml_*.dsc | cut -d- -f1)
Cflags: -I\${prefix}/include -DYAML_DECLARE_STATIC
Libs: -L\${prefix}/lib -lyaml
EOF

# libzip: reading (and, for the tests' fixtures, writing) deflated archives;
# no other compression, no encryption, no tools.
build_cmake libzip "$(source_dir libzip)" \
  -DZLIB_ROOT="$prefix" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF -DLIBZIP_DO_INSTALL=ON

# libcurl: HTTP and HTTPS only, TLS by Schannel (Windows' certificate store),
# gzip through zlib. Its CMake build configures in a fraction of the time its
# configure script takes.
build_cmake curl "$(source_dir curl)" \
  -DZLIB_ROOT="$prefix" -DCURL_ZLIB=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
  -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DBUILD_CURL_EXE=OFF \
  -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF \
  -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_USE_LIBPSL=OFF \
  -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_NTLM=ON -DCURL_STATIC_CRT=OFF -DENABLE_MANUAL=OFF \
  -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none

# GoogleTest from the sources Debian installs with libgtest-dev.
build_cmake googletest /usr/src/googletest

# The header-only libraries: nlohmann-json as Debian packages it; cpp-httplib
# from its source package, whose header holds the implementation too (Debian's
# installed one declares it and links a Linux library).
cp -r /usr/include/nlohmann "$prefix/include/"
cp "$(source_dir cpp-httplib)/httplib.h" "$prefix/include/"

# Licence texts of the libraries linked into corvel.exe, for its package.
mkdir -p "$prefix/licenses"
for p in zlib libyaml libzip curl; do
  cp "$(source_dir "$p")/debian/copyright" "$prefix/licenses/$p.txt"
done

printf '%s\n' "$wanted" >"$prefix/.built"
echo "windows_deps: done"
