/*
 * Maps a virtual-key code to one character by testing letters, digits and keypad digits as ranges
 * and the rest in a small table.
 */
#include "PcKeys.h"

namespace pckeys {

wchar_t TypedChar(unsigned vk, bool shift) {
  // Shift is ignored for letters, so they come out as capitals; the virtual-key codes of letters
  // and digits equal their ASCII codes.
  if (vk >= 'A' && vk <= 'Z') return static_cast<wchar_t>(vk);
  if (vk >= '0' && vk <= '9') return shift ? L")!@#$%^&*("[vk - '0'] : static_cast<wchar_t>(vk);
  if (vk >= 0x60 && vk <= 0x69) return static_cast<wchar_t>(L'0' + (vk - 0x60));  // keypad digits
  struct Cap {
    unsigned vk;
    wchar_t plain, shifted;
  };
  static const Cap kCaps[] = {
      {0x20, L' ', L' '}, {0x6A, L'*', L'*'}, {0x6B, L'+', L'+'}, {0x6D, L'-', L'-'}, {0x6E, L'.', L'.'},
      {0x6F, L'/', L'/'}, {0xBA, L';', L':'}, {0xBB, L'=', L'+'}, {0xBC, L',', L'<'}, {0xBD, L'-', L'_'},
      {0xBE, L'.', L'>'}, {0xBF, L'/', L'?'}, {0xDB, L'[', L'{'}, {0xDD, L']', L'}'},
  };
  for (const Cap& c : kCaps)
    if (c.vk == vk) return shift ? c.shifted : c.plain;
  return 0;
}

}  // namespace pckeys
