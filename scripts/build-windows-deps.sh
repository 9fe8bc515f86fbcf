#!/bin/sh
# Builds the third-party libraries that Debian ships no mingw-w64 package of,
# as static Windows libraries, into third_party/windows (include/, lib/,
# lib/pkgconfig/). Each comes from Debian's source package of a pinned
# version whose .dsc must have the digest written here; dpkg-source then
# checks every file of the package against the .dsc. A library already built
# at its pinned version is kept. Needs the mingw-w64 compiler and dpkg-dev
# and autotools (scripts/build-windows.sh installs them).
set -e
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
PREFIX="$ROOT/third_party/windows"
SOURCES="$ROOT/third_party/windows-src"
HOST=x86_64-w64-mingw32
JOBS="${JOBS:-2}"

# package  version  SHA-256 of its .dsc
LIBSODIUM="libsodium 1.0.18-1+deb12u1 2c23c57b5a9385dab5a1916014c9b5f2cdd7dadeb8a35b28c1bfb603ce7095c4"
LIBZIP="libzip 1.7.3-1 2b905c3e6277bb4ae62c4464c5c7bbbd6661715d5b3c0f94523c34df6d1f4d1e"
CURL="curl 7.88.1-10+deb12u15 2744f12e3aef161c0361743fa1b318296b122e566e47f381e4a63320fbcc23f4"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Source packages come from the same Debian archive the machine installs
# from: a deb-src entry beside each deb entry of the machine's sources.
ensure_deb_src() {
  if apt-cache showsrc libsodium 2>/dev/null | grep -q '^Package:'; then return; fi
  list=/etc/apt/sources.list.d/windows-deps-src.sources
  echo "Adding Debian's source packages ($list)"
  for f in /etc/apt/sources.list.d/debian.sources; do
    [ -f "$f" ] && sed -n 's/^Types: deb$/Types: deb-src/; p' "$f"
  done | $SUDO tee "$list" >/dev/null
  if [ ! -s "$list" ] && [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee "$list" >/dev/null
  fi
  $SUDO apt-get update
}

# Unpacks package=version into $SOURCES/<package>, after checking its .dsc.
fetch_source() {  # package version dsc-sha256
  pkg="$1"; ver="$2"; want="$3"
  dir="$SOURCES/$pkg"
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && apt-get source --download-only -q "$pkg=$ver" >/dev/null)
  dsc="$(ls "$dir"/*.dsc)"
  got="$(sha256sum "$dsc" | cut -d' ' -f1)"
  if [ "$got" != "$want" ]; then
    echo "build-windows-deps: $dsc has SHA-256 $got, expected $want; not used." >&2
    exit 1
  fi
  # dpkg-source checks the tarballs against the checksums in the .dsc.
  (cd "$dir" && dpkg-source -x "$(basename "$dsc")" src >/dev/null)
}

# Built here, at this version: a folder copied or moved from elsewhere holds
# paths of its old place in its pkg-config files, and is built again.
built() {  # name version
  [ "$(cat "$PREFIX/.built-$1" 2>/dev/null)" = "$2 $PREFIX" ]
}

mark_built() {  # name version
  echo "$2 $PREFIX" > "$PREFIX/.built-$1"
}

# curl's CMake files write into libcurl.pc the compiler's own libraries
# (which would pull in the DLL form of winpthread) and leave out
# CURL_STATICLIB: the static library's needs, written here.
fix_curl_pc() {
  pc="$PREFIX/lib/pkgconfig/libcurl.pc"
  sed -i -e 's/^Libs:.*/Libs: -L${libdir} -lcurl/' \
    -e 's/^Libs.private:.*/Libs.private: -lws2_32 -lcrypt32 -lbcrypt -ladvapi32/' \
    -e 's/^Cflags:.*/Cflags: -I${includedir} -DCURL_STATICLIB/' "$pc"
}

mkdir -p "$PREFIX"

set -- $LIBSODIUM
if ! built "$1" "$2"; then
  ensure_deb_src
  echo "Building $1 $2 for Windows"
  fetch_source "$1" "$2" "$3"
  # Debian's source is the upstream repository's: configure is generated here.
  (cd "$SOURCES/$1/src" && ./autogen.sh -s >/dev/null 2>&1 &&
    ./configure -q --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static \
      --disable-dependency-tracking >/dev/null &&
    make -s -j"$JOBS" >/dev/null && make -s install >/dev/null)
  mark_built "$1" "$2"
fi

set -- $LIBZIP
if ! built "$1" "$2"; then
  ensure_deb_src
  echo "Building $1 $2 for Windows"
  fetch_source "$1" "$2" "$3"
  cmake -S "$SOURCES/$1/src" -B "$SOURCES/$1/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON >/dev/null
  cmake --build "$SOURCES/$1/build" -j "$JOBS" >/dev/null
  cmake --install "$SOURCES/$1/build" >/dev/null
  mark_built "$1" "$2"
fi

set -- $CURL
if ! built "$1" "$2"; then
  ensure_deb_src
  echo "Building lib$1 $2 for Windows"
  fetch_source "$1" "$2" "$3"
  # HTTP and HTTPS only, TLS by Windows' own Schannel (the system's
  # certificate store), no other library: no OpenSSL, zlib, IDN, PSL, SSH,
  # HTTP/2 or compression. Built with curl's CMake files, which need no
  # regenerated configure for Debian's patches.
  cmake -S "$SOURCES/$1/src" -B "$SOURCES/$1/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DPICKY_COMPILER=OFF \
    -DHTTP_ONLY=ON -DCURL_ENABLE_SSL=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_UNIX_SOCKETS=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none >/dev/null
  cmake --build "$SOURCES/$1/build" -j "$JOBS" >/dev/null
  cmake --install "$SOURCES/$1/build" >/dev/null
  fix_curl_pc
  mark_built "$1" "$2"
fi

# GoogleTest: the sources of Debian's googletest package, of the version installed.
GTEST_VERSION="$(dpkg-query -W -f='${Version}' googletest)"
if ! built googletest "$GTEST_VERSION"; then
  echo "Building GoogleTest $GTEST_VERSION for Windows"
  cmake -S /usr/src/googletest -B "$SOURCES/googletest/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$SOURCES/googletest/build" -j "$JOBS" >/dev/null
  cmake --install "$SOURCES/googletest/build" >/dev/null
  mark_built googletest "$GTEST_VERSION"
fi
echo "Windows libraries ready in $PREFIX"
