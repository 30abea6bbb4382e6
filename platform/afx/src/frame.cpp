// Frame windows: SDI/MDI frames, MDI child frames, command routing and menu command UI.
#include "afxframe.h"

#include <algorithm>

#include "afxapp.h"
#include "afxappex.h"
#include "afxctrl.h"
#include "afxdock.h"

#ifndef AFX_IDM_FIRST_MDICHILD
// The first child window in the MDI client gets this control id and later ones count up from it:
// 0xFF00, then 0xFF01. GetMDIChildren sorts by these ids to keep the tab order.
#define AFX_IDM_FIRST_MDICHILD 0xFF00
#endif

namespace {

// Whether a child window already has this rectangle in its parent's client coordinates. The frame
// lays out again on many occasions (each bar shown, every size); under Wine even a move to the
// same place costs the window server a round trip per window.
bool PlacedAt(HWND child, const CRect& r) {
  RECT now;
  // A window whose rectangle can't be read counts as not placed, so the caller goes on and tries
  // to move it.
  if (!::GetWindowRect(child, &now)) return false;
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&now), 2);
  return ::EqualRect(&now, &r) != FALSE;
}

// Moves without touching Z order or activation, so a layout pass can't change which window is in
// front or has the focus.
void PlaceChild(HWND child, const CRect& r) {
  if (!PlacedAt(child, r)) ::SetWindowPos(child, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Registers one of the frames' window classes (once per module; AfxRegisterClass tolerates
// a class that exists) and answers its name, or null when registration failed.
LPCWSTR FrameClass(LPCWSTR name, HBRUSH background) {
  // Fields not set below stay zero. The procedure is AfxWndProc for each class registered here;
  // the classes differ only in name and background.
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.lpszClassName = name;
  // A null answer leaves the caller's static name null, so the next window creation tries the
  // registration again.
  return AfxRegisterClass(&wc) ? name : nullptr;
}

// Applies update-UI answers to one item of a popup menu (by position).
class CMenuItemCmdUI : public CCmdUI {
 public:
  HMENU m_hMenu = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
    ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  }
  void SetCheck(int nCheck) override {
    m_nCheck = nCheck;
    ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  }
  void SetRadio(BOOL bOn) override {
    m_bRadio = bOn;
    m_nCheck = bOn ? 1 : 0;
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    // Reads type and state first and writes them back with the changed bits, so the item's other
    // flags, such as greyed, survive.
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    if (!::GetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &mii)) return;
    if (bOn) mii.fType |= MFT_RADIOCHECK;
    mii.fState = bOn ? (mii.fState | MFS_CHECKED) : (mii.fState & ~MFS_CHECKED);
    ::SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &mii);
  }
  void SetText(LPCWSTR lpszText) override {
    m_bTextSet = TRUE;
    // A null text becomes empty. The copy in m_strText also keeps the buffer alive that dwTypeData
    // points to during the call.
    m_strText = lpszText ? lpszText : L"";
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = const_cast<LPWSTR>((LPCWSTR)m_strText);
    ::SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &mii);
  }
};

// Records update-UI answers without applying them anywhere.
class CStateCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int nCheck) override { m_nCheck = nCheck; }
  void SetRadio(BOOL bOn) override {
    m_bRadio = bOn;
    m_nCheck = bOn ? 1 : 0;
  }
  void SetText(LPCWSTR lpszText) override {
    m_bTextSet = TRUE;
    m_strText = lpszText ? lpszText : L"";
  }
};

// The result is not a true rectangle: right and bottom carry width and height, ready to be passed
// to CreateEx. For example (10, 20, 110, 70) becomes (10, 20, 100, 50). A default left edge makes
// all four values default, because subtracting CW_USEDEFAULT from the zero right edge of
// rectDefault would overflow.
CRect MakeCreateRect(const RECT& rect) {
  if (rect.left == (LONG)CW_USEDEFAULT) return CRect(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  return CRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);  // x, y, cx, cy
}

}  // namespace

// ---- CFrameWnd -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_INITMENUPOPUP()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {(LONG)CW_USEDEFAULT, (LONG)CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() = default;

// The frame owns its docking manager, accelerator table and loaded icons and frees them here.
// Panes are not owned: they only lose their pointer back to this frame.
CFrameWnd::~CFrameWnd() {
  for (CBasePane* p : m_panes) {
    // A pane that has since been docked to another site keeps that site.
    if (p != nullptr && p->m_pDockSite == this) p->m_pDockSite = nullptr;
  }
  m_panes.clear();
  delete m_pDockManager;
  if (m_hAccelTable != nullptr) ::DestroyAcceleratorTable(m_hAccelTable);
  // The icons were loaded without LR_SHARED, so the system doesn't free them and the frame must.
  for (HICON& h : m_hIconLoaded) {
    if (h != nullptr) ::DestroyIcon(h);
    h = nullptr;
  }
}

namespace {
// The resource's icons are a frame's default: an icon the frame gave itself while it was being
// created (from a file, say) stays.
void SetDefaultIcons(CWnd& frame, const HICON (&loaded)[2]) {
  const WPARAM kinds[2] = {ICON_SMALL, ICON_BIG};
  for (int i = 0; i < 2; ++i)
    if (loaded[i] != nullptr && frame.SendMessage(WM_GETICON, kinds[i]) == 0) frame.SetIcon(loaded[i], i == 1);
}
}  // namespace

// Icons and accelerators are optional: a missing resource leaves its member null and the result is
// still TRUE. The handles are stored in members that the destructor frees, so this is meant to run
// once per frame.
BOOL CFrameWnd::LoadFrameResources(UINT nIDResource) {
  LPCWSTR name = MAKEINTRESOURCEW(nIDResource);
  HINSTANCE hIcon = AfxFindResourceHandle(name, RT_GROUP_ICON);
  if (::FindResourceW(hIcon, name, RT_GROUP_ICON) != nullptr) {
    m_hIconLoaded[0] = (HICON)::LoadImageW(hIcon, name, IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                           ::GetSystemMetrics(SM_CYSMICON), 0);
    // Zero sizes with LR_DEFAULTSIZE ask for the system's standard icon size; without the flag the
    // resource's own size would be used.
    m_hIconLoaded[1] = (HICON)::LoadImageW(hIcon, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  }
  HINSTANCE hAccel = AfxFindResourceHandle(name, RT_ACCELERATOR);
  if (::FindResourceW(hAccel, name, RT_ACCELERATOR) != nullptr) m_hAccelTable = ::LoadAcceleratorsW(hAccel, name);
  return TRUE;
}

// Gathers title, icons, accelerators and menu that share one resource id, then creates the window.
// Any of them may be missing; only a failed Create gives FALSE.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString title;
  if (title.LoadString(nIDResource)) {
    // The string resource may hold several parts separated by line feeds, and the title is the
    // first: "Editor\nDoc" gives "Editor". Without a line feed the whole string is used.
    int nl = title.Find(L'\n');
    m_strTitle = nl >= 0 ? title.Left(nl) : title;
  }
  LoadFrameResources(nIDResource);
  LPCWSTR menuName = nullptr;
  HINSTANCE hMenuInst = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_MENU);
  if (::FindResourceW(hMenuInst, MAKEINTRESOURCEW(nIDResource), RT_MENU) != nullptr)
    menuName = MAKEINTRESOURCEW(nIDResource);
  if (!Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, menuName, 0, pContext)) return FALSE;
  // Has to follow Create: the icons are sent to the window, and whatever OnCreate set must already
  // be there to be respected.
  SetDefaultIcons(*this, m_hIconLoaded);
  return TRUE;
}

// Loads the menu, then creates the window with WM_CREATE running inside CreateEx. m_pCreateContext
// and m_bInCreate are therefore valid only for the length of that call.
BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName != nullptr) {
    hMenu = ::LoadMenuW(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
    m_hMenuDefault = hMenu;
  }
  CRect r = MakeCreateRect(rect);
  // OnCreate receives no context argument, so it picks this one up from the member.
  m_pCreateContext = pContext;
  // While this is set, PostNcDestroy doesn't delete the object. If OnCreate fails, the window dies
  // inside CreateEx, and the lines after it still need a living frame.
  m_bInCreate = TRUE;
  BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, r.left, r.top, r.right, r.bottom,
                     pParentWnd->GetSafeHwnd(), hMenu, pContext);
  m_bInCreate = FALSE;
  m_pCreateContext = nullptr;
  if (!ok && hMenu != nullptr && !::IsWindow(m_hWnd)) {
    ::DestroyMenu(hMenu);
    m_hMenuDefault = nullptr;
  }
  return ok;
}

// Supplies a window class only when the caller gave none. The name is cached in a static, so later
// frames skip the registration.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) {
    static LPCWSTR s_cls = nullptr;
    if (s_cls == nullptr) s_cls = FrameClass(L"AfxFrameOrView", (HBRUSH)(COLOR_WINDOW + 1));
    cs.lpszClass = s_cls;
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) { return OnCreateHelper(lpcs, m_pCreateContext); }

// The order matters: the client window must exist before RecalcLayout can give it the space left
// by the panes. Returning -1 makes the window creation fail.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!OnCreateClient(lpcs, pContext)) return -1;
  RecalcLayout();
  return 0;
}

// A frame without a context or view class is valid and simply has no client window. Only a view
// that was asked for and could not be created stops the frame.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext != nullptr && pContext->m_pNewViewClass != nullptr) {
    if (CreateView(pContext, AFX_IDW_PANE_FIRST) == nullptr) return FALSE;
  }
  return TRUE;
}

// Creates the view object from its runtime class, links it to the document, then creates its
// window as a child of this frame. Returns null on failure. The zero rectangle is enough because
// RecalcLayout sizes the pane later.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (pContext == nullptr || pContext->m_pNewViewClass == nullptr) return nullptr;
  CObject* pObject = pContext->m_pNewViewClass->CreateObject();
  CWnd* pView = DYNAMIC_DOWNCAST(CWnd, pObject);
  if (pView == nullptr) {
    // The class produced something that is not a window; nobody else holds the object yet, so it
    // is deleted here.
    delete pObject;
    return nullptr;
  }
  CView* v = DYNAMIC_DOWNCAST(CView, pView);
  // The document is attached before the window is created, so the view's creation code can already
  // reach it.
  if (v != nullptr && pContext->m_pCurrentDoc != nullptr) pContext->m_pCurrentDoc->AddView(v);
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext)) {
    // A window that existed and failed in OnCreate has already deleted its view object.
    return nullptr;
  }
  // The first view created becomes the active one, without OnActivateView being called. A window
  // that is not a CView is returned but doesn't become active.
  if (v != nullptr && m_pViewActive == nullptr) m_pViewActive = v;
  return pView;
}

// Stores the new view before notifying, so handlers that ask the frame for its active view get the
// new one. The old view is told first, then the new one. Setting the same view again does nothing;
// null clears the active view.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  m_pViewActive = pViewNew;
  if (!bNotify) return;
  if (pViewOld != nullptr && ::IsWindow(pViewOld->GetSafeHwnd())) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  if (pViewNew != nullptr) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

// Goes through the active view, so a frame with no active view answers null even if a document is
// open elsewhere.
CDocument* CFrameWnd::GetActiveDocument() {
  CView* v = GetActiveView();
  return v != nullptr ? v->GetDocument() : nullptr;
}

// Finishes a frame after its document is ready. If visible, the steps run in a fixed order: views
// get their initial update, the frame is shown, then the view is told it is active. With
// bMakeVisible FALSE only the active view and the titles are settled.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = GetActiveView();
  if (pView == nullptr) {
    pView = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
    // No notification here, because a visible frame notifies the view further down, after its
    // initial update.
    if (pView != nullptr) SetActiveView(pView, FALSE);
  }
  (void)pDoc;
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    ActivateFrame(-1);
    if (pView != nullptr && ::IsWindow(pView->GetSafeHwnd())) pView->OnActivateView(TRUE, pView, pView);
  }
  OnUpdateFrameTitle(TRUE);
  CFrameWnd* pMain = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  // The main window's caption can depend on the active document too, so it is refreshed when it is
  // a different frame.
  if (pMain != nullptr && pMain != this && ::IsWindow(pMain->GetSafeHwnd())) pMain->OnUpdateFrameTitle(TRUE);
}

// With -1 the current state decides: a hidden frame is shown normally and an iconic one restored.
// A frame already visible and not iconic keeps -1 and is left alone, not even being raised.
void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic()) nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) {
    ShowWindow(nCmdShow);
    BringWindowToTop();
  }
}

// Joins the frame's title and the document name: "Editor" and "a.txt" give "Editor - a.txt". With
// an empty frame title the name stands alone, and with a null or empty name the title does.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
  CString text = m_strTitle;
  if (lpszDocName != nullptr && *lpszDocName != 0) {
    if (text.IsEmpty()) text = lpszDocName;
    else {
      text += L" - ";
      text += lpszDocName;
    }
  }
  CString old;
  GetWindowText(old);
  // Setting a caption sends messages and repaints it, so an unchanged text is skipped.
  if (old != text) SetWindowText(text);
}

// Frames without the FWS_ADDTOTITLE style keep the caption they have.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
  CDocument* pDoc = GetActiveDocument();
  UpdateFrameTitleForDocument(bAddToTitle && pDoc != nullptr ? (LPCTSTR)pDoc->GetTitle() : nullptr);
}

// ---- layout ----

void CFrameWnd::AddPane(CBasePane* pPane) {
  if (pPane == nullptr || std::find(m_panes.begin(), m_panes.end(), pPane) != m_panes.end()) return;
  m_panes.push_back(pPane);
}

void CFrameWnd::RemovePane(CBasePane* pPane) {
  auto it = std::find(m_panes.begin(), m_panes.end(), pPane);
  if (it != m_panes.end()) m_panes.erase(it);
}

// Cuts each docked pane's strip from the client rectangle and gives the rest to PlaceClientArea.
// In a 1000x700 client, a 150 high top bar, a 22 high bottom bar and a 200 wide left pane leave
// (200, 150, 1000, 678), so the view is 800x528.
void CFrameWnd::RecalcLayout(BOOL) {
  // Moving children can cause further layout requests; the flag stops them from nesting. An iconic
  // frame has no useful client size, so the previous layout is kept.
  if (m_bInRecalcLayout || m_hWnd == nullptr || IsIconic()) return;
  m_bInRecalcLayout = TRUE;
  CRect rc;
  GetClientRect(&rc);
  // The count is a starting size for the batch. The moves are collected and carried out together
  // at the end, which avoids showing half-finished layouts.
  HDWP hdwp = ::BeginDeferWindowPos((int)m_panes.size() + 2);
  auto place = [&](CBasePane* p, const CRect& r) {
    // DeferWindowPos may return a new handle, so the result must replace the old one. Once it
    // returns null the batch is lost and later panes are not queued.
    if (hdwp != nullptr && !PlacedAt(p->GetSafeHwnd(), r))
      hdwp = ::DeferWindowPos(hdwp, p->GetSafeHwnd(), nullptr, r.left, r.top, r.Width(), r.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Full-width bars (ribbon, status bar) first, then the docked panes inside them.
  for (int pass = 0; pass < 2; ++pass) {
    for (CBasePane* p : m_panes) {
      if (p == nullptr || !::IsWindow(p->GetSafeHwnd())) continue;
      // Pass 0 accepts only full-width bars and pass 1 only the others, so a side pane never takes
      // space beside the ribbon, whatever order they were added in.
      if ((p->IsFullWidthBar() != FALSE) != (pass == 0)) continue;
      // Tests the pane's own WS_VISIBLE bit, not IsWindowVisible, which would be false for each
      // pane while the frame itself is still hidden.
      if (!p->IsDocked() || (p->GetStyle() & WS_VISIBLE) == 0) continue;
      // A pane living in another window, such as a floating one, takes no space here. A deferred
      // batch also requires its windows to share one parent.
      if (::GetParent(p->GetSafeHwnd()) != m_hWnd) continue;
      DWORD align = p->GetCurrentAlignment();
      bool horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
      CSize sz = p->CalcFixedLayout(TRUE, horz);
      if (horz) {
        // Clamped to the remaining height, so a bar taller than the frame can't turn the rectangle
        // inside out.
        int cy = std::max(0, std::min<int>(sz.cy, rc.Height()));
        if (align & CBRS_ALIGN_TOP) {
          place(p, CRect(rc.left, rc.top, rc.right, rc.top + cy));
          rc.top += cy;
        } else {
          place(p, CRect(rc.left, rc.bottom - cy, rc.right, rc.bottom));
          rc.bottom -= cy;
        }
      } else {
        // Keep at least a sliver of client area when the frame is narrow.
        int cx = std::max(0, std::min<int>(sz.cx, std::max(0, rc.Width() - 32)));
        if (align & CBRS_ALIGN_LEFT) {
          place(p, CRect(rc.left, rc.top, rc.left + cx, rc.bottom));
          rc.left += cx;
        } else {
          place(p, CRect(rc.right - cx, rc.top, rc.right, rc.bottom));
          rc.right -= cx;
        }
      }
    }
  }
  if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
  m_rectClientArea = rc;
  // Runs after the panes have been moved and with the flag still set, so size messages from the
  // client window don't start another layout.
  PlaceClientArea(rc);
  m_bInRecalcLayout = FALSE;
}

// Derived frames override this to divide the remaining area further. Here the window with the
// first pane id gets all of it, and a frame without one does nothing.
void CFrameWnd::PlaceClientArea(const CRect& rect) {
  HWND hView = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  if (hView != nullptr) PlaceChild(hView, rect);
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  // No default processing: an MDI frame's default would stretch the MDI client over the bars.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // The client area is covered by bars, panes and the view; painting under them only flickers.
  if (m_rectClientArea.IsRectEmpty() || ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST) == nullptr)
    return CWnd::OnEraseBkgnd(pDC);
  return TRUE;
}

// The frame hands the keyboard focus on to its active view, so typing works after the frame is
// activated. Without a live view the default handling applies.
void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  CView* v = GetActiveView();
  if (v != nullptr && ::IsWindow(v->GetSafeHwnd())) ::SetFocus(v->GetSafeHwnd());
  else CWnd::OnSetFocus(pOldWnd);
}

// The application's main window closes the documents through the application object and then
// destroys itself. Another frame first asks its document, and CanCloseFrame returning false leaves
// the window open.
void CFrameWnd::OnClose() {
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pMainWnd == this) {
    CWinAppEx* pAppEx = DYNAMIC_DOWNCAST(CWinAppEx, pApp);
    if (pAppEx != nullptr) pAppEx->CloseAllDocuments(FALSE);
  } else {
    CDocument* pDoc = GetActiveDocument();
    if (pDoc != nullptr && !pDoc->CanCloseFrame(this)) return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // Panes floating in their own tool windows go with the frame.
  std::vector<CBasePane*> panes = m_panes;
  // Walks a copy, so changes to m_panes while windows are being destroyed don't upset the loop.
  for (CBasePane* p : panes) {
    CDockablePane* dp = DYNAMIC_DOWNCAST(CDockablePane, p);
    if (dp != nullptr && dp->m_pMiniFrame != nullptr && ::IsWindow(dp->m_pMiniFrame->GetSafeHwnd())) {
      ::SetParent(dp->GetSafeHwnd(), m_hWnd);
      // The pane's window was just moved back under the frame, since destroying the tool window
      // would otherwise destroy it as a child. The links are cut on both sides so that neither
      // keeps a pointer to the other.
      dp->m_pMiniFrame->m_pPane = nullptr;
      dp->m_pMiniFrame->DestroyWindow();
      dp->m_pMiniFrame = nullptr;
    }
  }
  // Windows destroys the menu attached to a window along with it. Detaching the default menu first
  // leaves exactly one owner, this method, which destroys it below. If another menu is showing,
  // that one goes with the window.
  if (m_hMenuDefault != nullptr && ::GetMenu(m_hWnd) == m_hMenuDefault) ::SetMenu(m_hWnd, nullptr);
  CWnd::OnDestroy();
  if (m_hMenuDefault != nullptr) {
    ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
  }
}

// Runs after the last message of the window. For the main window it also clears the application's
// pointer and posts the quit message that ends the message loop. The object is gone afterwards, so
// frames must be allocated with new and callers must not use them after destruction.
void CFrameWnd::PostNcDestroy() {
  if (m_bInCreate) return;  // the creator deletes a frame that failed to come up
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pMainWnd == this) {
    pApp->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // Frames are heap objects that end with their window.
  delete this;
}

// The idle update message is caught here, not in the message map, and is not passed on.
LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IDLEUPDATECMDUI) {
    OnIdleUpdateCmdUI();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Tries the frame's accelerators on keyboard messages. A match is sent as a command to this
// frame's window, so it then follows the same route as a menu choice.
BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr) {
    if (::TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// ---- command routing ----

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The route is active view, then the frame, then the application. The first that handles the
  // command ends it, so a view can override a frame's handler. Menu updates take the same route.
  CView* v = GetActiveView();
  if (v != nullptr && ::IsWindow(v->GetSafeHwnd()) && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

// Asks the command handlers about each item and applies the answers straight to the menu. A popup
// entry has no command of its own: it is entered when bRecursive is set and otherwise skipped.
void CFrameWnd::UpdateMenuCmdUI(HMENU hMenu, BOOL bRecursive) {
  if (hMenu == nullptr) return;
  int n = ::GetMenuItemCount(hMenu);
  CMenuItemCmdUI ui;
  ui.m_hMenu = hMenu;
  ui.m_nIndexMax = (UINT)std::max(n, 0);
  for (int i = 0; i < n; ++i) {
    HMENU hSub = ::GetSubMenu(hMenu, i);
    if (hSub != nullptr) {
      if (bRecursive) UpdateMenuCmdUI(hSub, TRUE);
      continue;
    }
    UINT id = ::GetMenuItemID(hMenu, i);
    if (id == 0 || id == (UINT)-1) continue;  // separators
    ui.m_nID = id;
    ui.m_nIndex = (UINT)i;
    // One object serves the whole loop, so the flags that a previous item's handler may have set
    // are cleared for the next one.
    ui.m_bEnableChanged = FALSE;
    ui.m_bContinueRouting = FALSE;
    // System commands are left alone; everything else nobody handles is greyed.
    ui.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
  }
}

// Answers a command's state without a menu, using the same routing and automatic greying as the
// menu update. Each output pointer may be null. pText is written only if a handler set a text, so
// the caller's own string otherwise stays.
BOOL CFrameWnd::QueryCommandState(UINT nID, BOOL* pbEnabled, int* pnCheck, BOOL* pbRadio, CString* pText) {
  CStateCmdUI ui;
  ui.m_nID = nID;
  BOOL handled = ui.DoUpdate(this, m_bAutoMenuEnable && nID < 0xF000);
  if (pbEnabled) *pbEnabled = ui.m_bEnabled;
  if (pnCheck) *pnCheck = ui.m_nCheck;
  if (pbRadio) *pbRadio = ui.m_bRadio;
  if (pText && ui.m_bTextSet) *pText = ui.m_strText;
  return handled;
}

// Updates the popup just before it appears. It doesn't recurse, because each submenu sends its own
// WM_INITMENUPOPUP when opened. The system menu is left to Windows.
void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || pPopupMenu == nullptr) return;
  UpdateMenuCmdUI(pPopupMenu->GetSafeHmenu(), FALSE);
}

// Walks m_panes directly, so a pane's OnUpdateCmdUI must not add or remove panes of this frame.
void CFrameWnd::OnIdleUpdateCmdUI() {
  for (CBasePane* p : m_panes) {
    if (p != nullptr && ::IsWindow(p->GetSafeHwnd())) p->OnUpdateCmdUI(this, TRUE);
  }
}

// ---- docking ----

BOOL CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle |= dwDockStyle & CBRS_ALIGN_ANY;
  if (m_pDockManager == nullptr) m_pDockManager = new CDockingManager(this);
  return TRUE;
}

BOOL CFrameWnd::EnableAutoHidePanes(DWORD dwDockStyle) {
  m_dwAutoHideStyle |= dwDockStyle & CBRS_ALIGN_ANY;
  return TRUE;
}

// An explicit dock bar id fixes the side without consulting the allowed sides; any other id leaves
// the choice to the pane's preference. A bar that is not a CDockablePane has no side to choose, so
// the frame is just laid out again.
void CFrameWnd::DockPane(CBasePane* pBar, UINT nDockBarID, LPCRECT lpRect) {
  CDockablePane* p = DYNAMIC_DOWNCAST(CDockablePane, pBar);
  if (p == nullptr) {
    RecalcLayout();
    return;
  }
  DWORD align = 0;
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: align = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_LEFT: align = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: align = CBRS_ALIGN_RIGHT; break;
    case AFX_IDW_DOCKBAR_BOTTOM: align = CBRS_ALIGN_BOTTOM; break;
    default: align = 0; break;
  }
  if (align == 0) {
    // The pane's own preference, within what the pane and the frame allow.
    DWORD allowed = p->GetEnabledAlignment() ? p->GetEnabledAlignment() : CBRS_ALIGN_ANY;
    // Example: the pane allows left and right, the frame left and bottom, so only left remains. If
    // the pane prefers right, the preference drops out and the fallback picks left. The fallback
    // tries right, left and top, and ends at bottom.
    if (m_dwDockStyle) allowed &= m_dwDockStyle;
    align = p->m_dwDockAlignment & allowed;
    if (align == 0) align = (allowed & CBRS_ALIGN_RIGHT) ? CBRS_ALIGN_RIGHT
                            : (allowed & CBRS_ALIGN_LEFT)  ? CBRS_ALIGN_LEFT
                            : (allowed & CBRS_ALIGN_TOP)   ? CBRS_ALIGN_TOP
                                                           : CBRS_ALIGN_BOTTOM;
  }
  p->DockToFrameWindow(align, lpRect);
}

// A dockable pane handles its own showing. For other bars the window is shown or hidden and the
// frame laid out again, because RecalcLayout gives space only to visible bars.
void CFrameWnd::ShowPane(CBasePane* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate) {
  CDockablePane* p = DYNAMIC_DOWNCAST(CDockablePane, pBar);
  if (p != nullptr) {
    p->ShowPane(bShow, bDelay, bActivate);
  } else if (pBar != nullptr) {
    pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    RecalcLayout();
  }
}

// ---- CMDITabStrip: the tabs of tabbed MDI --------------------------------------------------

class CMDITabStrip : public CWnd {
 public:
  explicit CMDITabStrip(CMDIFrameWnd* pFrame) : m_pFrame(pFrame) {}
  // Tab rectangles and their windows as last painted. Paint rebuilds the list and the mouse
  // handler reads it, so a click is matched against what is on screen.
  std::vector<std::pair<CRect, HWND>> m_tabs;

 protected:
  CMDIFrameWnd* m_pFrame;
  // The strip deletes itself with its window. Its owner must call DestroyWindow and drop the
  // pointer, not delete it.
  void PostNcDestroy() override { delete this; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        Paint(hdc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_PRINTCLIENT: Paint((HDC)wParam); return 0;
      // Claims the erase as done, because Paint fills the whole strip itself and a separate erase
      // would flicker.
      case WM_ERASEBKGND: return TRUE;
      case WM_LBUTTONDOWN: {
        // The signed casts keep coordinates left of or above the strip negative.
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        for (auto& t : m_tabs) {
          // The list may be older than the windows in it, so the handle is checked before use.
          if (t.first.PtInRect(pt) && ::IsWindow(t.second)) {
            ::SendMessageW(m_pFrame->m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)t.second, 0);
            Invalidate(FALSE);
            // Leaves the loop at once: a repaint rebuilds m_tabs, after which t could no longer be
            // used.
            break;
          }
        }
        return 0;
      }
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void Paint(HDC hdc) {
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    HBRUSH bg = ::CreateSolidBrush(RGB(191, 205, 219));
    ::FillRect(hdc, &rc, bg);
    ::DeleteObject(bg);
    // Cleared here and refilled below, so closed children disappear from the hit list with the
    // next paint.
    m_tabs.clear();
    HWND hActive = (HWND)::SendMessageW(m_pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0);
    // Selected before the texts are measured, so that widths and drawing use the same font. A
    // stock font is not deleted.
    HFONT hOld = (HFONT)::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(hdc, TRANSPARENT);
    int x = rc.left + 2;
    for (CMDIChildWnd* c : m_pFrame->GetMDIChildren()) {
      wchar_t text[256] = {0};
      ::GetWindowTextW(c->GetSafeHwnd(), text, 255);
      SIZE ext{0, 0};
      ::GetTextExtentPoint32W(hdc, text, (int)wcslen(text), &ext);
      // The tab is 20 pixels wider than its text, and the next starts 2 pixels after it. An 80
      // pixel title in the first tab spans x from 2 to 102, and the second tab begins at 104.
      CRect tab(x, rc.top + 3, x + ext.cx + 20, rc.bottom);
      bool active = c->GetSafeHwnd() == hActive;
      HBRUSH b = ::CreateSolidBrush(active ? RGB(255, 255, 255) : RGB(221, 231, 243));
      ::FillRect(hdc, &tab, b);
      ::DeleteObject(b);
      HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(128, 148, 176));
      // The old pen is kept so it can be put back: a pen can't be deleted properly while selected
      // in a device context.
      HGDIOBJ oldPen = ::SelectObject(hdc, pen);
      ::MoveToEx(hdc, tab.left, tab.bottom, nullptr);
      ::LineTo(hdc, tab.left, tab.top);
      ::LineTo(hdc, tab.right, tab.top);
      ::LineTo(hdc, tab.right, tab.bottom);
      ::SelectObject(hdc, oldPen);
      ::DeleteObject(pen);
      ::SetTextColor(hdc, RGB(21, 66, 139));
      CRect tr = tab;
      ::DrawTextW(hdc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
      m_tabs.emplace_back(tab, c->GetSafeHwnd());
      x = tab.right + 2;
    }
    ::SelectObject(hdc, hOld);
  }
};

// ---- CMDIFrameWnd --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// Fills in its own class first, so the base finds one already set. If the registration failed, the
// name is still null and the base supplies its class instead.
BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) {
    // No background: the MDI client and bars cover the frame.
    static LPCWSTR s_cls = nullptr;
    if (s_cls == nullptr) s_cls = FrameClass(L"AfxMDIFrame", nullptr);
    cs.lpszClass = s_cls;
  }
  return CFrameWnd::PreCreateWindow(cs);
}

// The client of an MDI frame is the MDICLIENT window, not a view, so the creation context is not
// used.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  return CreateClient(lpcs, nullptr);
}

// Creates the MDICLIENT window that holds the child frames. It takes the first pane id, so the
// base class's lookups by that id find it where a plain frame has its view.
BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  CLIENTCREATESTRUCT ccs{};
  ccs.hWindowMenu = pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr;
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  // MDIS_ALLCHILDSTYLES lets children have any combination of styles. LayoutTabbedChildren depends
  // on it when it takes the caption and borders off them.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
  if (!m_bTabbed) style |= WS_VSCROLL | WS_HSCROLL;
  m_hWndMDIClient = ::CreateWindowExW(m_bTabbed ? 0 : WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, style, 0, 0, 0, 0,
                                      m_hWnd, (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, AfxGetInstanceHandle(), &ccs);
  if (m_hWndMDIClient == nullptr) return FALSE;
  // Tabs requested before the client existed were only noted in m_bTabbed and m_tabInfo; the strip
  // is made now.
  if (m_bTabbed && m_pTabStrip == nullptr) EnableMDITabbedGroups(TRUE, m_tabInfo);
  return TRUE;
}

// An MDI frame must use DefFrameProcW, which needs the client's handle to pass menu commands and
// focus on to the children. The handle is still null for messages that arrive before CreateClient.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// The standard MDI keys, such as Ctrl+F6 for the next child, are tried before the frame's own
// accelerators.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (m_hWndMDIClient != nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
    if (::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// Asks the MDI client each time, so no stored pointer can go stale. The result is null without a
// client, without an active child, or if the active window has no CMDIChildWnd object. pbMaximized
// may be null.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  if (m_hWndMDIClient == nullptr) {
    if (pbMaximized) *pbMaximized = FALSE;
    return nullptr;
  }
  BOOL bMax = FALSE;
  HWND h = (HWND)::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)&bMax);
  if (pbMaximized) *pbMaximized = bMax;
  return DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(h));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
  if (m_hWndMDIClient && pWndActivate) ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)pWndActivate->GetSafeHwnd(), 0);
}
void CMDIFrameWnd::MDINext() { if (m_hWndMDIClient) ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDICascade() { if (m_hWndMDIClient) ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
void CMDIFrameWnd::MDITile(int nType) { if (m_hWndMDIClient) ::SendMessageW(m_hWndMDIClient, WM_MDITILE, nType, 0); }

// Returns a fresh list, so callers can activate or restore children while walking it. Windows in
// the client that have no CMDIChildWnd object are left out.
std::vector<CMDIChildWnd*> CMDIFrameWnd::GetMDIChildren() const {
  std::vector<CMDIChildWnd*> out;
  if (m_hWndMDIClient == nullptr) return out;
  for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CMDIChildWnd* c = DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(h));
    if (c != nullptr) out.push_back(c);
  }
  // Z order changes with activation; tabs keep a stable order by window creation (handle order
  // is not stable either, so sort by the MDI child id the client assigned at creation).
  std::sort(out.begin(), out.end(), [](CMDIChildWnd* a, CMDIChildWnd* b) {
    return ::GetDlgCtrlID(a->GetSafeHwnd()) < ::GetDlgCtrlID(b->GetSafeHwnd());
  });
  return out;
}

// Falls back to the frame itself, so the result is never null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* c = MDIGetActive();
  return c != nullptr ? static_cast<CFrameWnd*>(c) : this;
}

// The document is taken from the active child, because the views belong to the children and not to
// this frame.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
  CMDIChildWnd* c = MDIGetActive();
  CDocument* pDoc = c != nullptr ? c->GetActiveDocument() : nullptr;
  UpdateFrameTitleForDocument(bAddToTitle && pDoc != nullptr ? (LPCTSTR)pDoc->GetTitle() : nullptr);
}

// The active child and its view come first, then the frame and the application through the base
// class. The child stops before the application, so the application is not asked twice.
BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CMDIChildWnd* c = MDIGetActive();
  if (c != nullptr && c->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Puts the tab strip on top of the remaining area and the MDI client under it. With a rectangle
// from 150 to 678 and a tab height of 28, for example, the client starts at 178. The height is
// capped, so in a very low frame the strip takes what there is and the client gets none.
void CMDIFrameWnd::PlaceClientArea(const CRect& rect) {
  CRect rc = rect;
  if (m_pTabStrip != nullptr && ::IsWindow(m_pTabStrip->GetSafeHwnd())) {
    int h = std::min(GetMDITabHeight(), rc.Height());
    PlaceChild(m_pTabStrip->GetSafeHwnd(), CRect(rc.left, rc.top, rc.right, rc.top + h));
    m_pTabStrip->Invalidate(FALSE);
    rc.top += h;
  }
  if (m_hWndMDIClient != nullptr) PlaceChild(m_hWndMDIClient, rc);
  LayoutTabbedChildren();
}

// In tabbed mode the children all fill the client and overlap; the tab shown is the one on top in
// Z order, which these moves leave alone.
void CMDIFrameWnd::LayoutTabbedChildren() {
  if (!m_bTabbed || m_hWndMDIClient == nullptr) return;
  CRect rc;
  ::GetClientRect(m_hWndMDIClient, &rc);
  for (CMDIChildWnd* c : GetMDIChildren()) {
    HWND h = c->GetSafeHwnd();
    // A maximized child is restored first, because its position belongs to the maximized state and
    // it has to be a normal window to be sized here.
    if (::IsZoomed(h)) ::SendMessageW(m_hWndMDIClient, WM_MDIRESTORE, (WPARAM)h, 0);
    DWORD style = (DWORD)::GetWindowLongPtrW(h, GWL_STYLE);
    const DWORD chrome = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // Styles are rewritten only when there is still something to remove, so later layouts skip it.
    // The frame change flag makes Windows recalculate the borders, which a changed style alone
    // doesn't do.
    if (style & chrome) {
      ::SetWindowLongPtrW(h, GWL_STYLE, style & ~chrome);
      flags |= SWP_FRAMECHANGED;
    }
    ::SetWindowPos(h, nullptr, 0, 0, rc.Width(), rc.Height(), flags);
  }
  // Children never reach past the client, so it needs no scroll bars.
  ::ShowScrollBar(m_hWndMDIClient, SB_BOTH, FALSE);
}

// Can be called before or after the window exists. Early calls just store the settings, which
// CreateClient applies; later calls change the client, create or destroy the strip, and lay out
// the frame again.
void CMDIFrameWnd::EnableMDITabbedGroups(BOOL bEnable, const CMDITabInfo& params) {
  m_tabInfo = params;
  m_bTabbed = bEnable;
  if (m_hWnd == nullptr || m_hWndMDIClient == nullptr) return;  // applied when the client exists
  if (bEnable) {
    ::SetWindowLongPtrW(m_hWndMDIClient, GWL_EXSTYLE,
                        ::GetWindowLongPtrW(m_hWndMDIClient, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
    ::SetWindowLongPtrW(m_hWndMDIClient, GWL_STYLE,
                        ::GetWindowLongPtrW(m_hWndMDIClient, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL));
    ::SetWindowPos(m_hWndMDIClient, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Enabling twice keeps the existing strip; the second call then updates the settings and the
    // layout.
    if (m_pTabStrip == nullptr) {
      CMDITabStrip* strip = new CMDITabStrip(this);
      LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
      if (strip->CreateEx(0, cls, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, m_hWnd, nullptr)) {
        m_pTabStrip = strip;
      } else if (!::IsWindow(strip->GetSafeHwnd())) {
        delete strip;
      }
    }
    LayoutTabbedChildren();
  } else if (m_pTabStrip != nullptr) {
    m_pTabStrip->DestroyWindow();
    // The strip has deleted itself with its window, so the pointer is only cleared.
    // PlaceClientArea then gives its space to the MDI client.
    m_pTabStrip = nullptr;
  }
  RecalcLayout();
}

// Only marks the strip for painting. The new titles, order and active child are read when it
// paints, so callers need not say what changed.
void CMDIFrameWnd::RedrawMDITabs() {
  if (m_pTabStrip != nullptr && ::IsWindow(m_pTabStrip->GetSafeHwnd())) m_pTabStrip->Invalidate(FALSE);
}

// ---- CMDIFrameWndEx ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIFrameWndEx, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CMDIFrameWndEx, CMDIFrameWnd)
END_MESSAGE_MAP()

CMDIFrameWndEx::CMDIFrameWndEx() = default;

// ---- CMDIChildWnd --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;

// A child's parent is the MDI client, and the frame is the parent of that, so it climbs two
// levels. Before the window exists the application's main window is taken, which gives null if
// that is not an MDI frame.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  if (m_hWnd == nullptr) return DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  HWND hClient = ::GetParent(m_hWnd);
  return DYNAMIC_DOWNCAST(CMDIFrameWnd, CWnd::FromHandlePermanent(hClient ? ::GetParent(hClient) : nullptr));
}

// Doesn't call the base, so it settles the class itself. Whatever styles the caller passed, the
// window is made an MDI child.
BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) {
    static LPCWSTR s_cls = nullptr;
    if (s_cls == nullptr) s_cls = FrameClass(L"AfxMDIChild", (HBRUSH)(COLOR_WINDOW + 1));
    cs.lpszClass = s_cls;
  }
  cs.style |= WS_CHILD;
  cs.dwExStyle |= WS_EX_MDICHILD | WS_EX_CLIENTEDGE;
  return TRUE;
}

// Without a parent the main window is used. The frame must already have its MDI client, since that
// is the real parent window; otherwise FALSE is returned before anything is created.
BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  if (pParentWnd == nullptr) pParentWnd = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (pParentWnd == nullptr || pParentWnd->m_hWndMDIClient == nullptr) return FALSE;
  CRect r = MakeCreateRect(rect);
  m_pCreateContext = pContext;
  // As in the base class, this keeps the object alive if its window is destroyed during creation.
  m_bInCreate = TRUE;
  // Created hidden; ActivateFrame shows and activates it (tabbed: filling the MDI client).
  BOOL ok = CreateEx(WS_EX_MDICHILD, lpszClassName, lpszWindowName, (dwStyle | WS_CHILD) & ~WS_VISIBLE, r.left,
                     r.top, r.right, r.bottom, pParentWnd->m_hWndMDIClient, nullptr, pContext);
  m_bInCreate = FALSE;
  m_pCreateContext = nullptr;
  if (ok) pParentWnd->RedrawMDITabs();
  return ok;
}

// Like the base version but without a menu, because a child window can't have a menu bar. A parent
// that is not an MDI frame becomes null, and Create then falls back to the main window.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CMDIFrameWnd* pFrame = DYNAMIC_DOWNCAST(CMDIFrameWnd, pParentWnd);
  CString title;
  if (title.LoadString(nIDResource)) {
    int nl = title.Find(L'\n');
    m_strTitle = nl >= 0 ? title.Left(nl) : title;
  }
  LoadFrameResources(nIDResource);
  if (!Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pFrame, pContext)) return FALSE;
  SetDefaultIcons(*this, m_hIconLoaded);
  return TRUE;
}

// MDI children need DefMDIChildProcW for activation, maximizing and the MDI system keys to work.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MDIACTIVATE) {
    LRESULT r = CFrameWnd::WindowProc(message, wParam, lParam);
    // Both the child losing activation and the one gaining it receive this message, with the
    // gaining window in lParam. Each tells its own view, but only the gaining child refreshes the
    // frame's title and tabs, so that happens once per switch.
    bool activated = (HWND)lParam == m_hWnd;
    CView* v = GetActiveView();
    if (v != nullptr && ::IsWindow(v->GetSafeHwnd())) v->OnActivateView(activated, v, v);
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame != nullptr && activated) {
      pFrame->OnUpdateFrameTitle(TRUE);
      pFrame->RedrawMDITabs();
    }
    return r;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// Inside an MDI frame the route ends with the view and this window, and CMDIFrameWnd::OnCmdMsg
// carries on from there. Without an MDI frame the full route of the base class is used.
BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (GetMDIFrame() == nullptr) return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  CView* v = GetActiveView();
  if (v != nullptr && ::IsWindow(v->GetSafeHwnd()) && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  // The MDI frame translates accelerators and MDI keys for its children.
  return CWnd::PreTranslateMessage(pMsg);
}

// Sends nothing if this child is already active, which avoids another round of activation
// messages.
void CMDIChildWnd::MDIActivate() {
  HWND hClient = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (hClient != nullptr && (HWND)::SendMessageW(hClient, WM_MDIGETACTIVE, 0, 0) != m_hWnd)
    ::SendMessageW(hClient, WM_MDIACTIVATE, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIDestroy() {
  HWND hClient = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (hClient != nullptr) ::SendMessageW(hClient, WM_MDIDESTROY, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIMaximize() {
  HWND hClient = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (hClient != nullptr) ::SendMessageW(hClient, WM_MDIMAXIMIZE, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIRestore() {
  HWND hClient = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (hClient != nullptr) ::SendMessageW(hClient, WM_MDIRESTORE, (WPARAM)m_hWnd, 0);
}

BOOL CMDIChildWnd::DestroyWindow() {
  HWND hClient = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (hClient != nullptr && (GetExStyle() & WS_EX_MDICHILD)) {
    // The MDI client keeps its own list of children: let it do the destruction.
    ::SendMessageW(hClient, WM_MDIDESTROY, (WPARAM)m_hWnd, 0);
    // The send destroys the window, and PostNcDestroy then deletes this object, so no member may
    // be touched after it.
    return TRUE;
  }
  return CFrameWnd::DestroyWindow();
}

// Shows the child if hidden, activates it, and in tabbed mode sizes it to fill the client. The
// tabs and frame title come last because both read the active child.
void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  CMDIFrameWnd* pFrame = GetMDIFrame();
  bool tabbed = pFrame != nullptr && pFrame->AreMDITabs();
  if (!IsWindowVisible()) ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
  MDIActivate();
  if (tabbed) pFrame->LayoutTabbedChildren();
  if (pFrame != nullptr) {
    pFrame->RedrawMDITabs();
    pFrame->OnUpdateFrameTitle(TRUE);
  }
}

// The caption becomes the document's title alone, without the frame title in front. With no
// document the caption stays as it is. The tabs are repainted because they show the children's
// captions.
void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDoc = GetActiveDocument();
  if (bAddToTitle && pDoc != nullptr) {
    CString old;
    GetWindowText(old);
    if (old != pDoc->GetTitle()) SetWindowText(pDoc->GetTitle());
  }
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (pFrame != nullptr) pFrame->RedrawMDITabs();
}

void CMDIChildWnd::OnSize(UINT nType, int, int) {
  Default();  // the MDI default keeps the maximized/restored state
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// Asks the document first, and a refusal leaves the child open. The window is then destroyed
// through the MDI client, as in DestroyWindow.
void CMDIChildWnd::OnClose() {
  CDocument* pDoc = GetActiveDocument();
  if (pDoc != nullptr && !pDoc->CanCloseFrame(this)) return;
  MDIDestroy();
}

void CMDIChildWnd::OnDestroy() {
  // The frame is looked up before the base handling, while this window and its parents can still
  // be reached. The repaint it asks for comes later, when the child has left the client and its
  // tab is no longer drawn.
  CMDIFrameWnd* pFrame = GetMDIFrame();
  CFrameWnd::OnDestroy();
  if (pFrame != nullptr) pFrame->RedrawMDITabs();
}

// ---- CMDIChildWndEx ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWndEx, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CMDIChildWndEx, CMDIChildWnd)
END_MESSAGE_MAP()

CMDIChildWndEx::CMDIChildWndEx() = default;
