// The V70 panel's parameter page: the twenty parameters of the plug-in's own par.ofs in the
// shared file format and table, read once and shown only. A cursor step onto a parameter number
// writes "序号nnn=" into the input line, so that typed digits follow the parameter-number rule.
#pragma once

#include "DialogFontScaler.h"
#include "ListStatic.h"
#include "ParFile.h"
#include "V70Pages.h"
#include "VantorBaseStatic.h"

class CVantorV70Par : public CVantorV70Page {
 public:
  CVantorV70Par() : CVantorV70Page(IDD_V70_PAR) {}

  // Its soft key: the input line shown (it carries the number prefix), the title.
  void ShowPage();
  void OnCursorUp();
  void OnCursorDown();
  void OnCursorLeft();
  void OnCursorRight();
  // "<program folder>\Vantor\VantorV70\par.ofs"; what the file does not cover stays 0.
  void LoadParameterFile();

  CVantorBaseStatic m_numberHead;
  CVantorBaseStatic m_valueHead;
  CVantorBaseStatic m_bitNames;
  CListStatic m_table;
  parfile::Buffer m_buffer;
  CDialogFontScaler m_scaler;
  CFont m_tableFont;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  void Step(void (CListStatic::*move)());
};
