// Documents, views and document templates.
#include "afxdoc.h"

#include <algorithm>

#include "afxapp.h"
#include "afxappex.h"
#include "afxframe.h"

namespace {
// POSITION values are 1-based indexes so that null means "no more".
POSITION IndexToPos(size_t i) { return reinterpret_cast<POSITION>(static_cast<INT_PTR>(i + 1)); }
// Undoes IndexToPos: index 0 travels as POSITION 1 and comes back as 0. A null position wraps
// round to the largest size_t, so callers have to test for null or check the result against the
// list size before indexing.
size_t PosToIndex(POSITION pos) { return static_cast<size_t>(reinterpret_cast<INT_PTR>(pos)) - 1; }
}  // namespace

// ---- CDocument ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
  m_bClosing = true;
  // Views outliving their document must not point back at it.
  for (CView* v : m_views) v->m_pDocument = nullptr;
  m_views.clear();
  // The template drops its pointer to the document here. m_pDocTemplate is already null when the
  // template is itself being destroyed, because ~CMultiDocTemplate clears it first.
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

// A null title is stored as an empty one. The new title reaches the screen through the frame
// around each view, so a view that has no window yet is passed over.
void CDocument::SetTitle(LPCTSTR lpszTitle) {
  m_strTitle = lpszTitle ? lpszTitle : L"";
  for (CView* v : m_views) {
    CFrameWnd* f = v->GetParentFrame();
    if (f != nullptr) f->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL) {
  m_strPathName = lpszPathName ? lpszPathName : L"";
  // The title becomes whatever follows the last backslash, slash or colon, so both "C:\data\a.txt"
  // and "C:a.txt" give "a.txt". An empty path leaves the title as it was.
  if (!m_strPathName.IsEmpty()) {
    const wchar_t* p = m_strPathName;
    const wchar_t* name = p;
    for (const wchar_t* q = p; *q; ++q)
      if (*q == L'\\' || *q == L'/' || *q == L':') name = q + 1;
    SetTitle(name);
  }
}

POSITION CDocument::GetFirstViewPosition() const {
  return m_views.empty() ? nullptr : IndexToPos(0);
}

// Returns the view at rPosition and moves rPosition on, setting it to null once the last view has
// been handed out. A position is only an index, so adding or removing views during a walk changes
// what it refers to.
CView* CDocument::GetNextView(POSITION& rPosition) const {
  size_t i = PosToIndex(rPosition);
  if (rPosition == nullptr || i >= m_views.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = (i + 1 < m_views.size()) ? IndexToPos(i + 1) : nullptr;
  return m_views[i];
}

void CDocument::AddView(CView* pView) {
  // A null view or one already in the list is ignored, which keeps each view in m_views at most
  // once.
  if (pView == nullptr || std::find(m_views.begin(), m_views.end(), pView) != m_views.end()) return;
  // A view belongs to one document at a time. Leaving its former document can close and delete
  // that document if this was its last view and it is set to auto-delete.
  if (pView->m_pDocument != nullptr && pView->m_pDocument != this) pView->m_pDocument->RemoveView(pView);
  m_views.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_views.begin(), m_views.end(), pView);
  if (it == m_views.end()) return;
  m_views.erase(it);
  // The back pointer is cleared before OnChangedViewList because that call may end in "delete
  // this". After RemoveView returns, a caller must not assume that the document still exists.
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // The last view gone takes the document with it.
  if (m_views.empty() && m_bAutoDelete && !m_bClosing) {
    OnCloseDocument();
  }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // The loop runs over a copy so that an OnUpdate which adds or removes views does not invalidate
  // the iteration. The copy does not keep views alive, so an OnUpdate must not delete a view that
  // is still to be visited.
  std::vector<CView*> views = m_views;
  for (CView* v : views)
    if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
}

// Resets contents, path and modified flag but not the title, which
// CMultiDocTemplate::OpenDocumentFile has already set by the time it calls this.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  m_bModified = FALSE;
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
  // No serialization: a document opened from a file only records where it came from.
  if (lpszPathName == nullptr || *lpszPathName == 0) return FALSE;
  // The file must exist, and this is tested before DeleteContents so that a failed open leaves the
  // present contents alone. The path itself is stored by the caller through SetPathName after
  // success.
  if (::GetFileAttributesW(lpszPathName) == INVALID_FILE_ATTRIBUTES) return FALSE;
  DeleteContents();
  m_bModified = FALSE;
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
  if (lpszPathName == nullptr || *lpszPathName == 0) return FALSE;
  m_bModified = FALSE;
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying a view runs ~CView, which calls RemoveView and then OnChangedViewList. With
  // m_bClosing set, the emptied list does not start a second close, and a direct repeated call
  // returns here.
  if (m_bClosing) return;
  m_bClosing = true;
  // Destroying the frames destroys the views; they no longer remove themselves from us.
  std::vector<CView*> views = m_views;
  for (CView* v : views) {
    CFrameWnd* f = v->GetParentFrame();
    // The main window is never destroyed on behalf of a document. A view that sits directly in it,
    // or that has no frame, is destroyed on its own instead.
    if (f != nullptr && ::IsWindow(f->GetSafeHwnd()) && f != AfxGetMainWnd()) {
      f->DestroyWindow();
    } else if (::IsWindow(v->GetSafeHwnd())) {
      v->DestroyWindow();
    }
  }
  DeleteContents();
  // With auto-delete the object is gone when this method returns, so nothing may touch a member
  // afterwards. Otherwise the flag is reset so that the document can be used and closed again.
  if (m_bAutoDelete) delete this;
  else m_bClosing = false;
}

// ---- CView ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
  // This may be the document's last view, in which case RemoveView can close and delete the
  // document. If the document died first, its destructor has already cleared m_pDocument.
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  // Climbs the window chain until a window turns out to be a CFrameWnd. The permanent handle
  // lookup creates no temporary wrappers, and windows that are not frames are simply stepped over.
  for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
    CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h));
    if (f != nullptr) return f;
  }
  return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // The default class is used only if a derived class has not chosen one. Its redraw styles
  // repaint the whole view on any change of size, and COLOR_WINDOW + 1 is the Win32 form for a
  // system colour used as a brush.
  if (cs.lpszClass == nullptr) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                       (HBRUSH)(COLOR_WINDOW + 1));
  }
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The view that made a change is expected to have redrawn itself, so only the others are
  // invalidated. OnInitialUpdate passes a null sender, so there the view does get invalidated.
  if (pSender != this) Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*, void*) {}

void CView::OnPaint() {
  CPaintDC dc(this);
  // OnPrepareDC has to come before OnDraw: CScrollView uses it to shift the origin, which lets
  // OnDraw work in content coordinates without knowing the scroll position.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  // Focus is taken only when neither the view nor one of its children has it. Without the IsChild
  // test, activating the view would pull the focus out of a control inside it.
  if (bActivate && pActivateView == this && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()))
    ::SetFocus(m_hWnd);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int nResult = (int)Default();
  (void)pDesktopWnd;
  (void)nHitTest;
  (void)message;
  // A window that refuses activation is respected: neither the MDI child nor the frame's active
  // view changes.
  if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
  CFrameWnd* f = GetParentFrame();
  if (f != nullptr) {
    // Clicking a view makes it the active one of its frame (and activates an MDI child).
    CMDIChildWnd* child = DYNAMIC_DOWNCAST(CMDIChildWnd, f);
    if (child != nullptr) child->MDIActivate();
    if (f->GetActiveView() != this) f->SetActiveView(this);
  }
  return nResult;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view's own handlers come first and the document is asked only if they decline, so a
  // handler in the view hides one for the same command in the document.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITIALUPDATE) {
    OnInitialUpdate();
    return 0;
  }
  // The walk covers every ancestor frame rather than stopping at the nearest, since an outer frame
  // may also have this view as its active one. The message then goes on to the normal handling.
  if (message == WM_DESTROY) {
    // No frame may keep routing commands to a view that is going away.
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
      CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h));
      if (f != nullptr && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The window is gone at this point. Deleting the view runs ~CView, which takes it off its document
// and so may close the document as well.
void CView::PostNcDestroy() {
  // Views are always heap objects owned by their window.
  delete this;
}

// ---- CScrollView ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)
BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode;
  // Negative totals count as zero, which means no scrolling in that direction. A page or line size
  // of zero or less is kept as given and tells UpdateBars to derive one from the client area.
  m_totalLog = CSize(std::max(0L, sizeTotal.cx), std::max(0L, sizeTotal.cy));
  m_userPage = sizePage;
  m_userLine = sizeLine;
  UpdateBars();
}

// Page and line sizes come back as UpdateBars last worked them out, so they can differ from those
// passed to SetScrollSizes.
void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalLog;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const { return m_pos; }

// Neither this nor ScrollBy limits the position, so the caller must supply one within the
// scrollable range.
void CScrollView::ScrollToPosition(POINT pt) { ScrollBy(pt.x - m_pos.x, pt.y - m_pos.y); }

void CScrollView::OnPrepareDC(CDC* pDC, void* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  // The origin moves by the negated position: with m_pos.y at 100, content row 120 is drawn at
  // client row 20.
  if (pDC != nullptr) ::SetViewportOrgEx(pDC->GetSafeHdc(), -m_pos.x, -m_pos.y, nullptr);
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar changes the client area and brings OnSize back into this method. The
  // flag makes that nested call return at once.
  if (m_hWnd == nullptr || m_bInsideUpdate) return;
  m_bInsideUpdate = true;
  // Work out the client size as it will be once the bars are shown or hidden.
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  DWORD style = GetStyle();
  // A bar that is showing has already been taken out of the client rectangle, so its thickness is
  // added back to get the size without bars.
  int cx = rc.Width() + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  int cy = rc.Height() + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  bool needH = m_totalLog.cx > cx, needV = m_totalLog.cy > cy;
  // One bar takes room that may make the other necessary. With 17-pixel bars, a 300 by 200 area
  // and 400 by 190 content, the width needs a bar; that leaves 183 rows for 190, so the vertical
  // bar is needed too.
  if (needH && !needV) needV = m_totalLog.cy > cy - ::GetSystemMetrics(SM_CYHSCROLL);
  if (needV && !needH) needH = m_totalLog.cx > cx - ::GetSystemMetrics(SM_CXVSCROLL);
  if (needV) cx -= ::GetSystemMetrics(SM_CXVSCROLL);
  if (needH) cy -= ::GetSystemMetrics(SM_CYHSCROLL);
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);

  m_pageDev.cx = m_userPage.cx > 0 ? m_userPage.cx : cx;
  m_pageDev.cy = m_userPage.cy > 0 ? m_userPage.cy : cy;
  // Without a line size from the caller, a line is a tenth of the page, so a page of 283 gives 28.
  // The floor of 1 keeps the arrows working in a very small window.
  m_lineDev.cx = m_userLine.cx > 0 ? m_userLine.cx : std::max(1L, m_pageDev.cx / 10);
  m_lineDev.cy = m_userLine.cy > 0 ? m_userLine.cy : std::max(1L, m_pageDev.cy / 10);

  CPoint newPos = m_pos;
  // The last valid position shows the end of the content at the edge of the window: 400 wide
  // content in 283 pixels stops at 117. A direction without a bar goes back to 0.
  newPos.x = needH ? std::min<LONG>(newPos.x, m_totalLog.cx - cx) : 0;
  newPos.y = needV ? std::min<LONG>(newPos.y, m_totalLog.cy - cy) : 0;
  newPos.x = std::max<LONG>(newPos.x, 0);
  newPos.y = std::max<LONG>(newPos.y, 0);

  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_PAGE | SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // The range is inclusive, so content of 400 pixels runs from 0 to 399.
  si.nMax = needH ? m_totalLog.cx - 1 : 0;
  si.nPage = needH ? (UINT)cx : 0;
  si.nPos = newPos.x;
  ::ShowScrollBar(m_hWnd, SB_HORZ, needH);
  if (needH) ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  si.nMax = needV ? m_totalLog.cy - 1 : 0;
  si.nPage = needV ? (UINT)cy : 0;
  si.nPos = newPos.y;
  ::ShowScrollBar(m_hWnd, SB_VERT, needV);
  if (needV) ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  m_bInsideUpdate = false;
  // The correction goes through ScrollBy so that the pixels and child windows move along with
  // m_pos, for instance when the window grows while scrolled to the end.
  if (newPos != m_pos) ScrollBy(newPos.x - m_pos.x, newPos.y - m_pos.y);
}

void CScrollView::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // The position is updated before the window test, so a view without a window still remembers it.
  // Raising the position moves the content left or up, which is why the scroll call below takes
  // the negated distances.
  m_pos.x += dx;
  m_pos.y += dy;
  if (m_hWnd == nullptr) return;
  ::SetScrollPos(m_hWnd, SB_HORZ, m_pos.x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, m_pos.y, TRUE);
  // Child windows (a panel hosted in the view) move with the content.
  ::ScrollWindowEx(m_hWnd, -dx, -dy, nullptr, nullptr, nullptr, nullptr,
                   SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
  ::UpdateWindow(m_hWnd);
}

void CScrollView::OnScroll(int nBar, UINT nSBCode) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(m_hWnd, nBar, &si)) return;
  bool horz = nBar == SB_HORZ;
  int cur = horz ? m_pos.x : m_pos.y;
  int line = horz ? m_lineDev.cx : m_lineDev.cy;
  int page = horz ? m_pageDev.cx : m_pageDev.cy;
  // The inclusive range makes the + 1 necessary: nMax 399 with a page of 283 gives 117, the same
  // limit that UpdateBars applies.
  int maxPos = std::max(0, si.nMax - (int)si.nPage + 1);
  int pos = cur;
  switch (nSBCode) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = maxPos; break;
    case SB_THUMBTRACK:
    // nTrackPos holds the full 32-bit thumb position, whereas the scroll message itself carries
    // only 16 bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: return;
  }
  pos = std::max(0, std::min(pos, maxPos));
  if (horz) ScrollBy(pos - cur, 0);
  else ScrollBy(0, pos - cur);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
  // A non-null pScrollBar means the message came from a scroll bar control, not from the view's
  // own bar.
  if (pScrollBar != nullptr) return;
  OnScroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar != nullptr) return;
  OnScroll(SB_VERT, nSBCode);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
  if (!(GetStyle() & WS_VSCROLL)) return FALSE;
  // Each full wheel step scrolls three lines, and a positive delta means up: a delta of 240 is two
  // steps and makes six SB_LINEUP calls.
  int steps = zDelta / WHEEL_DELTA;
  for (int i = 0; i < std::abs(steps) * 3; ++i) OnScroll(SB_VERT, steps > 0 ? SB_LINEUP : SB_LINEDOWN);
  return TRUE;
}

// ---- CDocTemplate --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() = default;

// The resource string is a list of fields separated by newlines. For "App\nDoc\nDocument", index 1
// gives "Doc" and index 3 runs out of separators. Both a missing and an empty field return FALSE
// with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
  rString.Empty();
  const wchar_t* p = m_strDocStrings;
  for (int i = 0; i < (int)index; ++i) {
    p = wcschr(p, L'\n');
    if (p == nullptr) return FALSE;
    ++p;
  }
  const wchar_t* end = wcschr(p, L'\n');
  rString = end ? CString(p, (int)(end - p)) : CString(p);
  return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (m_pDocClass == nullptr) return nullptr;
  CDocument* pDoc = DYNAMIC_DOWNCAST(CDocument, m_pDocClass->CreateObject());
  if (pDoc == nullptr) return nullptr;
  // Registration happens before any frame exists, so the template can already find the document
  // while its frame and views are being built.
  AddDocument(pDoc);
  return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  if (m_pFrameClass == nullptr) return nullptr;
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pFrameClass->CreateObject());
  if (pFrame == nullptr) return nullptr;
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, AfxGetMainWnd(), &context)) {
    // A frame whose creation failed is left to its creator.
    delete pFrame;
    return nullptr;
  }
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  for (;;) {
    POSITION pos = GetFirstDocPosition();
    if (pos == nullptr) break;
    CDocument* pDoc = GetNextDoc(pos);
    if (pDoc == nullptr) break;
    BOOL bAuto = pDoc->m_bAutoDelete;
    // The loop ends only because each close deletes its document, whose destructor removes it from
    // the template's list. Auto-delete is therefore forced on, and the first position is fetched
    // afresh every time round.
    pDoc->m_bAutoDelete = TRUE;
    pDoc->OnCloseDocument();
    (void)bAuto;
  }
}

// ---- CMultiDocTemplate ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open go with their template.
  while (!m_docs.empty()) {
    CDocument* pDoc = m_docs.back();
    m_docs.pop_back();
    // The document is off the list and unlinked before it closes, so its destructor does not call
    // RemoveDocument on a template that is being destroyed.
    pDoc->m_pDocTemplate = nullptr;
    pDoc->m_bAutoDelete = TRUE;
    pDoc->OnCloseDocument();
  }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docs.empty() ? nullptr : IndexToPos(0); }

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
  size_t i = PosToIndex(rPos);
  if (rPos == nullptr || i >= m_docs.size()) {
    rPos = nullptr;
    return nullptr;
  }
  rPos = (i + 1 < m_docs.size()) ? IndexToPos(i + 1) : nullptr;
  return m_docs[i];
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  if (std::find(m_docs.begin(), m_docs.end(), pDoc) == m_docs.end()) m_docs.push_back(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  auto it = std::find(m_docs.begin(), m_docs.end(), pDoc);
  if (it != m_docs.end()) m_docs.erase(it);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name = L"Untitled";
  CString title;
  // The counter goes up with every untitled document and is not lowered on close. With the name
  // "Doc" and a counter at 0, the titles run Doc1, Doc2 and so on.
  title.Format(L"%s%u", (LPCWSTR)name, ++m_nUntitledCount);
  pDocument->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDoc = CreateNewDocument();
  if (pDoc == nullptr) return nullptr;
  BOOL bAutoDelete = pDoc->m_bAutoDelete;
  pDoc->m_bAutoDelete = FALSE;  // a frame that fails must not take the document with it
  CFrameWnd* pFrame = CreateNewFrame(pDoc, nullptr);
  // Had auto-delete stayed on, a view destroyed during a failed frame creation would have deleted
  // the document, and the delete below would free it a second time.
  pDoc->m_bAutoDelete = bAutoDelete;
  if (pFrame == nullptr) {
    delete pDoc;
    return nullptr;
  }
  bool ok;
  if (lpszPathName == nullptr) {
    SetDefaultTitle(pDoc);
    ok = pDoc->OnNewDocument() != FALSE;
  } else {
    ok = pDoc->OnOpenDocument(lpszPathName) != FALSE;
    // The path is recorded only after a successful open, and this also sets the title to the file
    // name.
    if (ok) pDoc->SetPathName(lpszPathName);
  }
  if (!ok) {
    // Destroying the frame destroys the view, which closes the document.
    pFrame->DestroyWindow();
    return nullptr;
  }
  // The initial update comes last so that the views first show a document that has been filled.
  InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
  return pDoc;
}
