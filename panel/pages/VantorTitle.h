// CVantorTitle: the title line across the top of the screen (dialog 1011): page name, program
// and block number on the V70B panel. CVantorTitleV50 (V50E: mode, program, run state and the
// emergency-stop alarm) and CVantorTitleV70C (V70C and V70I: a cell table with mode, spindle or
// program, tool or block). Which cell each operation writes is the title model's table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SubPageModel.h"
#include "VantorSubPage.h"

enum { IDC_TITLE_STRIP = 1053, IDC_TITLE_ALARM = 1058 };

// The alarm in force over the whole title line: white on dark red in the page's text size, each
// line of `m_lines` (the alarm wrapped to the line's width) below the last.
class CAlarmBanner : public CStatic {
 public:
  std::vector<std::wstring> m_lines;
  // Drawn at the right of the first line, so that what the alarm covers stays told (a program's
  // unsaved mark).
  std::wstring m_mark;
  COLORREF m_crMark = RGB(255, 255, 0);
  CFont* m_pFont = nullptr;
  int m_nLineHeight = 16;
  COLORREF m_crText = RGB(255, 255, 255);
  COLORREF m_crBack = RGB(120, 0, 0);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// `text` broken into lines no wider than `width` in the DC's font: at the last space that fits,
// or between characters where no space does (Chinese has none); never an empty result for text.
std::vector<std::wstring> WrapAlarmText(HDC dc, const std::wstring& text, int width);

class CVantorTitle : public CVantorSubPage {
  DECLARE_DYNAMIC(CVantorTitle)
 public:
  CVantorTitle();

  // Text into cell n of the line (an index outside the line raises the framework's
  // invalid-argument exception, as the strip does).
  virtual void SetCellText(const CString& text, const int& cell);
  virtual void SetProgramNumber(const int& number);
  virtual void SetBlockNumber(const int& number);
  virtual void SetSpindleText(const wchar_t* text);
  virtual void SetToolText(const wchar_t* text);
  // A page's title; it takes the page mark away (the page that marks sets it again after).
  virtual void SetPageTitle(const wchar_t* text);
  // What the page's title marks (the program's unsaved mark; empty: nothing), shown whatever
  // alarm stands: beside the alarm that covers the title, or in the line's own cell for it.
  void SetPageMark(const std::wstring& mark);
  virtual void SetAlarmState(const int& number, const uint8_t& raised);
  virtual void SetMode(const int& mode);
  virtual void SetRunState(const int& state);
  // The panel's pointer form (null does nothing).
  void SetAlarmState(const unsigned* number, const uint8_t* raised) {
    if (number && raised) SetAlarmState(static_cast<int>(*number), *raised);
  }
  // The alarm in force (PanelAlarmLine) over the cell where the line shows messages; what the
  // cell held comes back when the line is empty.
  void SetAlarmLine(const std::wstring& line);
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  vantor::TitleModel m_model;
  CTitleStatic m_strip;

 protected:
  CVantorTitle(vantor::PanelKind kind);
  BOOL OnInitDialog() override;
  virtual void SetUpLine();
  virtual void ApplyCell(const vantor::CellChange& change);
  void Apply(const std::vector<vantor::CellChange>& changes, const wchar_t* slot);
  std::map<std::wstring, std::wstring> m_slots;
  // The alarm over the whole line, wrapped: the page grows downward, over the page below, while
  // the alarm needs more than the line's height, and takes its own height back after.
  CAlarmBanner m_banner;
  CFont m_bannerFont;
  int m_nLineOnlyHeight = 0;  // the page's own height while it grows (0: not grown)
  void ShowAlarmBanner();
  std::wstring m_alarmLine;   // shown over the alarm cell while not empty
  std::wstring m_underAlarm;  // the alarm cell's own text
  std::wstring m_mark;        // the page mark (SetPageMark)
  // The alarm cell's text while an alarm stands: the alarm, and the page mark beside it.
  std::wstring AlarmCellText() const;
  // The texts the line shows, cell by cell; the page's window text joins them, so that what the
  // line says can be read as the text of a window (screen readers, outside tools).
  std::vector<std::wstring> m_shown;
  void Shown(int cell, const std::wstring& text);
};

class CVantorTitleV50 : public CVantorTitle {
  DECLARE_DYNAMIC(CVantorTitleV50)
 public:
  CVantorTitleV50();
};

class CVantorTitleV70C : public CVantorTitle {
  DECLARE_DYNAMIC(CVantorTitleV70C)
 public:
  CVantorTitleV70C();
  void SetCellText(const CString& text, const int& cell) override;
#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  // Takes the line's control; the strip of the base stays without a window.
  CKovCoordinateStatic m_table;

 protected:
  void SetUpLine() override;
  void ApplyCell(const vantor::CellChange& change) override;
};
