// The option dialogs. Each export switches to this module's state so the templates and strings
// come from Options.dll, runs one modal dialog and copies values back only when they passed
// validation.
#include "afx.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <cwchar>
#include <cwctype>

#include "Options.h"
#include "numtext.h"
#include "resource.h"

namespace {

class COptionsApp : public CWinApp {};
COptionsApp theApp;

// Module-wide language and program folder, set by SetLanguage and read while a dialog is built and
// run; without a call the dialogs are Chinese and the clamp dialog neither reads nor writes
// config.ini.
bool g_english = false;
wchar_t g_progPath[1024] = L"";

// Each Chinese id needs an English twin exactly LANG_OFFSET higher, for templates and strings
// alike.
UINT Res(UINT chineseId) { return g_english ? chineseId + LANG_OFFSET : chineseId; }

CString Str(UINT chineseId) {
  CString s;
  s.LoadString(Res(chineseId));
  return s;
}

bool Finite(double v) { return std::isfinite(v); }

// Typed numbers are read and shown in the "C" notation whatever locale the host process set.
bool ToAscii(const wchar_t* text, std::string& out) {
  while (std::iswspace(*text)) ++text;
  out.clear();
  for (; *text != 0; ++text) {
    // Refuses anything past '~', such as a full-width digit, before the cast to char could cut it
    // down to a different character.
    if (*text > 0x7e) return false;
    out += (char)*text;
  }
  while (!out.empty() && std::isspace((unsigned char)out.back())) out.pop_back();
  return !out.empty();
}

// The whole text must be one finite number (surrounding blanks allowed).
bool ParseNumber(const wchar_t* text, double& out) { return text && numtext::Parse(std::wstring_view(text), out); }

// from_chars takes no leading '+', so one is skipped here; the conversion must then reach the end
// of the text. "12.5" stops at the point and is refused, as is a value too large for long. out
// changes only on success.
bool ParseInteger(const wchar_t* text, long& out) {
  std::string s;
  if (!ToAscii(text, s)) return false;
  const char* b = s.c_str();
  if (*b == '+') ++b;
  long v = 0;
  const auto r = std::from_chars(b, s.c_str() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return false;
  out = v;
  return true;
}

CString FormatNumber(double v) { return CString(numtext::General(v, 6).c_str()); }

// The Chinese templates name SimSun; where it is missing (a bare Wine prefix) take another face
// with Chinese glyphs rather than show boxes. Null when the template's face will do.
HFONT ChineseFallbackFont(HWND dlg) {
  // Looked up once and kept for the life of the module, so the first dialog to ask sets the height
  // for all later ones. Windows keep using the font after this returns, so callers must not delete
  // it.
  static HFONT s_font = nullptr;
  static bool s_checked = false;
  if (!s_checked) {
    s_checked = true;
    if (!AfxFontFaceInstalled(L"SimSun")) {
      if (const wchar_t* face = AfxFirstInstalledFace({L"Microsoft YaHei", L"NSimSun", L"WenQuanYi Micro Hei",
                                                       L"Noto Sans CJK SC", L"Droid Sans Fallback", L"AR PL UMing CN"})) {
        LOGFONTW lf = {};
        HFONT current = (HFONT)::SendMessageW(dlg, WM_GETFONT, 0, 0);
        // A dialog on the system font has no WM_GETFONT handle; 12 units of character height stand
        // in then.
        if (current == nullptr || ::GetObjectW(current, sizeof(lf), &lf) == 0) lf.lfHeight = -12;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfWeight = FW_NORMAL;
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        s_font = ::CreateFontIndirectW(&lf);
      }
    }
  }
  return s_font;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  ::SendMessageW(child, WM_SETFONT, (WPARAM)font, FALSE);
  return TRUE;
}

// Shared by the dialogs: typed-number reading that refuses with a message box naming the field
// and its limits, and leaves the focus on the offending edit.
class COptionsDialog : public CDialog {
 public:
  // The template id is resolved here, so SetLanguage must have run before the dialog is
  // constructed.
  COptionsDialog(UINT chineseId, HWND parent) : CDialog(Res(chineseId), parent ? CWnd::FromHandle(parent) : nullptr) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!g_english) {
      if (HFONT font = ChineseFallbackFont(m_hWnd)) {
        ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)font, FALSE);
        ::EnumChildWindows(m_hWnd, SetChildFont, (LPARAM)font);
      }
    }
    return TRUE;
  }
  void SetItemText(int id, const CString& text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  CString ItemText(int id) {
    wchar_t buf[256] = L"";
    ::GetDlgItemTextW(m_hWnd, id, buf, 256);
    return CString(buf);
  }
  void Refuse(int id, const CString& text) {
    MessageBox(text, Str(IDS_TITLE), MB_OK | MB_ICONWARNING);
    // WM_NEXTDLGCTL moves the focus through the dialog manager, which SetFocus would bypass;
    // selecting the whole text lets the next keystroke replace it.
    HWND edit = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)edit, TRUE);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
  }
  // lo <= value <= hi, or lo <= value < hi when hiOpen.
  bool ReadNumber(int id, UINT nameId, double lo, double hi, bool hiOpen, double& value) {
    CString name = Str(nameId);
    // Text that is no number and a number outside the limits get different messages. value may
    // already hold the bad number when this returns false, so callers pass a local.
    if (!ParseNumber(ItemText(id), value)) {
      CString msg;
      msg.Format(Str(IDS_NOT_NUMBER), (LPCWSTR)name);
      Refuse(id, msg);
      return false;
    }
    if (value < lo || value > hi || (hiOpen && value >= hi)) {
      CString msg;
      msg.Format(Str(IDS_RANGE), (LPCWSTR)name, lo, hi);
      Refuse(id, msg);
      return false;
    }
    return true;
  }
  bool ReadInteger(int id, UINT nameId, long lo, long hi, long& value) {
    CString name = Str(nameId);
    if (!ParseInteger(ItemText(id), value)) {
      CString msg;
      msg.Format(Str(IDS_NOT_INTEGER), (LPCWSTR)name);
      Refuse(id, msg);
      return false;
    }
    if (value < lo || value > hi) {
      CString msg;
      // IDS_RANGE is shared with ReadNumber, which passes doubles; a variadic call would not
      // convert the longs, so they are cast.
      msg.Format(Str(IDS_RANGE), (LPCWSTR)name, (double)lo, (double)hi);
      Refuse(id, msg);
      return false;
    }
    return true;
  }
};

// ---- display options --------------------------------------------------------------------------

class CDisplayOptionsDlg : public COptionsDialog {
 public:
  explicit CDisplayOptionsDlg(HWND parent) : COptionsDialog(IDD_OPTIONS, parent) {}
  // int for every switch because DDX_Check binds to an int; OpenOptionsDlg converts the show-body
  // byte on the way in and out.
  int m_sound = 0, m_showBody = 0, m_showTrace = 0, m_shadow = 0, m_antiAlias = 0;
  bool m_shadowSupported = false, m_antiAliasSupported = false;

 protected:
  BOOL OnInitDialog() override {
    COptionsDialog::OnInitDialog();
    if (!m_shadowSupported) m_shadow = 0;
    if (!m_antiAliasSupported) m_antiAlias = 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SHADOW), m_shadowSupported);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ANTIALIAS), m_antiAliasSupported);
    // Shows the switches after the unsupported ones are cleared; without it a disabled box could
    // still show a tick.
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    COptionsDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SOUND, m_sound);
    DDX_Check(pDX, IDC_SHOWBODY, m_showBody);
    DDX_Check(pDX, IDC_SHOWTRACE, m_showTrace);
    DDX_Check(pDX, IDC_SHADOW, m_shadow);
    DDX_Check(pDX, IDC_ANTIALIAS, m_antiAlias);
  }
  void OnOK() override {
    if (!UpdateData(TRUE)) return;
    // UpdateData has just overwritten the members from the boxes, so the rule that an unsupported
    // switch comes back as 0 is applied once more.
    if (!m_shadowSupported) m_shadow = 0;
    if (!m_antiAliasSupported) m_antiAlias = 0;
    EndDialog(IDOK);
  }
};

// ---- workpiece --------------------------------------------------------------------------------

struct Range {
  double lo, hi;
};

// Limits from the machine catalogue; missing or broken ones must not lock the user out.
Range SaneRange(double lo, double hi, double fallbackHi) {
  // A null limit arrives as 0, so hi = 0 gives the fallback, for instance 1..1000 for the length.
  // A negative lo alone is raised to 0: -5..200 becomes 0..200.
  if (!Finite(lo) || !Finite(hi) || hi <= 0 || hi < lo) return {1.0, fallbackHi};
  if (lo < 0) lo = 0;
  return {lo, hi};
}

// An unusable start value becomes the middle of the range: 0 within 1..1000 opens as 500.5.
double InRangeOr(double v, Range r) { return (Finite(v) && v >= r.lo && v <= r.hi) ? v : (r.lo + r.hi) / 2; }

class CWorkpieceDlg : public COptionsDialog {
 public:
  explicit CWorkpieceDlg(HWND parent) : COptionsDialog(IDD_WORKPIECE, parent) {}
  Range m_l{1, 1000}, m_r{1, 500};
  // inner, length, radius, grip, bore, chamfer; material
  double m_inner = 0, m_length = 0, m_radius = 0, m_grip = 0, m_bore = 0, m_chamfer = 0;
  int m_material = 0;
  OptionsWorkpieceCallback m_callback = nullptr;
  // Pointers to the caller's variables, any of them possibly null; they must stay valid while the
  // dialog is open, since Apply writes through them.
  float* m_out[6] = {};  // f1, f2, f3, f4, f5, f7
  uint8_t* m_outMaterial = nullptr;

 protected:
  BOOL OnInitDialog() override {
    COptionsDialog::OnInitDialog();
    CString limits;
    limits.Format(Str(IDS_WP_LIMITS), m_l.lo, m_l.hi, m_r.lo, m_r.hi);
    SetItemText(IDC_WP_LIMITS, limits);
    // Length and radius are settled first because the other dimensions are bounded by them. The
    // negated tests below also catch NaN, for which each comparison is false.
    m_length = InRangeOr(m_length, m_l);
    m_radius = InRangeOr(m_radius, m_r);
    if (!(m_inner >= 0 && m_inner < m_radius)) m_inner = 0;
    if (!(m_grip >= 0 && m_grip < m_length)) m_grip = 0;
    if (!(m_bore >= 0 && m_bore <= m_length)) m_bore = 0;
    if (!(m_chamfer >= 0 && m_chamfer <= m_radius - m_inner)) m_chamfer = 0;
    if (m_material < 0 || m_material > 2) m_material = 0;
    SetItemText(IDC_WP_LENGTH, FormatNumber(m_length));
    SetItemText(IDC_WP_RADIUS, FormatNumber(m_radius));
    SetItemText(IDC_WP_INNER, FormatNumber(m_inner));
    SetItemText(IDC_WP_GRIP, FormatNumber(m_grip));
    SetItemText(IDC_WP_BORE, FormatNumber(m_bore));
    SetItemText(IDC_WP_CHAMFER, FormatNumber(m_chamfer));
    HWND combo = ::GetDlgItem(m_hWnd, IDC_WP_MATERIAL);
    // The list position is the material code, so this order has to stay steel, aluminium, brass
    // and the combo must not sort.
    for (UINT id : {IDS_MAT_STEEL, IDS_MAT_ALU, IDS_MAT_BRASS}) {
      CString s = Str(id);
      ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)s);
    }
    ::SendMessageW(combo, CB_SETCURSEL, m_material, 0);
    return TRUE;
  }

  // Reads every field; the first bad one is refused and nothing is kept.
  bool Validate() {
    double length, radius, inner, grip, bore, chamfer;
    // Length and radius come first as their values bound the rest: with radius 25 the inner radius
    // must stay below 25, and with inner 10 the chamfer may reach 15.
    if (!ReadNumber(IDC_WP_LENGTH, IDS_WP_LENGTH, m_l.lo, m_l.hi, false, length)) return false;
    if (!ReadNumber(IDC_WP_RADIUS, IDS_WP_RADIUS, m_r.lo, m_r.hi, false, radius)) return false;
    if (!ReadNumber(IDC_WP_INNER, IDS_WP_INNER, 0, radius, true, inner)) return false;
    if (!ReadNumber(IDC_WP_BORE, IDS_WP_BORE, 0, length, false, bore)) return false;
    if (!ReadNumber(IDC_WP_GRIP, IDS_WP_GRIP, 0, length, true, grip)) return false;
    if (!ReadNumber(IDC_WP_CHAMFER, IDS_WP_CHAMFER, 0, radius - inner, false, chamfer)) return false;
    int material = (int)::SendDlgItemMessageW(m_hWnd, IDC_WP_MATERIAL, CB_GETCURSEL, 0, 0);
    if (material < 0 || material > 2) material = 0;
    m_length = length, m_radius = radius, m_inner = inner, m_grip = grip, m_bore = bore, m_chamfer = chamfer;
    m_material = material;
    return true;
  }
  void WriteBack() {
    // Same order as m_out: f1 to f5, then f7.
    const double v[6] = {m_inner, m_length, m_radius, m_grip, m_bore, m_chamfer};
    for (int i = 0; i < 6; ++i)
      if (m_out[i] != nullptr) *m_out[i] = (float)v[i];
    if (m_outMaterial != nullptr) *m_outMaterial = (uint8_t)m_material;
  }
  void OnOK() override {
    if (!Validate()) return;
    WriteBack();
    EndDialog(IDOK);
  }
  // Leaves the dialog open with the caller's values already changed; a later Cancel returns 0 but
  // does not restore them. The callback gets the caller's own pointers, null ones included.
  afx_msg void OnApply() {
    if (!Validate()) return;
    WriteBack();
    if (m_callback != nullptr) m_callback(m_out[0], m_out[1], m_out[2], m_out[3], m_out[4], m_outMaterial, m_out[5]);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkpieceDlg, COptionsDialog)
  ON_BN_CLICKED(IDC_WP_APPLY, OnApply)
END_MESSAGE_MAP()

// ---- clamp ------------------------------------------------------------------------------------

struct ClampChoice {
  UINT nameId;
  const wchar_t* file;
};
// Row order is the combo order, and the row counts are repeated in Choices; a new clamp needs
// both. The tables are static, so a pointer to a row outlives the dialog.
const ClampChoice kLatheClamps[] = {{IDS_CLAMP_3JAW, OPTIONS_CLAMP_3JAW}, {IDS_CLAMP_4JAW, OPTIONS_CLAMP_4JAW}};
const ClampChoice kMillClamps[] = {{IDS_CLAMP_VISE, OPTIONS_CLAMP_VISE}};

CString ConfigPath() {
  CString p(g_progPath);
  p += L"\\config.ini";
  return p;
}

class CClampDlg : public COptionsDialog {
 public:
  explicit CClampDlg(HWND parent) : COptionsDialog(IDD_CLAMP, parent) {}
  bool m_mill = false;
  // -1 stands for no machine, in which case nothing is read from or written to config.ini.
  int m_index = -1;
  long m_maxHeight = 1000;
  long m_height = 0;
  double m_travel[3] = {};
  const ClampChoice* m_choice = nullptr;

  const ClampChoice* Choices(int& n) const {
    n = m_mill ? 1 : 2;
    return m_mill ? kMillClamps : kLatheClamps;
  }
  CString Section() const {
    CString s;
    s.Format(L"CLAMP%d", m_index);
    return s;
  }
  bool HasConfig() const { return m_index >= 0 && g_progPath[0] != 0; }

 protected:
  BOOL OnInitDialog() override {
    COptionsDialog::OnInitDialog();
    int n = 0;
    const ClampChoice* choices = Choices(n);
    wchar_t current[260] = L"";
    if (HasConfig()) ::GetPrivateProfileStringW(Section(), L"file", L"", current, 260, ConfigPath());
    HWND combo = ::GetDlgItem(m_hWnd, IDC_CLAMP_TYPE);
    // Stays 0, the first clamp, when the stored file is missing or not in this machine's table,
    // such as a vise on a lathe.
    int sel = 0;
    for (int i = 0; i < n; ++i) {
      CString s = Str(choices[i].nameId);
      ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)s);
      if (_wcsicmp(current, choices[i].file) == 0) sel = i;
    }
    ::SendMessageW(combo, CB_SETCURSEL, sel, 0);
    // The current height is pulled into 0..m_maxHeight, so OK without an edit passes the range
    // check.
    if (m_height < 0) m_height = 0;
    if (m_height > m_maxHeight) m_height = m_maxHeight;
    CString h;
    h.Format(L"%ld", m_height);
    SetItemText(IDC_CLAMP_HEIGHT, h);
    CString limits;
    limits.Format(Str(IDS_CLAMP_LIMITS), 0, (int)m_maxHeight, m_travel[0], m_travel[1], m_travel[2]);
    SetItemText(IDC_CLAMP_LIMITS, limits);
    return TRUE;
  }
  void OnOK() override {
    long height = 0;
    if (!ReadInteger(IDC_CLAMP_HEIGHT, IDS_CLAMP_HEIGHT, 0, m_maxHeight, height)) return;
    int n = 0;
    const ClampChoice* choices = Choices(n);
    int sel = (int)::SendDlgItemMessageW(m_hWnd, IDC_CLAMP_TYPE, CB_GETCURSEL, 0, 0);
    if (sel < 0 || sel >= n) sel = 0;
    m_height = height;
    m_choice = &choices[sel];
    EndDialog(IDOK);
  }
};

double TravelOrZero(const double* p) { return (p != nullptr && Finite(*p)) ? *p : 0.0; }

}  // namespace

OPTIONS_API void __cdecl SetLanguage(uint8_t languageCode, const wchar_t* progPath) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  g_english = languageCode != 0;
  // Cleared first so a null path forgets the folder of an earlier call. The text is copied, cut at
  // 1023 characters, so the caller need not keep it.
  g_progPath[0] = 0;
  if (progPath != nullptr) {
    wcsncpy(g_progPath, progPath, 1023);
    g_progPath[1023] = 0;
  }
}

OPTIONS_API int __cdecl OpenOptionsDlg(int* sound, uint8_t* showBody, int* showTrace, int* shadow,
                                       bool shadowSupported, int* antiAlias, bool antiAliasSupported) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDisplayOptionsDlg dlg(::GetActiveWindow());
  // Any non-zero input becomes 1, since a check box takes 2 as its undetermined state.
  dlg.m_sound = (sound != nullptr && *sound != 0) ? 1 : 0;
  dlg.m_showBody = (showBody != nullptr && *showBody != 0) ? 1 : 0;
  dlg.m_showTrace = (showTrace != nullptr && *showTrace != 0) ? 1 : 0;
  dlg.m_shadow = (shadow != nullptr && *shadow != 0) ? 1 : 0;
  dlg.m_antiAlias = (antiAlias != nullptr && *antiAlias != 0) ? 1 : 0;
  dlg.m_shadowSupported = shadowSupported;
  dlg.m_antiAliasSupported = antiAliasSupported;
  if (dlg.DoModal() != IDOK) return 0;
  if (sound) *sound = dlg.m_sound;
  if (showBody) *showBody = (uint8_t)dlg.m_showBody;
  if (showTrace) *showTrace = dlg.m_showTrace;
  if (shadow) *shadow = dlg.m_shadow;
  if (antiAlias) *antiAlias = dlg.m_antiAlias;
  return 1;
}

OPTIONS_API int __cdecl OpenSetWPDlg(float* f1, float* f2, float* f3, float* f4, float* f5, uint8_t* b6,
                                     float* f7, double* lMax, double* lMin, double* rMax, double* rMin,
                                     OptionsWorkpieceCallback callback) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWorkpieceDlg dlg(::GetActiveWindow());
  // The export takes each maximum before its minimum, while SaneRange wants the low end first.
  dlg.m_l = SaneRange(lMin ? *lMin : 0, lMax ? *lMax : 0, 1000);
  dlg.m_r = SaneRange(rMin ? *rMin : 0, rMax ? *rMax : 0, 500);
  dlg.m_inner = f1 ? *f1 : 0;
  dlg.m_length = f2 ? *f2 : 0;
  dlg.m_radius = f3 ? *f3 : 0;
  dlg.m_grip = f4 ? *f4 : 0;
  dlg.m_bore = f5 ? *f5 : 0;
  dlg.m_material = b6 ? *b6 : 0;
  dlg.m_chamfer = f7 ? *f7 : 0;
  dlg.m_callback = callback;
  float* out[6] = {f1, f2, f3, f4, f5, f7};
  for (int i = 0; i < 6; ++i) dlg.m_out[i] = out[i];
  dlg.m_outMaterial = b6;
  return dlg.DoModal() == IDOK ? 1 : 0;
}

OPTIONS_API int __cdecl OpenClampDlg(HWND* owner, int* machineKind, int* machineIndex, double* first,
                                     double* second, double* xRange, double* yRange, double* zRange) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  (void)second;  // the controller leaves it 0; nothing depends on it
  // Without a valid frame the dialog still runs and saves, but sends no messages. The handle is
  // tested again before sending, as the window may be gone by the time the dialog closes.
  HWND frame = (owner != nullptr && ::IsWindow(*owner)) ? *owner : nullptr;
  CClampDlg dlg(frame);
  dlg.m_mill = machineKind != nullptr && *machineKind == 1;
  dlg.m_index = machineIndex ? *machineIndex : -1;
  const double z = TravelOrZero(zRange);
  // Whole millimetres only: a z range of 320.7 allows 320. Below 1 the floor would leave only
  // height 0, so 1000 is used, as it is from a million up.
  dlg.m_maxHeight = (z >= 1 && z < 1e6) ? (long)std::floor(z) : 1000;
  const double h = (first != nullptr && Finite(*first)) ? *first : 0;
  // The bounds keep lround within a 32-bit long; 12.5 becomes 13.
  dlg.m_height = (h > -1e9 && h < 1e9) ? std::lround(h) : 0;
  dlg.m_travel[0] = TravelOrZero(xRange);
  dlg.m_travel[1] = TravelOrZero(yRange);
  dlg.m_travel[2] = z;
  if (dlg.DoModal() != IDOK || dlg.m_choice == nullptr) return 0;

  // Stored before the messages go out, so a handler that reads config.ini finds the new height and
  // file.
  if (dlg.HasConfig()) {
    CString text;
    text.Format(L"%ld", dlg.m_height);
    ::WritePrivateProfileStringW(dlg.Section(), L"posz", text, ConfigPath());
    ::WritePrivateProfileStringW(dlg.Section(), L"file", dlg.m_choice->file, ConfigPath());
  }
  if (first != nullptr) *first = (double)dlg.m_height;
  // Placement first, so the reloaded clamp comes up at the new height.
  if (frame != nullptr && ::IsWindow(frame)) {
    ::SendMessageW(frame, OPTIONS_WM_CLAMP_PLACE, OPTIONS_CLAMP_PLACE_KIND, (LPARAM)dlg.m_height);
    ::SendMessageW(frame, OPTIONS_WM_CLAMP_RELOAD, 0, (LPARAM)dlg.m_choice->file);
  }
  return 1;
}

OPTIONS_API int __cdecl CheckForUpdate(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3,
                                       const wchar_t* f4, const wchar_t* f5) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  struct CUpdateDlg : COptionsDialog {
    // Plain pointers, read in OnInitDialog while the caller's texts are still there because
    // DoModal blocks.
    const wchar_t* fields[5] = {};
    explicit CUpdateDlg(HWND parent) : COptionsDialog(IDD_UPDATE, parent) {}
    BOOL OnInitDialog() override {
      COptionsDialog::OnInitDialog();
      CString v;
      v.Format(Str(IDS_VERSION), OPTIONS_VERSION_TEXT);
      SetItemText(IDC_UPD_VERSION, v);
      const int ids[5] = {IDC_UPD_F1, IDC_UPD_F2, IDC_UPD_F3, IDC_UPD_F4, IDC_UPD_F5};
      // Contact texts may be Chinese whatever the dialog's language.
      HFONT cjk = ChineseFallbackFont(m_hWnd);
      for (int i = 0; i < 5; ++i) {
        SetItemText(ids[i], CString(fields[i] ? fields[i] : L""));
        if (cjk != nullptr) ::SendDlgItemMessageW(m_hWnd, ids[i], WM_SETFONT, (WPARAM)cjk, FALSE);
      }
      return TRUE;
    }
  } dlg(::GetActiveWindow());
  const wchar_t* in[5] = {f1, f2, f3, f4, f5};
  for (int i = 0; i < 5; ++i) dlg.fields[i] = in[i];
  // DoModal gives -1 when the dialog could not be created; closing it with any button counts as
  // shown.
  return dlg.DoModal() == -1 ? 0 : 1;
}
