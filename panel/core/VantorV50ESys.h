// CVantorV50ESys: the V50E panel (model 0, dialog 997, picture 1221). The V70B panel with a smaller
// keyboard made of operator keys only: two-letter address keys, separate X and Z keys for the
// zero returns and the handwheel, a step-size key cycling through the increments, a Step key
// (STEP, or JOG when already in STEP), OFT and PAR page keys, Rew and Esc for the program editor.
// Everything else (start-up, painting, the controller notices, the hardware panel's codes) is
// the V70B panel's.
#pragma once

#include "VantorV70BSys.h"

class CVantorV50ESys : public CVantorV70BSys {
  DECLARE_DYNAMIC(CVantorV50ESys)
 public:
  CVantorV50ESys();

  void CreateKeys() override;
  void SwitchSystem() override;
  void CreatePages() override;

  void OnMachineZeroX();
  void OnMachineZeroZ();
  void OnProgramZeroX();
  void OnProgramZeroZ();
  // The next increment after the one the core holds: x1, x10, x100, x1000, x1, ...
  void OnStepSize();
  void OnMpgX();
  void OnMpgZ();
  void OnStepKey();
  void OnOftKey();
  void OnParKey();
  // Power off that keeps the input line's text (the line is only hidden).
  void OnPowerOff();
  void OnRewKey();
  void OnEscKey();
  // A two-letter key: its letters in turn within a second (the V70B multi-tap).
  void OnLetterKey(int id);

  // Keys of this panel, owned by the V70B key table (m_keys); null when the template lacks one.
  CCustomButton* m_progZeroXKey = nullptr;
  CCustomButton* m_progZeroZKey = nullptr;
  CCustomButton* m_machZeroXKey = nullptr;
  CCustomButton* m_machZeroZKey = nullptr;
  CCustomButton* m_mpgXKey = nullptr;
  CCustomButton* m_mpgZKey = nullptr;
  CCustomButton* m_stepSizeKey = nullptr;
  CCustomButton* m_rewKey = nullptr;
  CCustomButton* m_delKey = nullptr;
  CCustomButton* m_escKey = nullptr;
  CCustomButton* m_inputKey = nullptr;
  CCustomButton* m_enterKey = nullptr;
  CCustomButton* m_oftKey = nullptr;
  CCustomButton* m_parKey = nullptr;
  CCustomButton* m_dgnKey = nullptr;
  CCustomButton* m_letterKeys[13] = {};
  CCustomButton* m_digitKeys[12] = {};
  // Position in the step-size cycle of the last step-size press (0 x1 .. 3 x1000).
  int m_nStepIndex = 0;
  // The override dials (rapid 1042, feed 1043; 1041 is not on this panel).

#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The dial labels lie on the operator field, not on the screen.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CCustomButton* AddKey(int id);
  CBrush m_fieldBrush;
  void OnMpg(int litId, int darkId);
};
