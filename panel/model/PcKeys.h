// The PC keyboard on a panel. A PC key types the character on its cap (US layout, SHIFT for the
// upper legend) and never joins the multi-tap of a panel's two-legend keys: at any typing speed a
// PC key types its own character, and each PC key ends any multi-tap run of the panel's keys.
// Every panel maps its PC keys through this table and keeps only the characters its own keys can
// type.
#pragma once

namespace pckeys {

// The character the key with the Windows virtual-key code `vk` types; 0 for keys that type none
// (function, cursor and editing keys).
wchar_t TypedChar(unsigned vk, bool shift);

}  // namespace pckeys
