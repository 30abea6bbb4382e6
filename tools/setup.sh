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
  # The light window manager of the X-driven road's managed leg.
  openbox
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

# The runner of the i686 build: 32-bit Wine of the same version as the 64-bit one, the 32-bit X
# and Mesa libraries it loads, and qemu's user-mode emulation (this machine runs no 32-bit code
# itself). Debian 12's own qemu 7.2 leaves Lathe.exe short of address space; the backports one
# (10) does not. Only qemu comes from backports.
. /etc/os-release
backports="${VERSION_CODENAME:-bookworm}-backports"
bp_list=/etc/apt/sources.list.d/lathe-backports.sources
wine_version=$(dpkg-query -W -f='${Version}' wine64)
i386_packages=(
  "wine32:i386=$wine_version" "wine32-preloader:i386=$wine_version"
  libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
  libxcomposite1:i386 libxcursor1:i386 libxfixes3:i386 libxi6:i386 libxinerama1:i386
  libxrandr2:i386 libxrender1:i386 libxxf86vm1:i386 libgnutls30:i386
)
# A machine that never had qemu-user: dpkg-query fails, which must not end the set-up here.
qemu_major=$({ dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null || true; } |
  sed -n 's/^install ok installed \([0-9]*:\)\?\([0-9]*\).*/\2/p')
i386_missing=()
for p in "${i386_packages[@]}"; do
  name=${p%%=*}
  [ "$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null)" = "install ok installed ${p#*=}" ] && continue
  [ "$name" = "$p" ] && dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" && continue
  i386_missing+=("$p")
done
if [ "${qemu_major:-0}" -lt 10 ] || [ ${#i386_missing[@]} -gt 0 ]; then
  echo "setup: installing the i686 runner (qemu-user from $backports, ${i386_missing[*]:-})"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  [ -f "$bp_list" ] || as_root tee "$bp_list" >/dev/null <<BP
Types: deb
URIs: http://deb.debian.org/debian
Suites: $backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
BP
  as_root apt-get update -qq
  if [ "${qemu_major:-0}" -lt 10 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -t "$backports" qemu-user >/dev/null
  fi
  if [ ${#i386_missing[@]} -gt 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${i386_missing[@]}" >/dev/null
  fi
fi
# The kernel runs i386 ELF files through qemu ("F": the emulator is opened now, so it serves
# inside other mount namespaces too). Not kept across a reboot, so checked on every run.
# shellcheck source=tools/prefix.sh
. "$root/tools/prefix.sh"
if ! lathe_i686_runner_ready; then
  [ -f /proc/sys/fs/binfmt_misc/register ] ||
    as_root mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  [ -e "$lathe_i686_binfmt" ] || printf '%s' \
    ':lathe-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' |
    as_root tee /proc/sys/fs/binfmt_misc/register >/dev/null
  [ -e "$lathe_i686_binfmt" ] && ! grep -qx enabled "$lathe_i686_binfmt" && echo 1 | as_root tee "$lathe_i686_binfmt" >/dev/null
fi
lathe_i686_runner_ready || { echo "setup: the i686 runner (qemu-i386 for 32-bit Wine) could not be set up" >&2; exit 1; }
/usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "setup: 32-bit Wine does not start under qemu" >&2; exit 1; }

[ -f /usr/src/googletest/CMakeLists.txt ] || { echo "setup: googletest sources missing" >&2; exit 1; }
command -v /usr/lib/wine/wine64 >/dev/null || { echo "setup: wine64 missing" >&2; exit 1; }
exit 0
