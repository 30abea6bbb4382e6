# The Wine settings every prefix of ours gets, the test bed's and ./run.sh's alike: a pinned set of
# fonts (only what tools/setup.sh installs, whatever else the host has) and the registry settings
# below. Sourced by run.sh and the tools that make or run test beds. The Wine that runs
# the prefix is $LATHE_WINE (the 64-bit one when unset; the 32-bit one for a win32 prefix).
#   lathe_fonts BUILD_DIR           exports FONTCONFIG_FILE: a font configuration of our own that
#                                   lists only the pinned font files (linked into BUILD_DIR/fonts)
#   lathe_prefix_settings [managed] brings $WINEPREFIX up to date with the settings below (once per
#                                   change: the prefix keeps a stamp of what it got); "managed"
#                                   leaves top-level windows to the desktop's window manager
#   lathe_copy_prefix SRC DST       makes DST a copy of prefix SRC that shares its installed modules
# Both need the fonts of setup installed; a missing file is an error, never a silent fallback.

# The fonts the program and the tests see: Arial, Times New Roman and Courier New metrics; Chinese
# glyphs; a wide sans for Verdana.
lathe_font_files=(
  /usr/share/fonts/truetype/liberation2/LiberationSans-{Regular,Bold,Italic,BoldItalic}.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-{Regular,Bold,Italic,BoldItalic}.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-{Regular,Bold,Italic,BoldItalic}.ttf
  /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
)
# Wine's own fonts (Tahoma, Marlett for the frame glyphs, the bitmap System and OEM fonts). Debian's
# Wine does not find them where it installs them, so they go into the prefix's font folder.
lathe_wine_fonts=/usr/share/wine/fonts

# Faces the program, its dialogs and the panel ask for, and the installed family that stands in
# where the prefix has no face of that name (Wine skips a replacement for a face it has, such as
# Wine's own Tahoma). "MS Shell Dlg" goes through Tahoma, as on Windows.
lathe_font_replacements=(
  "Arial=Liberation Sans"
  "Helvetica=Liberation Sans"
  "Times New Roman=Liberation Serif"
  "Courier New=Liberation Mono"
  "Tahoma=Liberation Sans"
  "Microsoft Sans Serif=Liberation Sans"
  "Verdana=DejaVu Sans"
  "SimSun=WenQuanYi Micro Hei"
  "宋体=WenQuanYi Micro Hei"
  "NSimSun=WenQuanYi Micro Hei Mono"
  "新宋体=WenQuanYi Micro Hei Mono"
  "SimHei=WenQuanYi Micro Hei"
  "黑体=WenQuanYi Micro Hei"
  "Microsoft YaHei=WenQuanYi Micro Hei"
  "微软雅黑=WenQuanYi Micro Hei"
  "Microsoft YaHei UI=WenQuanYi Micro Hei"
  "STHeiti=WenQuanYi Micro Hei"
  "MS Gothic=WenQuanYi Micro Hei Mono"
)
lathe_font_substitutes=(
  "MS Shell Dlg=Tahoma"
  "MS Shell Dlg 2=Tahoma"
)
# Latin faces that borrow Chinese glyphs, as Windows links its UI faces to its Chinese ones.
lathe_font_linked=(
  Arial Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "MS Sans Serif" "Times New Roman"
  "Courier New" Verdana "Lucida Sans Unicode" "Segoe UI" System
  "Liberation Sans" "Liberation Serif" "Liberation Mono" "DejaVu Sans"
)
lathe_font_link="wqy-microhei.ttc,WenQuanYi Micro Hei"

lathe_fonts() {
  local build=$1 dir f
  dir="$build/fonts"
  for f in "${lathe_font_files[@]}"; do
    [ -f "$f" ] || { echo "prefix: pinned font $f is missing; run tools/setup.sh" >&2; return 1; }
  done
  mkdir -p "$dir/files" "$dir/cache"
  if [ "$(printf '%s\n' "${lathe_font_files[@]}")" != "$(cat "$dir/list" 2>/dev/null)" ]; then
    # Rebuilt whole, so that a font dropped from the list leaves no link behind.
    find "$dir/files" -mindepth 1 -maxdepth 1 -exec rm -f {} +
    for f in "${lathe_font_files[@]}"; do ln -s "$f" "$dir/files/"; done
    printf '%s\n' "${lathe_font_files[@]}" >"$dir/list"
  fi
  cat >"$dir/fonts.conf.new" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Written by tools/prefix.sh: the only fonts Wine sees through fontconfig. -->
<fontconfig>
  <dir>$dir/files</dir>
  <cachedir>$dir/cache</cachedir>
</fontconfig>
CONF
  mv -f "$dir/fonts.conf.new" "$dir/fonts.conf"
  export FONTCONFIG_FILE="$dir/fonts.conf"
}

# UTF-16LE hex bytes of the given strings as one REG_MULTI_SZ, in .reg notation.
lathe_multi_sz_hex() {
  { for s in "$@"; do printf '%s\0' "$s"; done; printf '\0'; } |
    iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
}

lathe_prefix_reg() {  # managed: Y or N
  local e face
  echo 'Windows Registry Editor Version 5.00'
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
  # Without a window manager Wine waits about 2 s on every managed top-level window that closes.
  echo "\"Managed\"=\"$1\""
  echo
  # Wine's crash debugger never ends without a terminal and holds the crashed program, so a crash
  # hung its test; now the program ends with its exception code after Wine's one-line report.
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]'
  echo '"Debugger"="cmd /c exit"'
  echo
  # Direct3D without wined3d's command-stream thread: the beds render in software, and the thread
  # spent its time spinning while it waited for the next frame (a fifth of the processor time of a
  # road, and of the emulated i686 tests).
  echo '[HKEY_CURRENT_USER\Software\Wine\Direct3D]'
  echo '"csmt"=dword:00000000'
  echo
  echo '[-HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
  echo '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
  for e in "${lathe_font_replacements[@]}"; do echo "\"${e%%=*}\"=\"${e#*=}\""; done
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]'
  for e in "${lathe_font_substitutes[@]}"; do echo "\"${e%%=*}\"=\"${e#*=}\""; done
  echo
  echo '[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
  # Wine looks a link up by the face's full name, so the styled faces need their own entries.
  local style hex
  hex=$(lathe_multi_sz_hex "$lathe_font_link")
  for face in "${lathe_font_linked[@]}"; do
    for style in "" " Bold" " Italic" " Bold Italic"; do echo "\"$face$style\"=hex(7):$hex"; done
  done
}

# Wine registers every font it meets outside its own folders in the prefix and loads it again from
# there, even once fontconfig no longer lists it: a prefix that met the host's fonts (an older
# checkout, or Wine started by hand without our configuration) keeps them. True when it has such.
lathe_prefix_has_outside_fonts() {
  local ours
  ours="Z:$(printf '%s' "$(dirname "$FONTCONFIG_FILE")/files" | sed 's|/|\\\\|g')"
  grep -a '^".*"="Z:\\\\' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" 2>/dev/null | grep -v -q -F "=\"$ours"
}

# .reg lines that delete the font values of the given exported keys that name files outside ours.
lathe_outside_font_deletions() {  # exported .reg (UTF-16)
  local ours
  ours="Z:$(printf '%s' "$(dirname "$FONTCONFIG_FILE")/files" | sed 's|/|\\\\|g')"
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | awk -v ours="=\"$ours" '
    /^\[/ { print; next }
    /^".*"="Z:\\\\/ { if (index($0, ours) == 0) { sub(/"="Z:.*/, "\"=-"); print } }'
}

lathe_settings_hash() {  # managed: Y or N
  { lathe_prefix_reg "$1"; ls "$lathe_wine_fonts"; } | sha256sum | cut -d' ' -f1
}

# True when $WINEPREFIX lacks the current settings ("managed" as for lathe_prefix_settings). A
# caller with a persistent wineserver stops it first and waits for it afterwards, so that the
# settings reach the registry files that copies of the prefix are made from.
lathe_prefix_outdated() {
  local managed=N
  [ "${1:-}" = managed ] && managed=Y
  [ "$(cat "$WINEPREFIX/lathe-settings.stamp" 2>/dev/null)" != "$(lathe_settings_hash "$managed")" ] ||
    lathe_prefix_has_outside_fonts
}

lathe_prefix_settings() {
  local managed=N wine=${LATHE_WINE:-/usr/lib/wine/wine64} reg stamp want f key
  [ "${1:-}" = managed ] && managed=Y
  [ -d "$lathe_wine_fonts" ] || { echo "prefix: Wine's fonts ($lathe_wine_fonts) are missing; run tools/setup.sh" >&2; return 1; }
  lathe_prefix_outdated "$@" || return 0
  reg=$(lathe_prefix_reg "$managed")
  want=$(lathe_settings_hash "$managed")
  stamp="$WINEPREFIX/lathe-settings.stamp"
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in "$lathe_wine_fonts"/*; do ln -sfn "$f" "$fonts/"; done
  local file="$WINEPREFIX/lathe-settings.reg" export="$WINEPREFIX/lathe-fonts-export.reg"
  for key in 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
             'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Fonts'; do
    rm -f "$export"
    "$wine" regedit /E "Z:${export//\//\\}" "$key" >/dev/null 2>&1 </dev/null || true
    [ -f "$export" ] && reg+=$'\n\n'"$(lathe_outside_font_deletions "$export")"
  done
  rm -f "$export"
  # Wine's font list cache lives as long as the wineserver: the processes above filled it.
  reg+=$'\n\n[-HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\External Fonts]'
  reg+=$'\n[-HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Cache]'
  # regedit reads a .reg file as UTF-16 when it starts with the byte order mark.
  { printf '\xff\xfe'; printf '%s\n' "$reg" | iconv -f UTF-8 -t UTF-16LE; } >"$file"
  "$wine" regedit /S "Z:${file//\//\\}" >/dev/null 2>&1 </dev/null || true
  if ! "$wine" reg query 'HKCU\Software\Wine\X11 Driver' /v Managed 2>/dev/null </dev/null | grep -q "REG_SZ *$managed"; then
    echo "prefix: could not write the settings into $WINEPREFIX" >&2
    return 1
  fi
  echo "$want" >"$stamp"
}

# A prefix is mostly Wine's installed modules (1.3 GB for win64), which Wine only reads: copies share
# them through hard links, so that a test bed costs megabytes of disk, not a gigabyte. Every other
# file (registry, .ini files Wine may rewrite in place, our stamp) gets a copy of its own.
lathe_shared_module='.*\.\(dll\|exe\|drv\|sys\|vxd\|ocx\|cpl\|acm\|ax\|ds\|tlb\|nls\|msstyles\)'
lathe_copy_prefix() {  # SRC DST
  local src=$1 dst=$2 rel
  rm -rf "$dst"
  cp -al "$src" "$dst"
  while IFS= read -r -d '' rel; do
    cp -a --remove-destination "$src/$rel" "$dst/$rel"
  done < <(cd "$src" && find . -type f ! -iregex "$lathe_shared_module" -print0)
}

# True when 32-bit Linux programs run here: qemu's i386 emulator is installed and registered with
# the kernel for i386 ELF files (32-bit Wine re-executes its own loader, so a wrapper is not enough).
lathe_i686_binfmt=/proc/sys/fs/binfmt_misc/lathe-i386
lathe_i686_runner_ready() {
  [ -x /usr/bin/qemu-i386 ] && [ -x /usr/lib/wine/wine ] && [ -x /usr/lib/wine/wine-preloader ] &&
    grep -qx enabled "$lathe_i686_binfmt" 2>/dev/null
}
