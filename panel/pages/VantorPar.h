// CVantorPar: the parameter page (dialog 1004), a member of every Vantor panel; the V50E panel
// shows it. Twenty parameters read once from the plug-in's par.ofs (parfile's format and
// table), shown only: nothing typed changes them and the file is never written.
#pragma once

#include "ListStatic.h"
#include "ParFile.h"
#include "VantorBaseStatic.h"
#include "VantorPageBase.h"

enum { IDC_PAR_BITNAMES = 1048, IDC_PAR_NUMBER_HEAD = 1081, IDC_PAR_VALUE_HEAD = 1082, IDC_PAR_TABLE = 1083 };

// "<program folder><relative>" (relative such as L"\\Vantor\\VantorV70B\\par.ofs") into buffer,
// read-only. A missing, unreadable or short file, or an over-long path, leaves what it does not
// cover at 0: the parameters then show 0, nothing is reported.
void ReadPanelParFile(const wchar_t* relative, parfile::Buffer& buffer);
// The table's cells from buffer, the cursor on the first parameter number.
void FillParTable(CListStatic& table, const parfile::Buffer& buffer);
// One cursor step in the table (move: &CListStatic::MoveUp and so on), the bit names shown on
// parameter 004 only. The cell's text after the step, or false when the table has no window.
bool StepParTable(CListStatic& table, CVantorBaseStatic& bitNames, void (CListStatic::*move)(), CString& cell);

class CVantorPar : public CVantorPageBase {
  DECLARE_DYNAMIC(CVantorPar)
 public:
  CVantorPar();

  void ShowPage();
  void OnCursorUp();
  void OnCursorDown();
  void OnCursorLeft();
  void OnCursorRight();
  // Reads "<program folder>\Vantor\VantorV70B\par.ofs" into the buffer. A missing, unreadable,
  // short or over-long path leaves the parameters it does not cover at 0; nothing is reported,
  // as nothing is wrong with the program.
  void LoadParameterFile();

#ifdef LATHE_PANEL_TEST
  void DescribeForTest(std::wstring& out) override;
#endif

  CVantorBaseStatic m_numberHead;
  CVantorBaseStatic m_valueHead;
  CVantorBaseStatic m_bitNames;
  CListStatic m_table;
  parfile::Buffer m_buffer;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  void Step(void (CListStatic::*move)());
};
