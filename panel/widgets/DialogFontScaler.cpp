#include "DialogFontScaler.h"

#include <cstring>

namespace {

// Bounds-checked reader over template bytes.
class TemplateReader {
 public:
  TemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

  bool ok() const { return m_ok; }
  size_t pos() const { return m_pos; }
  void seek(size_t pos) {
    if (pos > m_size) m_ok = false;
    else m_pos = pos;
  }
  void align4() { seek((m_pos + 3) & ~static_cast<size_t>(3)); }

  WORD word() {
    if (m_pos + 2 > m_size) {
      m_ok = false;
      return 0;
    }
    WORD w;
    std::memcpy(&w, m_data + m_pos, 2);
    m_pos += 2;
    return w;
  }
  DWORD dword() {
    const WORD lo = word();
    const WORD hi = word();
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
  }
  BYTE byte() {
    if (m_pos + 1 > m_size) {
      m_ok = false;
      return 0;
    }
    return m_data[m_pos++];
  }
  // A zero-terminated UTF-16 string.
  std::wstring string() {
    std::wstring s;
    for (;;) {
      const WORD w = word();
      if (!m_ok || w == 0) break;
      s.push_back(static_cast<wchar_t>(w));
    }
    return s;
  }
  // Menu, class or title field: 0 none, 0xFFFF + ordinal, or a string. True when not empty.
  bool sz_or_ord() {
    const WORD first = word();
    if (!m_ok || first == 0) return false;
    if (first == 0xFFFF) {
      word();
      return true;
    }
    while (m_ok && word() != 0) {
    }
    return true;
  }

 private:
  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

struct TemplateItem {
  DWORD id;
  short x, y, cx, cy;
};

// Reads the header and leaves the reader at the first item; false when malformed.
bool ReadHeader(TemplateReader& r, DialogTemplateFont* f, int* pItemCount) {
  const WORD w0 = r.word();
  const WORD w1 = r.word();
  if (!r.ok()) return false;
  f->bExtended = (w0 == 1 && w1 == 0xFFFF);
  if (f->bExtended) {
    r.dword();  // help id
    f->dwExStyle = r.dword();
    f->dwStyle = r.dword();
    *pItemCount = r.word();
    r.word();  // x
    r.word();  // y
    f->cx = static_cast<short>(r.word());
    f->cy = static_cast<short>(r.word());
  } else {
    f->dwStyle = static_cast<DWORD>(w0) | (static_cast<DWORD>(w1) << 16);
    f->dwExStyle = r.dword();
    *pItemCount = r.word();
    r.word();
    r.word();
    f->cx = static_cast<short>(r.word());
    f->cy = static_cast<short>(r.word());
  }
  f->bHasMenu = r.sz_or_ord();
  r.sz_or_ord();  // window class
  r.string();     // title
  if (f->dwStyle & DS_SETFONT) {
    WORD pt = r.word();
    if (pt > 0x7FFF) pt = static_cast<WORD>(-static_cast<int>(pt));
    f->nPointSize = pt;
    if (f->bExtended) {
      f->nWeight = r.word();
      f->bItalic = r.byte();
      f->bCharSet = r.byte();
    } else {
      f->nWeight = 0;
      f->bItalic = 0;
      f->bCharSet = 0;
    }
    f->strFace = r.string();
  } else {
    f->nPointSize = 8;
    f->nWeight = 400;
    f->bItalic = 0;
    f->bCharSet = 0;
    f->strFace = L"Tahoma";
  }
  return r.ok();
}

bool ReadItem(TemplateReader& r, bool extended, TemplateItem* item) {
  r.align4();
  if (extended) {
    r.dword();  // help id
    r.dword();  // extended style
    r.dword();  // style
  } else {
    r.dword();  // style
    r.dword();  // extended style
  }
  item->x = static_cast<short>(r.word());
  item->y = static_cast<short>(r.word());
  item->cx = static_cast<short>(r.word());
  item->cy = static_cast<short>(r.word());
  item->id = extended ? r.dword() : r.word();
  r.sz_or_ord();  // class
  r.sz_or_ord();  // title
  const WORD extra = r.word();
  r.seek(r.pos() + extra);
  return r.ok();
}

struct LoadedTemplate {
  const BYTE* data = nullptr;
  size_t size = 0;
};

LoadedTemplate FindTemplate(HMODULE hModule, UINT nDialogId) {
  LoadedTemplate t;
  HRSRC hRes = ::FindResourceW(hModule, MAKEINTRESOURCEW(LOWORD(nDialogId)), RT_DIALOG);
  if (!hRes) return t;
  HGLOBAL hData = ::LoadResource(hModule, hRes);
  if (!hData) return t;
  t.data = static_cast<const BYTE*>(::LockResource(hData));
  t.size = t.data ? ::SizeofResource(hModule, hRes) : 0;
  return t;
}

int Px(double v) { return static_cast<int>(v + 0.5); }

// Whether child h already has rectangle `want` in hDlg's client coordinates.
bool IsAt(HWND hDlg, HWND h, const RECT& want) {
  RECT r;
  if (!::GetWindowRect(h, &r)) return false;
  ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&r), 2);
  return ::EqualRect(&r, &want) != FALSE;
}

bool SameId(HWND hChild, DWORD id) {
  const DWORD childId = static_cast<DWORD>(::GetDlgCtrlID(hChild));
  if (childId == id) return true;
  // A -1 id is 0xFFFF in one template form and 0xFFFFFFFF in the other.
  return LOWORD(id) == 0xFFFF && LOWORD(childId) == 0xFFFF && (HIWORD(id) == 0 || HIWORD(id) == 0xFFFF);
}

// Walks the items with the dialog's children; for each match calls fn(child, item).
template <class Fn>
void WalkItems(HWND hDlg, const LoadedTemplate& t, Fn fn) {
  if (!t.data) return;
  TemplateReader r(t.data, t.size);
  DialogTemplateFont header;
  int count = 0;
  if (!ReadHeader(r, &header, &count)) return;
  HWND start = ::GetWindow(hDlg, GW_CHILD);
  for (int i = 0; i < count; ++i) {
    TemplateItem item{};
    if (!ReadItem(r, header.bExtended, &item)) return;
    HWND h = start;
    while (h && !SameId(h, item.id)) h = ::GetWindow(h, GW_HWNDNEXT);
    if (!h) return;
    fn(h, item);
    start = ::GetWindow(h, GW_HWNDNEXT);
  }
}

// One repaint of the dialog and all its controls once every font is set: a repaint asked for by
// each control costs a panel's hundred keys a round trip to the window system each.
void RepaintWhole(HWND hDlg) {
  ::RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

bool CDialogFontScaler::ReadTemplateFont(const void* pTemplate, size_t nSize, DialogTemplateFont* pFont) {
  if (!pTemplate || !pFont) return false;
  TemplateReader r(static_cast<const BYTE*>(pTemplate), nSize);
  int count = 0;
  return ReadHeader(r, pFont, &count);
}

CDialogFontScaler::~CDialogFontScaler() { Restore(); }

bool CDialogFontScaler::Apply(HMODULE hModule, HWND hDlg, UINT nDialogId, double dScale) {
  if (m_hDlg) Restore();
  if (!hDlg || !::IsWindow(hDlg)) return false;

  const LoadedTemplate t = FindTemplate(hModule, nDialogId);
  if (!t.data) return false;
  DialogTemplateFont tf;
  {
    TemplateReader r(t.data, t.size);
    int count = 0;
    if (!ReadHeader(r, &tf, &count)) return false;
  }

  const int height = -static_cast<int>(tf.nPointSize * dScale / 72.0 + 0.5);
  HFONT hFont = ::CreateFontW(height, 0, 0, 0, tf.nWeight, tf.bItalic, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                              tf.strFace.c_str());
  if (!hFont) return false;

  m_hModule = hModule;
  m_nDialogId = nDialogId;
  m_hDlg = hDlg;
  m_hFont = hFont;
  m_hOldFont = reinterpret_cast<HFONT>(::SendMessageW(hDlg, WM_GETFONT, 0, 0));
  ::SendMessageW(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);

  // Base units of the new font (a screen DC of the dialog; no paint cycle is consumed).
  int unitX = 0, unitY = 0;
  if (HDC hdc = ::GetDC(hDlg)) {
    TEXTMETRICW tm = {};
    SIZE ext = {0, 0};
    {
      CScopedSelect useFont(hdc, hFont);
      ::GetTextMetricsW(hdc, &tm);
      static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
      ::GetTextExtentPoint32A(hdc, kLetters, 52, &ext);
    }
    ::ReleaseDC(hDlg, hdc);
    unitY = tm.tmHeight;
    unitX = (ext.cx / 26 + 1) / 2;
  }

  // Dialog size: the template's client size in these units.
  RECT rc;
  ::GetClientRect(hDlg, &rc);
  rc.right = rc.left + Px(tf.cx * unitX / 4.0);
  rc.bottom = rc.top + Px(tf.cy * unitY / 8.0);
  POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
  ::ClientToScreen(hDlg, &corners[0]);
  ::ClientToScreen(hDlg, &corners[1]);
  rc = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hDlg, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hDlg, GWL_EXSTYLE));
  ::AdjustWindowRectEx(&rc, style, tf.bHasMenu && !(style & WS_CHILD), exStyle);
  if (HWND hParent = (style & WS_CHILD) ? ::GetParent(hDlg) : nullptr) {
    // A child is moved in its parent's client coordinates.
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
  }
  ::MoveWindow(hDlg, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);

  WalkItems(hDlg, t, [&](HWND h, const TemplateItem& item) {
    const int x = Px(item.x * unitX / 4.0), y = Px(item.y * unitY / 8.0);
    const RECT want = {x, y, x + Px(item.cx * unitX / 4.0), y + Px(item.cy * unitY / 8.0)};
    // Where the display's DPI is the scale's, the dialog manager has already put the control
    // there: a move would only cost each of a panel's hundred keys a round of messages.
    if (!IsAt(hDlg, h, want))
      ::MoveWindow(h, want.left, want.top, want.right - want.left, want.bottom - want.top, FALSE);
    ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  });
  RepaintWhole(hDlg);
  return true;
}

void CDialogFontScaler::Restore() {
  if (!m_hDlg) return;
  if (::IsWindow(m_hDlg)) {
    ::SendMessageW(m_hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(m_hOldFont), FALSE);
    const HFONT hOld = m_hOldFont;
    WalkItems(m_hDlg, FindTemplate(m_hModule, m_nDialogId), [&](HWND h, const TemplateItem&) {
      ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(hOld), FALSE);
    });
    RepaintWhole(m_hDlg);
  }
  if (m_hFont) ::DeleteObject(m_hFont);
  m_hDlg = nullptr;
  m_hFont = nullptr;
  m_hOldFont = nullptr;
}
