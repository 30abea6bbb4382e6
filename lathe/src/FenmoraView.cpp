#include "FenmoraView.h"

#include <controllor.h>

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

CDialog* NewToolMagazine(CWnd* owner) {
  auto* dlg = new CDlgToolMagazine();
  if (!dlg->Create(owner)) {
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
  return CreateEx(0, cls, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 800, 800,
                  owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr);
}

LRESULT CRenderWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    int w = (short)LOWORD(lParam), h = (short)HIWORD(lParam);
    wchar_t line[64];
    swprintf(line, 64, L"%d----%d\n", w, h);
    ::OutputDebugStringW(line);
    if (w >= 0 && h >= 0) {
      RECT rc, mine;
      if (g_hMainViewWnd != nullptr && ::GetWindowRect(g_hMainViewWnd, &rc) && ::GetWindowRect(m_hWnd, &mine) &&
          (mine.left != rc.left || mine.top != rc.top || mine.right - mine.left != w || mine.bottom - mine.top != h))
        ::MoveWindow(m_hWnd, rc.left, rc.top, w, h, TRUE);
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

// ---- view ------------------------------------------------------------------------------------------------------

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
  if (model->InitEngine(g_wndRender.GetSafeHwnd()))
    PostMessage(WM_SHOW_SPLASH, 0, 0);
  else
    ReportSceneLoadFailure(this);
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
      CDialogProgress dlg(&frame->m_loadSteps, true, nullptr);
      dlg.m_nTotalSteps = 25;
      const INT_PTR result = dlg.DoModal();
      // The program may have been closed while the dialog ran: this view is gone then.
      if (!::IsWindow(self)) return 0;
      if (result == IDOK)
        StartSceneCaptureIfAsked(g_pMachineModel);
      else
        ReportSceneLoadFailure(AfxGetMainWnd());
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
