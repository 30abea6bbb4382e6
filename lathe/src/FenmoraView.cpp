#include "FenmoraView.h"

#include <controllor.h>

#include <vector>

#include "DerivedMachineModel.h"
#include "DialogProgress.h"
#include "Lathe.h"
#include "MainFrm.h"
#include "Menus.h"
#include "SceneText.h"
#include "TestSwitches.h"
#include "tools/DlgToolMagazine.h"

CRenderWnd g_wndRender;

namespace {
// The render window checks its place above the frame this often: the X driver can restack the
// frame without a message to either window.
const UINT_PTR kRestackTimer = 0x5253;
}  // namespace

namespace {

// The dialog belongs to the frame, not to the render window it is asked for over: a window that
// owns a visible window is never the first of the stacking (its owned window goes above it), and
// only the first is raised by the X driver, so the render window could not come back over the
// frame while the dialog is open.
CDialog* NewToolMagazine(CWnd* owner) {
  auto* dlg = new CDlgToolMagazine();
  HWND frame = owner != nullptr ? ::GetAncestor(owner->GetSafeHwnd(), GA_ROOTOWNER) : nullptr;
  if (!dlg->Create(frame != nullptr ? CWnd::FromHandle(frame) : owner)) {
    delete dlg;
    return nullptr;
  }
  return dlg;
}

}  // namespace

// ---- render window ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRenderWnd, CWnd)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CRenderWnd::CreateRenderWindow(CWnd* owner) {
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
  if (!CreateEx(0, cls, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 800, 800,
                owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr))
    return FALSE;
  SetTimer(kRestackTimer, 250, nullptr);
  return TRUE;
}

LRESULT CRenderWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRestackTimer) {
    // Not while a machine loads: the load's own windows come and go then.
    const CDerivedMachineModel* loaded = g_pMachineModel;
    if (loaded != nullptr && loaded->sceneLoaded) KeepRenderAboveFrame(::GetAncestor(m_hWnd, GA_ROOTOWNER), false);
    return 0;
  }
  if (message == WM_SIZE) {
    int w = (short)LOWORD(lParam), h = (short)HIWORD(lParam);
    wchar_t line[64];
    swprintf(line, 64, L"%d----%d\n", w, h);
    ::OutputDebugStringW(line);
    if (w >= 0 && h >= 0) {
      RECT rc, mine;
      if (g_hMainViewWnd != nullptr && ::GetWindowRect(g_hMainViewWnd, &rc) && ::GetWindowRect(m_hWnd, &mine)) {
        // The view's size now: a size posted earlier (the pane's, computed as it shows, before or
        // after the frame laid the view out) left the window smaller than the view, the scene
        // drawn in part of it and the rest stale.
        w = rc.right - rc.left;
        h = rc.bottom - rc.top;
        lParam = MAKELPARAM(w, h);
        if (mine.left != rc.left || mine.top != rc.top || mine.right - mine.left != w || mine.bottom - mine.top != h)
          ::MoveWindow(m_hWnd, rc.left, rc.top, w, h, TRUE);
      }
    } else {
      if (w < 0) w = 0;
      if (h < 0) h = 0;
      lParam = MAKELPARAM(w, h);
    }
  }
  CDerivedMachineModel* model = g_pMachineModel;
  if (model != nullptr && model->sceneLoaded) {
    if (model->HandleSceneMessage(model->GetRenderWindow(), message, wParam, lParam) == 0) return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CRenderWnd::OnContextMenu(CWnd*, CPoint point) { ShowSceneContextMenu(this, point); }

namespace {

// The windows above the render window in the stacking (the program's dialogs, another program's
// windows: a second start's box), in screen coordinates.
std::vector<RECT> WindowsOver(HWND render) {
  std::vector<RECT> out;
  auto take = [&out](HWND h) {
    RECT r{};
    // Menus are unmanaged popups above the render window under any window manager; a hole cut
    // for one left the view blank after the menu had closed (Wine's X driver).
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 16);
    if (lstrcmpW(cls, L"#32768") == 0) return;
    if (::IsWindowVisible(h) && ::GetWindowRect(h, &r) && r.right > r.left && r.bottom > r.top) out.push_back(r);
  };
  for (HWND h = ::GetWindow(render, GW_HWNDPREV); h != nullptr; h = ::GetWindow(h, GW_HWNDPREV)) take(h);
  // Another program's window between the render window and its frame is over the frame: over the
  // view too. On a busy machine a second start's box came up just before the frame's activation
  // raised the render window, which then stayed above the box and hid it for good.
  const HWND frame = ::GetAncestor(render, GA_ROOTOWNER);
  const DWORD self = ::GetCurrentProcessId();
  std::vector<HWND> between;
  HWND h = ::GetWindow(render, GW_HWNDNEXT);
  for (; h != nullptr && h != frame; h = ::GetWindow(h, GW_HWNDNEXT)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid != self) between.push_back(h);
  }
  if (h == frame)  // not when the frame is above the render window: what lies below it stays covered
    for (HWND w : between) take(w);
  return out;
}

std::vector<RECT> g_renderHoles;  // the holes of the render window's region, then its place

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!::EqualRect(&a[i], &b[i])) return false;
  return true;
}

}  // namespace

namespace {

bool VisibleWindowAbove(HWND h) {
  for (HWND p = ::GetWindow(h, GW_HWNDPREV); p != nullptr; p = ::GetWindow(p, GW_HWNDPREV))
    if (::IsWindowVisible(p)) return true;
  return false;
}

constexpr UINT kRaiseFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// Wine's X driver restacks a window's X window only when the window becomes the first visible one
// of the stacking. Below a visible topmost window (a tooltip, a menu) a window put at the top of the
// others is not restacked in X at all, so it goes through the topmost band on its way, where it is
// the first; a topmost window stays in its band. True when the window was put in the band and is
// to leave it (LeaveBand) once the windows to go over it have been raised too: a topmost window
// already first in the band is not restacked again, so it must be raised while the others are
// still above it.
bool RaiseInX(HWND h) {
  const bool topmost = (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (!topmost) ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, kRaiseFlags);
  if (!topmost && !VisibleWindowAbove(h)) return false;
  ::SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, kRaiseFlags);
  return !topmost;
}

// Back to the top of the windows under the band.
void LeaveBand(HWND h) {
  ::SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, kRaiseFlags);
  // Wine keeps an owned window above its owner by putting it after the window just over the
  // owner; when the owner is the first window under the band, that is the band's last window and
  // the owned window stays topmost for good (over every other program's windows). It leaves the
  // band without its owner for a moment then.
  if ((::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0) return;
  const LONG_PTR owner = ::GetWindowLongPtrW(h, GWLP_HWNDPARENT);
  ::SetWindowLongPtrW(h, GWLP_HWNDPARENT, 0);
  ::SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, kRaiseFlags);
  ::SetWindowLongPtrW(h, GWLP_HWNDPARENT, owner);
}

}  // namespace

void KeepRenderAboveFrame(HWND frame, bool restacked) {
  const HWND render = g_wndRender.GetSafeHwnd();
  if (render == nullptr || frame == nullptr || !::IsWindowVisible(render)) return;
  bool above = false;
  for (HWND h = ::GetWindow(frame, GW_HWNDPREV); h != nullptr && !above; h = ::GetWindow(h, GW_HWNDPREV))
    above = h == render;
  // After the frame moved in the stacking the window order may say the render window is above it
  // while the X driver has put the frame over it: the render window is raised again then.
  // The render window goes to the top, and the program's windows that were above the frame
  // (dialogs, menus, tooltips) go back over it in their order. Nothing is activated.
  const DWORD self = ::GetCurrentProcessId();
  std::vector<HWND> over;  // from the top down
  bool behindOthers = false;  // another program's window between the top and the frame
  for (HWND h = ::GetTopWindow(nullptr); h != nullptr && h != frame; h = ::GetWindow(h, GW_HWNDNEXT)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (!::IsWindowVisible(h)) continue;
    if (pid == self && h != render) over.push_back(h);
    if (pid != self && !(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST)) behindOthers = true;
  }
  // The frame raised in X (a click on it, its activation) comes back over the windows it owns in
  // the stacking too: those go back above it, over the render window, in their order.
  std::vector<HWND> owned;  // from the top down
  for (HWND h = ::GetWindow(frame, GW_HWNDNEXT); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h != render && ::IsWindowVisible(h) && ::GetAncestor(h, GA_ROOTOWNER) == frame) owned.push_back(h);
  if (!above || ((restacked || !owned.empty()) && !behindOthers)) {
    std::vector<HWND> raise{render}, banded;  // from the bottom up
    raise.insert(raise.end(), owned.rbegin(), owned.rend());
    raise.insert(raise.end(), over.rbegin(), over.rend());
    for (HWND h : raise)
      if (RaiseInX(h)) banded.push_back(h);
    for (HWND h : banded) LeaveBand(h);  // each to the top under the band: their order is kept
  }
  // A window manager keeps its managed dialogs under the unmanaged render window whatever the
  // stacking says: the render window leaves out the places of the program's windows above it.
  const std::vector<RECT> holes = WindowsOver(render);
  RECT mine{};
  ::GetWindowRect(render, &mine);
  std::vector<RECT> key = holes;  // the region depends on the holes and on where the window is
  key.push_back(mine);
  if (SameRects(key, g_renderHoles)) return;
  g_renderHoles = key;
  if (holes.empty()) {
    ::SetWindowRgn(render, nullptr, TRUE);
    return;
  }
  HRGN rgn = ::CreateRectRgn(0, 0, mine.right - mine.left, mine.bottom - mine.top);
  for (const RECT& r : holes) {
    HRGN hole = ::CreateRectRgn(r.left - mine.left, r.top - mine.top, r.right - mine.left, r.bottom - mine.top);
    ::CombineRgn(rgn, rgn, hole, RGN_DIFF);
    ::DeleteObject(hole);
  }
  if (!::SetWindowRgn(render, rgn, TRUE)) ::DeleteObject(rgn);  // the window owns it when set
}

// ---- view ------------------------------------------------------------------------------------------------------

namespace {

void FitRenderOverView(HWND view, HWND render) {
  RECT r;
  if (::GetWindowRect(view, &r) && r.right > r.left && r.bottom > r.top)
    ::MoveWindow(render, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

}  // namespace

void PrepareSceneDevice() {
  CDerivedMachineModel* model = g_pMachineModel;
  const HWND render = g_wndRender.GetSafeHwnd();
  if (model == nullptr || render == nullptr || g_hMainViewWnd == nullptr) return;
  FitRenderOverView(g_hMainViewWnd, render);
  model->PrepareDevice(render);
  NoteStartupTime("scene device");
}

IMPLEMENT_DYNCREATE(CFenmoraView, CView)
BEGIN_MESSAGE_MAP(CFenmoraView, CView)
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CFenmoraView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~WS_BORDER;
  return CView::PreCreateWindow(cs);
}

void CFenmoraView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  g_hMainViewWnd = GetSafeHwnd();
  CDerivedMachineModel* model = g_pMachineModel;
  if (model == nullptr || g_wndRender.GetSafeHwnd() != nullptr) return;
  if (!g_wndRender.CreateRenderWindow(this)) return;
  model->m_hRenderWnd = g_wndRender.GetSafeHwnd();
  model->m_pfnCoolant = CMainFrame::CoolantCallBack;
  model->m_pfnNewToolMagazine = NewToolMagazine;
  model->m_pszProgPath = conSysGetProgPath();
  // The engine starts once the frame is shown (WM_SHOW_SPLASH), when the view has its final
  // size: a device made now would take the view's first, smaller size and be reset on the
  // first frame of the loaded scene, which then restores every device object.
  PostMessage(WM_SHOW_SPLASH, 0, 0);
}

void CFenmoraView::OnDraw(CDC*) {}

BOOL CFenmoraView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, RGB(64, 64, 64));
  return TRUE;
}

void CFenmoraView::OnContextMenu(CWnd*, CPoint) {}

LRESULT CFenmoraView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (g_wndRender.GetSafeHwnd() != nullptr) g_wndRender.PostMessage(WM_SIZE, wParam, lParam);
      break;
    case WM_SHOW_SPLASH: {
      auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
      if (frame == nullptr) break;
      const HWND self = m_hWnd;
      CDerivedMachineModel* model = g_pMachineModel;
      const HWND render = g_wndRender.GetSafeHwnd();
      if (model == nullptr || render == nullptr) return 0;
      FitRenderOverView(m_hWnd, render);
      NoteStartupTime("engine start");
      const bool engine = model->InitEngine(render);
      NoteStartupTime("engine started");
      if (!engine) {
        ReportSceneLoadFailure(this);
        return 0;
      }
      NoteStartupTime("splash");
      CDialogProgress dlg(&frame->m_loadSteps, true, nullptr);
      dlg.m_nTotalSteps = 25;
      const INT_PTR result = dlg.DoModal();
      NoteStartupTime("splash closed");
      // The program may have been closed while the dialog ran: this view is gone then.
      if (!::IsWindow(self)) return 0;
      if (result == IDOK) {
        StartSceneCaptureIfAsked(g_pMachineModel);
        // The loaded scene shows at once, not at the frame timer's next tick.
        if (g_pMachineModel != nullptr) g_pMachineModel->RunFrameNow();
      } else {
        ReportSceneLoadFailure(AfxGetMainWnd());
      }
      return 0;
    }
    case WM_SHOW_ANALYSIS: {
      auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
      if (frame == nullptr) break;
      CDialogProgress dlg(&frame->m_loadSteps, false, frame);
      dlg.DoModal();
      return 0;
    }
    default: break;
  }
  return CView::WindowProc(message, wParam, lParam);
}

void CFenmoraView::OnDestroy() {
  ShutdownScene();
  if (g_hMainViewWnd == GetSafeHwnd()) g_hMainViewWnd = nullptr;
  CView::OnDestroy();
}

void ShutdownScene() {
  static bool done = false;
  StopSceneCapture();
  CDerivedMachineModel* model = g_pMachineModel;
  // The engine's frame loop calls into the core, so it stops before the core's threads do.
  if (model != nullptr) model->QuitEngine();
  if (done) return;
  done = true;
  conQuitControllerThreads();
  // The device goes before its window does.
  if (model != nullptr) model->ReleaseScene();
  if (g_wndRender.GetSafeHwnd() != nullptr) g_wndRender.DestroyWindow();
  if (model != nullptr) model->m_hRenderWnd = nullptr;
}

void ReportSceneLoadFailure(CWnd*) {
  CDerivedMachineModel* model = g_pMachineModel;
  CString why = model != nullptr ? model->LoadError() : CString();
  CString text = SceneText(L"APP_LOAD_FAILED");
  if (!why.IsEmpty()) text += L"\n" + why;
  AfxMessageBox(text, MB_OK | MB_ICONERROR);
}
