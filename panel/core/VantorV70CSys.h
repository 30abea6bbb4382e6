// CVantorV70CSys: the V70C panel (model 2, dialog 999) and the base of the V70I panel. The V70B
// panel with a row of soft-key captions under the screen instead of the input line, a prompt
// popup above the status line in which the pages ask for input, the V70C pages (each with a
// header bar), its own look and picture, an AUTO key that selects the position page and a SET
// key that does nothing.
#pragma once

#include "CtrlMenuBar.h"
#include "VantorPopup.h"
#include "VantorV70BSys.h"

enum { IDC_PANEL_MENU_BAR = 1062 };

class CVantorV70CSys : public CVantorV70BSys {
  DECLARE_DYNAMIC(CVantorV70CSys)
 public:
  explicit CVantorV70CSys(UINT nIDTemplate = IDD_VANTOR_V70C);
  ~CVantorV70CSys() override;

  virtual void LayoutMenuBar();
  virtual void ShowPosSoftKeys();

  void ShowPowerOff() override;
  // Index 0 is the left (previous) key's caption, 1..5 those of F1..F5, 6 the right key's.
  void SetSoftKeyLabel(int index, const wchar_t* text, const bool* highlight, const bool* pressed) override;
  void ShowPage() override;
  void SwitchSystem() override;
  void CreatePages() override;
  int PlaceInputLine() override;
  void OpenPopup(int kind, const wchar_t* prompt, int withInput) override;
  bool IsPopupOpen() override;
  void ClosePopup() override;
  void ClearPopupInput() override;
  void PopupChar(const wchar_t* code) override;
  void RouteChar(wchar_t code) override;
  CString GetPopupInput() override;
  CString GetPopupText() override;
  void SetPopupText(const wchar_t* text) override;
  void ReplacePopupChar(wchar_t code) override;

  // The AUTO key of this panel: AUTO mode on the position page's coordinates-and-program view.
  // (The hardware panel's AUTO code keeps the V70B behaviour.)
  void OnAutoMode();

#ifdef LATHE_PANEL_TEST
  // The V70B description, the popup (prompt, input, place) and the soft-key cells.
  void DescribeForTest(std::wstring& out) override;
#endif

  CVantorPopup m_popup;
  CCtrlMenuBar m_softKeyBar;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
