/*
 * Shows a prompt, with or without an input line, in a small window above an anchor window.
 * ShowPrompt works out the height from the number of lines, places the popup and lets FitControls
 * share the width between prompt and input; SetPromptText goes through FitControls again with the
 * size unchanged. Both rely on m_bWithInput, which ShowPrompt sets and the destruction of the
 * window clears. The object can outlive its window, so the brush is kept from one opening to the
 * next.
 */
#include "VantorPopup.h"

#include "PageStyle.h"
#include "PopupRules.h"
#include "VantorPageBase.h"

IMPLEMENT_DYNAMIC(CVantorPopup, CDialog)

BEGIN_MESSAGE_MAP(CVantorPopup, CDialog)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {
const COLORREF kPopupBack = RGB(0xF8, 0xFC, 0xC0);
enum { IDC_POPUP_INPUT = 1052, IDC_POPUP_PROMPT = 1054 };
}  // namespace

CVantorPopup::CVantorPopup() : CDialog(IDD_PAGE_POPUP) {}

CVantorPopup::~CVantorPopup() {
  // Destroyed here, while the prompt, input and brush members still exist.
  if (GetSafeHwnd()) DestroyWindow();
}

void CVantorPopup::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (::GetDlgItem(m_hWnd, IDC_POPUP_PROMPT)) DDX_Control(pDX, IDC_POPUP_PROMPT, m_prompt);
  if (::GetDlgItem(m_hWnd, IDC_POPUP_INPUT)) DDX_Control(pDX, IDC_POPUP_INPUT, m_input);
}

BOOL CVantorPopup::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_brush.GetSafeHandle()) m_brush.CreateSolidBrush(kPopupBack);
  if (m_input.GetSafeHwnd()) {
    // The input is emptied when the window is made; ShowPrompt and SetPromptText leave typed text
    // in place.
    m_input.Clear();
    m_input.m_crEditBk = kPopupBack;
    m_input.m_crIdleBk = kPopupBack;
    m_input.m_crText = PageColors[3];
    m_input.m_crAltText = PageColors[3];
    m_input.m_pFont = &PageStyle.m_font[7];
    // Comes after the font is set, so that the width is worked out with the new font.
    m_input.RecalcVisibleWidth();
    m_input.m_bAlphaMode = TRUE;
  }
  // The panel keeps the keyboard: the popup takes no focus from it.
  return FALSE;
}

void CVantorPopup::OnDestroy() {
  m_bWithInput = false;
  CDialog::OnDestroy();
}

HBRUSH CVantorPopup::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG && m_brush.GetSafeHandle()) return static_cast<HBRUSH>(m_brush.GetSafeHandle());
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(PageColors[12]);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Measures with the prompt's font, or the popup's own when the prompt is not bound. One pixel is
// added per line: a height of 14 with a leading of 2 gives 17.
int CVantorPopup::LineHeight() {
  CWnd* measure = m_prompt.GetSafeHwnd() ? static_cast<CWnd*>(&m_prompt) : this;
  CClientDC dc(this);
  CFont* font = measure->GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  TEXTMETRICW tm = {};
  dc.GetTextMetrics(&tm);
  // The old font goes back before dc is released at the end of the method.
  if (old) dc.SelectObject(old);
  return tm.tmHeight + tm.tmExternalLeading + 1;
}

int CVantorPopup::LineWidth(const std::wstring& line) {
  // An empty last line takes no width, so the input line then gets the whole popup.
  if (line.empty()) return 0;
  CWnd* measure = m_prompt.GetSafeHwnd() ? static_cast<CWnd*>(&m_prompt) : this;
  CClientDC dc(this);
  CFont* font = measure->GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  CRect rc(0, 0, 0, 0);
  dc.DrawText(line.c_str(), static_cast<int>(line.size()), &rc, DT_CALCRECT | DT_SINGLELINE);
  if (old) dc.SelectObject(old);
  return rc.Width();
}

// In a popup 300 wide with a last line of 80, the input line starts at 80 and is 220 wide. Without
// input the prompt gets all 300 and the input stays hidden. m_bWithInput must be set before the
// call.
void CVantorPopup::FitControls(const std::wstring& prompt, int width, int height) {
  const int w = LineWidth(PopupLastLine(prompt));
  const int promptWidth = m_bWithInput ? w : width;
  if (m_prompt.GetSafeHwnd()) {
    m_prompt.SetWindowPos(nullptr, 0, 0, promptWidth, height, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_prompt.SetWindowText(prompt.c_str());
  }
  if (m_input.GetSafeHwnd()) {
    // A last line wider than the popup leaves the input a width of 0, never a negative one.
    const int inputWidth = width - w > 0 ? width - w : 0;
    // Hidden while it is moved and measured, then shown again if input is wanted.
    m_input.SetWindowPos(nullptr, promptWidth, 0, inputWidth, height, SWP_NOZORDER | SWP_HIDEWINDOW);
    m_input.RecalcVisibleWidth();
    if (m_bWithInput) m_input.ShowWindow(SW_SHOW);
  }
}

void CVantorPopup::ShowPrompt(const wchar_t* prompt, CWnd* anchor, bool withInput) {
  if (!GetSafeHwnd()) return;
  const std::wstring p = prompt ? prompt : L"";
  m_bWithInput = withInput;
  CRect r(0, 0, 0, 0);
  if (anchor && anchor->GetSafeHwnd()) anchor->GetWindowRect(&r);
  // Two lines of 17 make 34, so over an anchor whose top is at 400 the popup starts at 366 on the
  // screen.
  const int h = PopupShownLines(p) * LineHeight();
  // The popup is a child of the panel: the anchor's screen place in the panel's client space.
  CPoint at(r.left, r.top - h);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&at);
  SetWindowPos(&CWnd::wndTop, at.x, at.y, r.Width(), h, SWP_SHOWWINDOW);
  FitControls(p, r.Width(), h);
  if (m_input.GetSafeHwnd()) {
    // Ready for typing, in the popup's colours, nothing selected.
    m_input.m_nAnchor = m_input.m_nCaret;
    m_input.m_nState = kInputEditing;
    m_input.Invalidate();
  }
}

CString CVantorPopup::GetInputText() { return m_input.m_strText; }

CString CVantorPopup::GetPromptText() {
  CString text;
  if (m_prompt.GetSafeHwnd()) m_prompt.GetWindowText(text);
  return text;
}

void CVantorPopup::SetPromptText(const wchar_t* text) {
  if (!GetSafeHwnd()) return;
  const std::wstring t = text ? text : L"";
  CRect rc;
  GetWindowRect(&rc);
  // The popup keeps its size and place; extra lines are clipped by its edge.
  FitControls(t, rc.Width(), PopupShownLines(t) * LineHeight());
  if (m_prompt.GetSafeHwnd()) m_prompt.RedrawWindow();
  // The prompt is drawn with a null brush and does not erase its old text itself, so the popup's
  // background has to be painted again.
  Invalidate();
}
