// CCaldex5Sys: the Caldex 5 panel (dialog 1015), the one panel of the plug-in, for both models
// (C5T turning, C5M milling). It gives the Caldex panel its look, its key faces, the pages, the
// mode bar and its texts, the soft keys from menu.json, the input popup and the knob pictures.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "CaldexSys.h"
#include "PopupWnd.h"

class CCaldex5Sys : public CCaldexSys {
  DECLARE_DYNAMIC(CCaldex5Sys)
 public:
  CCaldex5Sys();
  ~CCaldex5Sys() override;

  void ShowAutoMode() override;
  void ShowMdiMode() override;
  void ShowJogMode() override;
  void ShowMpgMode() override;
  void ShowIncJogMode() override;
  void ShowHomeMode() override;
  void ShowEditMode() override;
  void ShowPowerOff() override;
  void ResetRapidLamp() override;
  void ShowExecuting() override;
  void ShowPause() override;
  void ShowReady() override;
  void ShowReadyState(const int& code, const bool& on) override;
  void SetIndicatorLamp(const int& axis, const bool& on) override;
  void SetSoftKey(int index, const wchar_t* text, const bool* unused, const bool& pressed) override;
  void ShowPage() override;
  void CreateKeys() override;
  void SwitchSystem() override;
  void CreatePages() override;
  void OpenPopup(CWnd* anchor, const wchar_t* title, const wchar_t* prompt, bool withInput, bool centred) override;
  bool IsPopupOpen() override;
  void ClosePopup() override;
  void ClearInput() override;
  void PopupChar(wchar_t c) override;
  void RouteChar(wchar_t c) override;
  CString GetInputText() override;
  int SetPopupText(const wchar_t* text) override;
  void PopupEditKey(wchar_t c) override;
  void SetPopupLetters(bool on) override;
  void RefreshSoftKeys() override;
  void LayoutInputLine() override;
  bool SoftKeyBack(std::string& id) override;
  bool IsAtRootMenu() override;
  void PressSoftKey(const int& n) override;
  bool OnSoftKey(const int& n, std::string& id, int& exec) override;
  void SetSoftKeyLamp(int index, const bool& on) override;

#ifdef LATHE_PANEL_TEST
  int TestCommand(const std::wstring& command, int arg, std::wstring& answer) override;
  void DescribeForTest(std::wstring& out) override;
#endif

  // The popup window exists only while it is open.
  std::unique_ptr<CPopupWnd> m_pPopup;
  std::map<int, CCtrlButtonCustom*> m_keyMap;
  CStatic m_rapidKnob, m_feedKnob, m_spindleKnob;
  HBITMAP m_spindleBitmaps[8] = {};
  HBITMAP m_feedBitmaps[21] = {};
  HBITMAP m_rapidBitmaps[4] = {};

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The mode caption into the mode bar, the mode's lamp lit and the other six dark.
  void ShowMode(const wchar_t* english, const wchar_t* chinese, int lampControl, int sysMode);
  void SetModeLamp(int lampControl);
  void SetModeBarText(int column, const wchar_t* english, const wchar_t* chinese);
  // The state cell's run or ready text, unless an alarm is shown there.
  void ShowStateText(const wchar_t* english, const wchar_t* chinese);
  // Soft key n (0..7) pressed on the current page.
  void OnKnob(caldexkeys::Knob knob, int x, int y, const RECT& r);
};
