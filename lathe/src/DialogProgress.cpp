/*
 * Shows load progress in a dialog while worker threads do the loading. As a splash it starts steps
 * 1 and 2 of the shared list and draws a logo and bar; otherwise it starts step 0 and offers a
 * stop button. The threads count in m_nStep, post their results to the window, and send work that
 * needs the dialog's thread through RunOnDialogThread. m_bDone, m_bLoadOk and the m_hStop event
 * tell both sides when the load is over. Destroying the window sets the event and waits for the
 * threads before the drawing objects go.
 */
#include "DialogProgress.h"

#include <controllor.h>

#include "DerivedMachineModel.h"
#include "Lathe.h"
#include "MainFrm.h"
#include "TestSwitches.h"
#include "WindowJob.h"

namespace {

// CreateThread needs a WINAPI entry point, while the step functions below are __cdecl. A step
// without a function ends at once with 0.
DWORD WINAPI StepTrampoline(LPVOID param) {
  auto* step = static_cast<LoadStep*>(param);
  return step->pfnThread != nullptr ? (DWORD)step->pfnThread(step) : 0;
}

// Waits for a load-step thread while still answering what other threads send to this one.
void WaitForStep(HANDLE thread, DWORD ms) {
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: a start of
  // 0xFFFFFFF0 and a reading of 0x10 give 32 ms.
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= ms) return;
    DWORD r = ::MsgWaitForMultipleObjects(1, &thread, FALSE, ms - spent, QS_SENDMESSAGE);
    // WAIT_OBJECT_0 + 1 means a sent message is waiting; the thread's end, a timeout or a failure
    // ends the wait.
    if (r != WAIT_OBJECT_0 + 1) return;
    // Peeking delivers the pending sent messages inside the call and leaves the posted ones
    // queued. Without it, a step thread blocked in SendMessage to this thread could never finish.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogProgress, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_PROGRESS_STOP, OnStop)
END_MESSAGE_MAP()

CDialogProgress::CDialogProgress(std::vector<LoadStep*>* steps, bool splash, CWnd* parent)
    : CDialog(IDD_PROGRESS, parent), m_crBk(RGB(35, 35, 35)), m_bSplash(splash ? 1 : 0), m_pLoadSteps(steps) {
  memset(m_vertex, 0, sizeof(m_vertex));
  // Manual reset: once set the event stays set, so every waiter sees it, however late it looks.
  m_hStop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CDialogProgress::~CDialogProgress() {
  if (m_hStop != nullptr) ::CloseHandle(m_hStop);
}

// An index outside the list is ignored, and a step that already has a thread is not started twice.
// pDialog is set before the thread exists because the step functions read it first.
void CDialogProgress::StartStep(size_t index) {
  if (m_pLoadSteps == nullptr || index >= m_pLoadSteps->size()) return;
  LoadStep* step = (*m_pLoadSteps)[index];
  step->pDialog = this;
  if (step->hThread != nullptr) return;
  step->hThread = ::CreateThread(nullptr, 0, StepTrampoline, step, 0, &step->dwThreadId);
}

BOOL CDialogProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hBkBrush = ::CreateSolidBrush(m_crBk);
  CRect client;
  GetClientRect(&client);
  if (m_bSplash) {
    CRect main, mine;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr) {
      pMain->GetWindowRect(&main);
      GetWindowRect(&mine);
      // Centres on the main window: with its left edge at 100, a width of 1000 and a client width
      // of 400, x is 100 + 300 = 400.
      const int x = main.left + (main.Width() - client.Width()) / 2;
      const int y = main.top + (main.Height() - client.Height()) / 2;
      SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CString logo = ProgPath(L"\\icon\\logo.bmp");
    m_hLogo = (HBITMAP)::LoadImageW(nullptr, logo, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    m_memDC.CreateCompatibleDC(nullptr);
    if (m_hLogo != nullptr) {
      BITMAP bm{};
      ::GetObjectW(m_hLogo, sizeof(bm), &bm);
      m_nLogoWidth = bm.bmWidth;
      m_nLogoHeight = bm.bmHeight;
      // The DC's former bitmap is kept because a bitmap cannot be deleted while it is selected;
      // OnDestroy puts the old one back first.
      m_hOldLogo = ::SelectObject(m_memDC.GetSafeHdc(), m_hLogo);
    }
    const SplashBar bar = LayoutSplashBar(client.Width(), client.Height());
    m_nBarHeight = 15;
    m_nBarWidth = bar.width;
    m_rcBar = bar.bar;
    m_rcFill = bar.fill;
    // The gradient lies two pixels inside the bar, from bright green at the top to dark green at
    // the bottom. Colour channels are 16 bits wide, so 0xFF00 is full intensity. The right-hand x
    // is left to OnPaint, as it follows the progress.
    m_vertex[0].x = m_rcBar.left + 2;
    m_vertex[0].y = m_rcBar.top + 2;
    m_vertex[0].Red = 0x0000;
    m_vertex[0].Green = 0xFF00;
    m_vertex[0].Blue = 0x1800;
    m_vertex[0].Alpha = 0xFFFF;
    m_vertex[1].y = m_rcBar.bottom - 2;
    m_vertex[1].Red = 0x0000;
    m_vertex[1].Green = 0x6200;
    m_vertex[1].Blue = 0x0900;
    m_vertex[1].Alpha = 0xFFFF;
    // The threads start last because the step functions use the window handle, m_rcFill and
    // m_nBarWidth.
    StartStep(1);
    StartStep(2);
  } else {
    CWnd* text = GetDlgItem(IDC_PROGRESS_TEXT);
    if (text != nullptr) {
      CRect rc;
      text->GetWindowRect(&rc);
      ScreenToClient(&rc);
      text->SetWindowPos(nullptr, (client.Width() - rc.Width()) / 2, (client.Height() - rc.Height()) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
      text->SetWindowText(conSysLoadLanString(L"APP_LOAD_CNC"));
    }
    if (CWnd* percent = GetDlgItem(IDC_PROGRESS_PERCENT)) percent->ShowWindow(SW_HIDE);
    if (CWnd* stop = GetDlgItem(IDC_PROGRESS_STOP)) {
      stop->SetWindowText(conSysLoadLanString(L"DLL_STOPPARSE"));
      stop->ShowWindow(SW_SHOW);
    }
    StartStep(0);
  }
  // The splash takes no input: no control gets the focus, which would activate it.
  return m_bSplash ? FALSE : TRUE;
}

bool CDialogProgress::RunOnDialogThread(const std::function<bool()>& job) {
  // The dialog that closes first sets the stop: its window, and the job posted to it, are gone.
  return RunOnWindowThread(m_hWnd, WM_PROGRESS_RUN, m_hStop, job);
}

// The bar as far as the steps go: the progress thread's posts wait while this thread loads.
void CDialogProgress::ShowStepsDone() {
  // One reading serves both the bar and the percentage, so they agree even while the load thread
  // counts on.
  const LONG now = m_nStep;
  // Once m_bDone is set, the fill the load thread left stays. Before that, a width of 400 and a
  // fraction of 0.25 put the right edge 100 pixels from the left.
  if (!m_bDone) m_rcFill.right = m_rcFill.left + (int)(m_nBarWidth * SplashFraction(now, m_nTotalSteps));
  ShowStep((WPARAM)SplashPercent(now, m_nTotalSteps));
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CDialogProgress::ShowStep(WPARAM percent) {
  // The label is rewritten only for a new value from 0 to 100; the bar is repainted in either
  // case.
  if (m_bSplash && (int)percent != m_nShownPercent && (int)percent >= 0 && (int)percent <= 100) {
    m_nShownPercent = (int)percent;
    CString text;
    text.Format(L"%d%s", (int)percent, L"%");
    SetDlgItemText(IDC_PROGRESS_PERCENT, text);
  }
  ::InvalidateRect(m_hWnd, &m_rcBar, TRUE);
  ::UpdateWindow(m_hWnd);
}

BOOL CDialogProgress::PreTranslateMessage(MSG* pMsg) {
  // Swallowed here, before the dialog's own key handling can turn Escape into OnCancel and stop
  // the run.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDialogProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      // The splash takes no input, so it never takes the activation either (an activated popup
      // is a window-manager window for Wine's X11 driver, which then waits seconds for a window
      // manager that may not be there).
      if (m_bSplash && lParam != 0 && (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
        reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOACTIVATE;
      break;
    case WM_PROGRESS_STEP:
      ShowStep(wParam);
      return 0;
    case WM_PROGRESS_RUN:
      RunPostedWindowJob(lParam);
      return 0;
    case WM_PROGRESS_SYNC:
      if (m_bSplash) ShowStepsDone();
      return 0;
    case WM_PROGRESS_TEXT: {
      wchar_t* text = reinterpret_cast<wchar_t*>(lParam);
      if (text != nullptr) {
        SetDlgItemText(IDC_PROGRESS_TEXT, text);
        delete[] text;
      }
      return 0;
    }
    case WM_PROGRESS_FAILED:
      // IDABORT lets the dialog's caller tell a failed load from IDOK.
      Close(IDABORT);
      return 0;
    case WM_CLOSE:
      // The load thread closes the splash once the scene stands; nothing else can.
      if (m_bSplash) {
        // Both flags are needed: a close request during the load, or after a failed one, is
        // dropped. SceneLoadStepThread sets them before it posts WM_CLOSE.
        if (m_bDone && m_bLoadOk) Close(IDOK);
        return 0;
      }
      Close(IDOK);
      return 0;
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// Empty on purpose: the base version would end the dialog when Enter is pressed.
void CDialogProgress::OnOK() {}

void CDialogProgress::OnCancel() {
  if (!m_bSplash) OnStop();
}

void CDialogProgress::OnStop() {
  // The stop request goes first, because Close destroys the window and OnDestroy then waits for
  // the step thread.
  conOnCycStop();
  Close(IDOK);
}

// The window goes at once rather than being hidden first: under Wine without a window manager
// hiding an activated popup waits two seconds for a withdrawal that never comes.
void CDialogProgress::Close(int result) {
  // DestroyWindow runs OnDestroy inside the call, so Close returns only after the waiting for the
  // threads is over.
  EndDialog(result);
  DestroyWindow();
}

void CDialogProgress::OnPaint() {
  // Constructed even when nothing is drawn: it validates the window, without which WM_PAINT would
  // keep coming.
  CPaintDC dc(this);
  if (!m_bSplash) return;
  CBrush dark(RGB(10, 10, 10));
  ::FillRect(dc.GetSafeHdc(), &m_rcBar, (HBRUSH)dark.GetSafeHandle());
  m_vertex[1].x = m_rcFill.right - 1;
  // An empty fill is skipped: with the bar's left at 20 the gradient starts at 22, so a fill
  // ending at 23 draws nothing and one ending at 24 draws one column.
  if (m_vertex[1].x > m_vertex[0].x) {
    GRADIENT_RECT gr = {0, 1};
    dc.GradientFill(m_vertex, 2, &gr, 1, GRADIENT_FILL_RECT_V);
  }
  if (m_hLogo != nullptr)
    ::BitBlt(dc.GetSafeHdc(), m_rcBar.left, m_rcBar.left, m_nLogoWidth, m_nLogoHeight, m_memDC.GetSafeHdc(), 0, 0,
             SRCCOPY);
}

BOOL CDialogProgress::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, m_crBk);
  return TRUE;
}

HBRUSH CDialogProgress::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC && pWnd != nullptr) {
    CRect rc;
    pWnd->GetClientRect(&rc);
    // The old text is wiped here, since the control then gets a null brush and draws its new text
    // transparently.
    pDC->FillSolidRect(&rc, m_crBk);
    pDC->SetTextColor(RGB(123, 123, 123));
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return m_hBkBrush;
}

void CDialogProgress::OnSize(UINT, int, int) {
  // Only the size matters, as a window region is measured from the window's own corner. Windows
  // owns the region once it is set, so it must not be deleted here.
  CRect rc;
  GetWindowRect(&rc);
  ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(0, 0, rc.Width(), rc.Height(), 15, 15), TRUE);
}

void CDialogProgress::OnDestroy() {
  ::SetEvent(m_hStop);
  // Asks the analysis to stop before the loop below waits for its thread.
  if (!m_bSplash) conOnCycStop();
  if (m_pLoadSteps != nullptr) {
    // Counts down without an unsigned underflow: three steps are visited as 2, 1, 0, and an empty
    // list not at all.
    for (size_t i = m_pLoadSteps->size(); i-- > 0;) {
      LoadStep* step = (*m_pLoadSteps)[i];
      // The list can hold steps this dialog did not start; those keep their thread and owner.
      if (step->pDialog != this) continue;
      if (step->hThread != nullptr) {
        // The step threads use this dialog through a plain pointer, so they are given up to 60
        // seconds each to end.
        WaitForStep(step->hThread, 60000);
        ::CloseHandle(step->hThread);
        step->hThread = nullptr;
      }
      step->pDialog = nullptr;
    }
  }
  if (m_hOldLogo != nullptr) ::SelectObject(m_memDC.GetSafeHdc(), m_hOldLogo);
  m_memDC.DeleteDC();
  if (m_hLogo != nullptr) ::DeleteObject(m_hLogo);
  m_hLogo = nullptr;
  if (m_hBkBrush != nullptr) ::DeleteObject(m_hBkBrush);
  m_hBkBrush = nullptr;
  CDialog::OnDestroy();
}

// ---- the load steps' threads ---------------------------------------------------------------------------------

UINT __cdecl AnalysisStepThread(LPVOID param) {
  auto* step = static_cast<LoadStep*>(param);
  auto* dlg = static_cast<CDialogProgress*>(step->pDialog);
  const HWND hwnd = dlg->GetSafeHwnd();
  conSetInstantTraceCncCode(1);
  conSysInstantAnalysis(hwnd);
  NoteStartupTime("instant analysis ended");
  CDerivedMachineModel* model = g_pMachineModel;
  if (model != nullptr) {
    ::WaitForSingleObject(g_hModelMutex, INFINITE);
    // The camera and view change under the model mutex, which this thread shares with the drawing
    // side.
    if (conIsInstantMode()) {
      model->SetMainCamera(2);
      model->ResetViewMatrix();
      model->m_ViewMode[0] = model->m_ViewMode[1] = 0;
    }
    ::ReleaseMutex(g_hModelMutex);
  }
  ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

UINT __cdecl SceneLoadStepThread(LPVOID param) {
  auto* step = static_cast<LoadStep*>(param);
  auto* dlg = static_cast<CDialogProgress*>(step->pDialog);
  const HWND hwnd = dlg->GetSafeHwnd();
  CDerivedMachineModel* model = g_pMachineModel;
  bool ok = false;
  if (model != nullptr) {
    model->m_hProgressWnd = hwnd;
    // Set only for the length of the load and cleared below, so the model keeps no pointer to this
    // dialog afterwards.
    model->m_runOnSceneThread = [dlg](const std::function<bool()>& job) { return dlg->RunOnDialogThread(job); };
    NoteStartupTime("scene load");
    WatchLoadStepsIfAsked(&dlg->m_nStep);
    ok = model->LoadScene(&dlg->m_nStep);
    StopWatchingLoadSteps();
    NoteStartupTime("scene loaded");
    model->m_runOnSceneThread = nullptr;
    model->m_hProgressWnd = nullptr;
  }
  // Success needs a good result and the full count: a load that returns true at step 97 of 100
  // takes the failure branch.
  if (ok && dlg->m_nStep >= dlg->m_nTotalSteps) {
    // The full bar is written before m_bDone, which stops the other writers of m_rcFill. The 100
    // percent message is posted ahead of WM_CLOSE, so it is shown before the splash goes.
    dlg->m_rcFill.right = dlg->m_rcFill.left + dlg->m_nBarWidth;
    dlg->m_bLoadOk = 1;
    dlg->m_bDone = 1;
    ::PostMessageW(hwnd, WM_PROGRESS_STEP, 100, 0);
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  } else {
    // A short or failed load closes the splash too; the view says what failed.
    dlg->m_bDone = 1;
    ::PostMessageW(hwnd, WM_PROGRESS_FAILED, 0, 0);
  }
  ::SetEvent(dlg->m_hStop);
  return 0;
}

UINT __cdecl ProgressStepThread(LPVOID param) {
  auto* step = static_cast<LoadStep*>(param);
  auto* dlg = static_cast<CDialogProgress*>(step->pDialog);
  const HWND hwnd = dlg->GetSafeHwnd();
  LONG shown = 0;
  // Woken every 30 ms, not spinning: the bar moves in steps anyway.
  while (!dlg->m_bDone && ::WaitForSingleObject(dlg->m_hStop, 30) == WAIT_TIMEOUT) {
    const LONG now = dlg->m_nStep;
    // Nothing is posted until the count grows, so a long step does not cause repaints.
    if (now <= shown) continue;
    const float fraction = SplashFraction(now, dlg->m_nTotalSteps);
    // m_bDone is tested again because the load may have ended since the loop's check, and its full
    // bar must not be shortened.
    if (!dlg->m_bDone) dlg->m_rcFill.right = dlg->m_rcFill.left + (int)(dlg->m_nBarWidth * fraction);
    ::PostMessageW(hwnd, WM_PROGRESS_STEP, (WPARAM)SplashPercent(now, dlg->m_nTotalSteps), 0);
    shown = dlg->m_nStep;
  }
  return 0;
}
