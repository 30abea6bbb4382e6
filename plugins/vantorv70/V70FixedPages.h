// The V70 panel's two fixed screens: the graphic-parameter page (thirteen lines with example
// values) and the switch page (a table of the operating mode, the switches and the modes). No key
// and no notice of the core changes them.
#pragma once

#include "V70Pages.h"
#include "VantorBaseStatic.h"

class CVantorV70Gra : public CVantorV70Page {
 public:
  CVantorV70Gra() : CVantorV70Page(IDD_V70_GRA) {}
  // GRA key or its soft key: input line hidden, the page's soft keys and title.
  void ShowPage();

  CVantorBaseStatic m_lines[13];

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

// The switch page's table: eleven rows, rows 0-7 a name and a state cell, rows 8-10 one cell.
class IndexStatic : public CStatic {
 public:
  struct IndexCell {
    RECT rect{};
    CString text;
  };
  void BuildItems();
  CString CellText(int row, int cell) const;

  CFont* m_pFont = nullptr;
  COLORREF m_crBackground = 0;
  COLORREF m_crText = 0;
  CArray<IndexCell, const IndexCell&> m_rows[11];

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CVantorV70Index : public CVantorV70Page {
 public:
  CVantorV70Index() : CVantorV70Page(IDD_V70_INDEX) {}

  IndexStatic m_table;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};
