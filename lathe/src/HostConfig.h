// The host's view of config.ini: how each value's text turns into a setting, and the value a
// missing or broken entry falls back to. Plain C++ (no Windows header) so it is tested natively.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace hostcfg {

// Reads one value's text; empty when the key (or the whole file) is missing.
using Reader = std::function<std::wstring(const wchar_t* section, const wchar_t* key)>;

// Decimal integer as the C runtime's _wtoi reads it: leading blanks, a sign, digits; whatever
// follows is ignored, text without digits reads 0, values beyond int are clamped.
int ToInt(const std::wstring& text);
// Hexadecimal colour value (an optional 0x prefix); text that does not convert reads 0, values
// beyond 32 bits read 0xFFFFFFFF.
uint32_t ToColor(const std::wstring& text);
// Decimal number in the "C" form whatever the user's locale; text that does not convert reads 0.
double ToDouble(const std::wstring& text);

// [SYSTEM]: the plug-in the panel pane starts.
struct SystemSection {
  std::wstring system;   // file name inside sysdlls; empty when missing
  int panel = 0;         // negative reads as 1
  uint8_t subSysId = 0;  // low byte of the stored number
};
SystemSection ReadSystem(const Reader& read);

// The panel last started on a machine of a kind, kept in [SYSTEM] under the kind's key names, so
// that a switch of kind (and a start whose stored panel is another kind's) brings it back.
struct PanelKeys {
  const wchar_t* system;
  const wchar_t* panel;
  const wchar_t* subSysId;
};
PanelKeys KindPanelKeys(int machineKind);  // 1: milling machine, any other value: lathe
SystemSection ReadKindPanel(const Reader& read, int machineKind);

// [MACHINE] keys of the main window's look.
struct Look {
  int style = 0;
  int tab = 0;
  int oemNo = 0;
  bool ApplicationButton() const { return oemNo < 1; }
};
Look ReadLook(const Reader& read);

// [MACHINE] colours and [MODEL] switches the scene and the pane read.
struct Scene {
  int machineIndex = 0;
  uint32_t panelColor = 0;  // 0x00BBGGRR
  uint32_t bgColor = 0;     // ARGB
  uint32_t toolbarColor = 0, gripColor1 = 0, gripColor2 = 0, tipTextColor = 0;
  bool antialias = false, showTrace = false, sound = false, showShadow = false;
  bool showBody = false, showTip = false, toolbarHide = false;
  int toolNo = 0;
  uint8_t holderNo = 0;
};
Scene ReadScene(const Reader& read);

// [MACHINE] panelcolor alone: the pane paints with it on every paint.
uint32_t ReadPanelColor(const Reader& read);

// "CLAMP%d" of a machine index.
std::wstring ClampSection(int machineIndex);
// posz of the current machine's clamp section (0 when missing or broken).
double ReadClampHeight(const Reader& read, int machineIndex);

}  // namespace hostcfg
