#!/usr/bin/env bash
# Lists the DLLs every shipped module of program folders imports and fails on any that is neither
# shipped in the folder nor part of a fresh Windows 10/11. d3dx9_43.dll is the one named
# exception: the DirectX End-User Runtime installs it (README, "Windows").
#   check-imports.sh OBJDUMP FOLDER [OBJDUMP FOLDER]...
set -euo pipefail
# Windows' own DLLs a program of this kind may use, as a fresh installation has them.
system=" advapi32.dll bcrypt.dll cfgmgr32.dll comctl32.dll comdlg32.dll crypt32.dll d3d9.dll dbghelp.dll
  dsound.dll dwmapi.dll gdi32.dll gdiplus.dll glu32.dll hid.dll imm32.dll iphlpapi.dll kernel32.dll
  mpr.dll msimg32.dll msvcrt.dll netapi32.dll ntdll.dll ole32.dll oleaut32.dll opengl32.dll
  powrprof.dll psapi.dll rpcrt4.dll secur32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll
  user32.dll userenv.dll uxtheme.dll version.dll winhttp.dll wininet.dll winmm.dll winspool.drv
  ws2_32.dll wtsapi32.dll "
system=" $(echo $system) "
allowed_extra=" d3dx9_43.dll "
status=0
while [ $# -ge 2 ]; do
  objdump=$1 folder=$2; shift 2
  [ -d "$folder" ] || { echo "check-imports: no program folder $folder" >&2; status=1; continue; }
  mapfile -t modules < <(find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
  [ ${#modules[@]} -gt 0 ] || { echo "check-imports: $folder holds no module" >&2; status=1; continue; }
  shipped=" "
  for m in "${modules[@]}"; do shipped+="$(basename "$m" | tr '[:upper:]' '[:lower:]') "; done
  for m in "${modules[@]}"; do
    imports=$("$objdump" -p "$m" | awk '/DLL Name:/ {print tolower($3)}')
    for dll in $imports; do
      case "$shipped$system$allowed_extra" in
        *" $dll "*) ;;
        *) echo "${m#"$folder"/} imports $dll, which is neither shipped nor part of Windows"; status=1 ;;
      esac
    done
    printf '%s:' "${m#"$folder"/}"; printf ' %s' $imports; echo
  done
done
exit $status
