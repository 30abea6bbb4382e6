// The splash dialog that loads the scene (a logo, a bar and status texts over the load steps) and,
// in its second mode, the progress box of an instant analysis with its Stop button.
//
// The load-step threads only post to the dialog (never send), and the dialog waits for them before
// its window goes, so no thread touches it after it has closed. What makes Direct3D objects the
// scene load hands to the dialog's thread (RunOnDialogThread), which owns the render window too:
// a device used on another thread while this one places a window can freeze both under Wine.
#pragma once
#include <afx.h>

#include <functional>
#include <vector>

#include "SplashLayout.h"

struct LoadStep;

#define IDD_PROGRESS 323
#define IDC_PROGRESS_TEXT 1343
#define IDC_PROGRESS_UNUSED 1344
#define IDC_PROGRESS_PERCENT 1342
#define IDC_PROGRESS_STOP 1214
#define WM_PROGRESS_STEP 2034
#define WM_PROGRESS_RUN 2038   // lParam: a job of RunOnDialogThread

class CDialogProgress : public CDialog {
 public:
  CDialogProgress(std::vector<LoadStep*>* steps, bool splash, CWnd* parent);
  ~CDialogProgress() override;

  BOOL OnInitDialog() override;
  // From a load-step thread: runs `job` on the dialog's thread and waits for it; false without
  // running it when the dialog closes first.
  bool RunOnDialogThread(const std::function<bool()>& job);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;

  COLORREF m_crBk;
  volatile LONG m_nStep = 0;
  volatile BYTE m_bDone = 0;
  int m_nBarHeight = 15;
  int m_nBarWidth = 0;
  int m_nTotalSteps = 25;
  BYTE m_bSplash;
  HBITMAP m_hLogo = nullptr;
  TRIVERTEX m_vertex[2];
  int m_nLogoWidth = 0, m_nLogoHeight = 0;
  CDC m_memDC;
  std::vector<LoadStep*>* m_pLoadSteps;
  RECT m_rcFill{};
  RECT m_rcBar{};

  // Set when the scene load ends (either way) or the dialog closes: the animation stops.
  HANDLE m_hStop = nullptr;
  volatile LONG m_bLoadOk = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnStop();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void StartStep(size_t index);
  void Close(int result);
  void ShowStep(WPARAM percent);
  void ShowStepsDone();
  HGDIOBJ m_hOldLogo = nullptr;
  HBRUSH m_hBkBrush = nullptr;
  int m_nShownPercent = -1;
};
