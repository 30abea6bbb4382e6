// The Caldex machining monitor: coordinates, feed and spindle, modal G codes, times, part count,
// tool and overrides in the upper half, the program being run in the lower half. The program
// page shows it in its monitor view and hands it what the core reports.
#pragma once

#include "CaldexDisp.h"
#include "CaldexPages.h"
#include "CtrlPrgEdit.h"
#include "VantorRuninfo.h"

// The monitor's coordinate block: relative, absolute and machine coordinates side by side.
class CDispSubPos {
 public:
  void Create(CWnd* parent, UINT id);
  void Layout(int x, int y, int width, int height);
  void SetAbsoluteCoord(const int& axis, const wchar_t* text) { Set(axis, 4, text); }
  void SetMachineCoord(const int& axis, const wchar_t* text) { Set(axis, 7, text); }
  void SetRelativeCoord(const int& axis, const wchar_t* text) { Set(axis, 1, text); }
  void SetDistanceToGo(const int&, const wchar_t*) {}
  CKovCoordinateStatic m_table;

 private:
  void Set(int axis, int column, const wchar_t* text);
};

// The three override percentages: the shared run-information page with one table of its own
// (rapid, feed, spindle); the run-information slots it has no cell for do nothing.
class CDispRates : public CVantorRuninfo {
 public:
  CDispRates();
  void Layout(int x, int y, int width, int height);
  void SetSpindleOverride(const float& rate) override;
  void SetFeedOverride(const float& rate) override;
  void SetRapidOverride(const float& rate) override;
  void SetFeedLabel(const wchar_t* text) override;
  void SetFeedRate(const float&) override {}
  void SetActualFeedRate(const float&) override {}
  void SetPartCount(const wchar_t*) override {}
  void SetCycleTime(const wchar_t*) override {}
  void SetMCode(const wchar_t*) override {}
  void SetSpindleSpeed(const wchar_t*) override {}
  // Their cells belong to other run-information pages: here they would overwrite the rates.
  void SetToolNumber(const wchar_t*) override {}
  void SetSpindleState(const uint8_t&) override {}
  void SetCoolantState(const uint8_t&) override {}
  CString m_feedLabel;

 protected:
  BOOL OnInitDialog() override;
};

class CCaldexMonitor : public CCaldexPage {
 public:
  CCaldexMonitor() : CCaldexPage(1017) {}
  virtual void SetAbsoluteCoord(const int& axis, const wchar_t* text) { m_coords.SetAbsoluteCoord(axis, text); }
  virtual void SetMachineCoord(const int& axis, const wchar_t* text) { m_coords.SetMachineCoord(axis, text); }
  virtual void SetRelativeCoord(const int& axis, const wchar_t* text) { m_coords.SetRelativeCoord(axis, text); }
  void SetPartCount(const wchar_t* text) override { m_parts.SetText(1, 8005, text, 0); }
  // The program view: the program's text, and the line being run under the caret.
  void SetProgramText(const wchar_t* text);
  void OnRunLine(int line) override;

  CDispSubPos m_coords;
  CDispRates m_rates;
  CDispF m_feed;
  CDispS m_spindle;
  CDispT m_tool;
  CDispTimer m_timer;
  CDispPtCnt m_parts;
  CDispGcode m_gcode;
  CCtrlPrgEdit m_program;

 protected:
  BOOL OnInitDialog() override;
};
