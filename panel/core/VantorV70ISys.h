// CVantorV70ISys: the V70I panel (model 3, dialog 1015): V70TI on a lathe, V70MI on a milling
// machine. The V70C panel with a lamp strip (X, Y, Z, ALM, READY, RUN) over the screen, eight
// side soft keys with their vertical caption bar, a return key in the soft-key row, four more
// MDI keys (without actions), its own look and key colours, and its own pages.
#pragma once

#include "ButtonEx.h"
#include "CtrlMenuBar.h"
#include "Led.h"
#include "VantorV70CSys.h"

enum {
  IDC_V70I_LED_STRIP = 1072,
  IDC_V70I_SIDE_BAR = 1331,
  IDC_V70I_SIDE_KEY_FIRST = 4009,  // 4009..4016, top to bottom
  IDC_V70I_RETURN_KEY = 4017,
};

// Items of the lamp strip.
enum V70ILamp { V70I_LAMP_X, V70I_LAMP_Y, V70I_LAMP_Z, V70I_LAMP_ALM, V70I_LAMP_READY, V70I_LAMP_RUN, V70I_LAMP_COUNT };

// The lamp strip draws its lamps and labels over whatever lies behind it; this one lies on the
// dark bezel of the panel picture and fills its background with that colour.
class CV70ILedStrip : public CLed {
 public:
  COLORREF m_crBack = RGB(24, 26, 30);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVantorV70ISys : public CVantorV70CSys {
  DECLARE_DYNAMIC(CVantorV70ISys)
 public:
  CVantorV70ISys();
  ~CVantorV70ISys() override;

  void InitLamps() override;
  void ShowPowerOff() override;
  void ShowPowerOn() override;
  void ShowAlarm(const unsigned* number, const uint8_t* raised) override;
  void ShowRunState(bool running) override;
  void SetReferenceLamp(const int* axis, const uint8_t* on) override;
  void SetSideKeyLabel(int index, const wchar_t* text, const bool* active, const bool* selected) override;
  void CreateKeys() override;
  void SwitchSystem() override;
  void CreatePages() override;
  // The soft-key row of eight cells and the side caption bar, both hidden until power on.
  void LayoutMenuBar() override;
  // The position page labels both bars itself.
  void ShowPosSoftKeys() override;

  // Side soft key n (1..8) to the page shown, where that page has the key.
  void OnSideKey(int n);
  void OnReturnKey();

#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
  // Side and return keys a page received: how many, and the last ("prg:6", "prg:return").
  int m_nSideKeysTaken = 0;
  std::wstring m_lastSideKey;
#endif

  CButtonEx m_extraKeys[4];  // 4006, 4007, 4008, 4005
  CButtonEx m_sideKeys[8];   // 4009..4016
  CButtonEx m_returnKey;     // 4017
  CCtrlMenuBar m_sideKeyBar;
  CV70ILedStrip m_ledStrip;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SetLamp(V70ILamp lamp, bool on);
};
