// The Caldex panel's screen pages: their own base (back pointer to the Caldex panel), the title
// line (work system, program/block/line, date, clock, login) and the one-cell status line, and
// the position, program and offset pages as the panel drives them (what the panel hands them is
// recorded; their screens come with their own classes).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "DialogFontScaler.h"
#include "KovCoordinateStatic.h"
#include "TitleStatic.h"
#include "afx.h"
#include "afxdlg.h"

class CCaldexSys;

class CCaldexPage : public CDialog {
 public:
  explicit CCaldexPage(UINT id) : CDialog(id), m_nDialogId(id) {}
  ~CCaldexPage() override = default;
  BOOL PlacePage(CWnd* after, int x, int y, int cx, int cy, UINT flags);
  // Records one call the panel made (test descriptions).
  void Note(const std::wstring& call);

  CCaldexSys* m_pSys = nullptr;
  CFont* m_pFont = nullptr;
  UINT m_nDialogId;
  std::vector<std::wstring> m_calls;
  CDialogFontScaler m_scaler;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
  CBrush m_brush;
};

// Title line: cells "G54", program/block/line, page title, date, time, login.
class CCaldex5Title : public CCaldexPage {
 public:
  CCaldex5Title() : CCaldexPage(1011) {}
  ~CCaldex5Title() override = default;
  virtual void SetCellText(const CString& text, const int& column);
  virtual void SetProgramNumber(const int& n);
  virtual void SetBlockNumber(const int& n);
  virtual void SetLineNumber(const int& line);
  virtual void SetMode(const int&) {}
  virtual void SetAlarmState(const int&, const bool&) {}
  // Writes the date and time cells from t.
  void ShowClock(time_t t);

  CKovCoordinateStatic m_table;
  int m_nProgram = 0;
  int m_nBlock = 0;
  int m_nLine = 0;
  UINT_PTR m_nTimer = 0;
#ifdef LATHE_PANEL_TEST
  // Test builds: the clock reads this instead of the time (-1: the real time).
  static long long s_testNow;
#endif

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void RewriteProgramCell();
};

// Status line: one empty cell; tool, spindle and mode texts do not show here.
class CCaldex5Status : public CCaldexPage {
 public:
  CCaldex5Status() : CCaldexPage(1012) {}
  virtual void SetCellText(const CString&, const int&) {}
  virtual void SelectModeCell(const int&) {}
  CTitleStatic m_line;

 protected:
  BOOL OnInitDialog() override;
};

// Position page as the panel drives it.
class CCaldexPos : public CCaldexPage {
 public:
  CCaldexPos() : CCaldexPage(1001) {}
  virtual void SetFeedOverride(const float& v);
  virtual void SetSpindleOverride(const float& v);
  virtual void ShowView();
  virtual void ResetView();
  virtual void OnModeChanged();
  virtual void InputChar(const wchar_t& c);
};

// Program page as the panel drives it.
class CCaldexPrg : public CCaldexPage {
 public:
  CCaldexPrg() : CCaldexPage(1002) {}
  virtual void SetFeedOverride(const float& v);
  virtual void OnModeChanged();
  virtual void InputChar(const wchar_t& c);
};

// Offset page as the panel drives it.
class CCaldexOffset : public CCaldexPage {
 public:
  CCaldexOffset() : CCaldexPage(133) {}
  virtual void OnModeChanged();
  virtual void InputChar(const wchar_t& c);
};
