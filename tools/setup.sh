#!/usr/bin/env bash
# Installs what the build and the Wine test bed need on a Debian 12 machine, and fetches the
# third-party sources we build with the cross compiler (nothing third-party is committed).
# Idempotent: a second run on a ready machine only checks.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="${LATHE_DEPS_DIR:-$root/build/_deps}"

packages=(
  cmake ninja-build ccache
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine64 xvfb xauth x11-utils
  # The fonts the Wine prefix sees, and no others (tools/prefix.sh): Arial, Times New Roman and
  # Courier New metrics; Chinese glyphs; a wide sans for Verdana; Wine's own Tahoma, Marlett and
  # bitmap fonts.
  fonts-liberation2 fonts-wqy-microhei fonts-dejavu-core fonts-wine
  socat xdotool imagemagick
  # The generators of pictures, models and the panel font.
  python3
  googletest dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

src_list=/etc/apt/sources.list.d/lathe-src.sources
need_src=0
[ -f "$deps/cjson/cJSON.c" ] || need_src=1
if [ $need_src = 1 ] && [ ! -f "$src_list" ]; then
  # cJSON is built from Debian's source package, which needs the source entries.
  as_root tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  updated=0
else
  updated=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "${updated:-1}" = 0 ]; then
  echo "setup: installing ${missing[*]:-(source lists)}"
  as_root apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

if [ $need_src = 1 ]; then
  echo "setup: fetching the cjson source package"
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -qq cjson >/dev/null 2>&1)
  dir=$(find "$tmp" -maxdepth 1 -type d -name 'cjson-*' | head -n 1)
  [ -n "$dir" ] && [ -f "$dir/cJSON.c" ] || { echo "setup: could not unpack the cjson source package" >&2; exit 1; }
  mkdir -p "$deps"
  rm -rf "$deps/cjson"
  mv "$dir" "$deps/cjson"
  rm -rf "$tmp"
fi

[ -f /usr/src/googletest/CMakeLists.txt ] || { echo "setup: googletest sources missing" >&2; exit 1; }
command -v /usr/lib/wine/wine64 >/dev/null || { echo "setup: wine64 missing" >&2; exit 1; }
exit 0
