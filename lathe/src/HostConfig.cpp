#include "HostConfig.h"

#include <climits>
#include <cwctype>
#include <cmath>

#include "numtext.h"

namespace hostcfg {

namespace {
size_t SkipBlanks(const std::wstring& t, size_t i) {
  while (i < t.size() && (t[i] == L' ' || t[i] == L'\t' || t[i] == L'\r' || t[i] == L'\n')) ++i;
  return i;
}
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}
}  // namespace

// Reads a decimal prefix, so "12abc" gives 12, and saturates at the int range instead of wrapping.
int ToInt(const std::wstring& text) {
  size_t i = SkipBlanks(text, 0);
  bool neg = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) neg = text[i++] == L'-';
  long long v = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    v = v * 10 + (text[i] - L'0');
    // Capped one above INT_MAX so that "-2147483648" still reaches INT_MIN, while endless digits
    // cannot overflow v.
    if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return (int)v;
}

// Digits are hexadecimal with or without the 0x prefix: "10" gives 16. A minus wraps modulo 2^32,
// so "-1" gives 0xFFFFFFFF.
uint32_t ToColor(const std::wstring& text) {
  size_t i = SkipBlanks(text, 0);
  bool neg = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) neg = text[i++] == L'-';
  if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
      i + 2 < text.size() && HexDigit(text[i + 2]) >= 0)
    i += 2;
  unsigned long long v = 0;
  bool any = false;
  for (int d; i < text.size() && (d = HexDigit(text[i])) >= 0; ++i) {
    any = true;
    v = v * 16 + (unsigned)d;
    // Returns before the sign is applied: a too large value gives 0xFFFFFFFF even after a minus.
    if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  if (!any) return 0;
  return neg ? (uint32_t)(0u - (uint32_t)v) : (uint32_t)v;
}

double ToDouble(const std::wstring& text) {
  double v = 0;
  numtext::ReadPrefix(text, v);
  // Infinity and NaN become 0, so callers get a finite number.
  return std::isfinite(v) ? v : 0;
}

namespace {
SystemSection ReadPanel(const Reader& read, const PanelKeys& keys) {
  SystemSection s;
  s.system = read(L"SYSTEM", keys.system);
  s.panel = ToInt(read(L"SYSTEM", keys.panel));
  // Only a negative number falls back to panel 1; text without digits gives 0 and stays 0.
  if (s.panel < 0) s.panel = 1;
  // Keeps the low byte: 256 becomes 0 and -1 becomes 255.
  s.subSysId = (uint8_t)(ToInt(read(L"SYSTEM", keys.subSysId)) & 0xFF);
  return s;
}
}  // namespace

SystemSection ReadSystem(const Reader& read) { return ReadPanel(read, PanelKeys{L"system", L"panel", L"SubSysID"}); }

// Kind 1 selects the mill keys; every other value selects the lathe keys.
PanelKeys KindPanelKeys(int machineKind) {
  if (machineKind == 1) return PanelKeys{L"mill_system", L"mill_panel", L"mill_SubSysID"};
  return PanelKeys{L"lathe_system", L"lathe_panel", L"lathe_SubSysID"};
}

SystemSection ReadKindPanel(const Reader& read, int machineKind) {
  return ReadPanel(read, KindPanelKeys(machineKind));
}

Look ReadLook(const Reader& read) {
  Look l;
  l.style = ToInt(read(L"MACHINE", L"style"));
  l.tab = ToInt(read(L"MACHINE", L"tab"));
  l.oemNo = ToInt(read(L"MACHINE", L"oem_no"));
  return l;
}

Scene ReadScene(const Reader& read) {
  Scene s;
  s.machineIndex = ToInt(read(L"MACHINE", L"index"));
  s.panelColor = ReadPanelColor(read);
  s.bgColor = ToColor(read(L"MACHINE", L"bgcolor"));
  s.toolbarColor = ToColor(read(L"MACHINE", L"toolbarcolor"));
  s.gripColor1 = ToColor(read(L"MACHINE", L"gripcolor1"));
  s.gripColor2 = ToColor(read(L"MACHINE", L"gripcolor2"));
  s.tipTextColor = ToColor(read(L"MACHINE", L"tiptxtcolor"));
  // Any non-zero number, negative ones included, switches a flag on.
  auto flag = [&](const wchar_t* key) { return ToInt(read(L"MODEL", key)) != 0; };
  s.antialias = flag(L"antialias");
  s.showTrace = flag(L"showtrace");
  s.sound = flag(L"sound");
  s.showShadow = flag(L"showshadow");
  s.showBody = flag(L"showbody");
  s.showTip = flag(L"showtip");
  s.toolbarHide = ToInt(read(L"Model", L"toolbarhide")) != 0;
  s.toolNo = ToInt(read(L"TOOL", L"ToolNO"));
  s.holderNo = (uint8_t)(ToInt(read(L"TOOL", L"holderNO")) & 0xFF);
  return s;
}

uint32_t ReadPanelColor(const Reader& read) { return ToColor(read(L"MACHINE", L"panelcolor")); }

std::wstring ClampSection(int machineIndex) { return L"CLAMP" + std::to_wstring(machineIndex); }

double ReadClampHeight(const Reader& read, int machineIndex) {
  // The named string keeps the pointer from c_str() valid during the read; index 3 gives "CLAMP3".
  std::wstring section = ClampSection(machineIndex);
  return ToDouble(read(section.c_str(), L"posz"));
}

}  // namespace hostcfg
