// The Caldex display blocks under the position page's coordinates: programmed and actual feed,
// commanded and actual spindle speed, and the one-line value blocks (tool, part count, cycle
// time). Each is a framed cell table (or one per item) on its owner page; the owner feeds them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KovCoordinateStatic.h"
#include "afx.h"

// The language in force is English (the core's language code is set); else Chinese.
bool CaldexEnglish();

// What every block does with its tables.
namespace caldexblock {
// A changed text only is drawn again; nothing for a cell the table lacks.
void Put(CKovCoordinateStatic& t, int row, int col, const CString& text);
// Places the table (parent coordinates), rebuilds its image and grid with the blocks' defaults.
void FrameTable(CKovCoordinateStatic& t, int x, int y, int w, int h, CFont* font, COLORREF back, COLORREF text,
                const std::vector<float>& columns, int rows);
// Paints the cells and the white outline.
void Finish(CKovCoordinateStatic& t);
}  // namespace caldexblock

// Programmed feed (row 0) and actual feed (row 1) with the feed override.
class CDispF {
 public:
  virtual ~CDispF() = default;
  void Create(CWnd* parent, UINT id);
  void Layout(int x, int y, int width, int height);
  void SetFeedRate(const float& rate);
  void SetActualFeedRate(const float& rate);
  void SetFeedOverride(const float& rate);
  // The programmed feed per revolution or per minute: its unit, and the last rate in that form.
  void SetFeedPerRevolution(bool perRevolution);
  // The monitor's form: the unit cell widened over the percent and label cells, which go.
  void DropOverride();
  CKovCoordinateStatic m_table;
  CFont* m_pTableFont = nullptr;  // the large "F"/"S" letter

 protected:
  virtual void Texts(bool english);
  std::vector<float> m_columns{0.15f, 0.3f, 0.3f, 0.15f, 0.1f};
  UINT m_valueFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  const wchar_t* m_unit = L"mm/min";
  float m_unitShare = 0.47f;  // of the width, for the unit in the monitor's form

 private:
  std::wstring ProgrammedText() const;
  float m_rate = 0.0f;
  bool m_bHasRate = false;
  bool m_bPerRev = false;
};

// Commanded (row 0) and actual (row 1) spindle speed with the spindle override.
class CDispS : public CDispF {
 public:
  CDispS();
  void SetSpindleOverride(const float& rate);
  void SetSpindleSpeed(const wchar_t* text);

 protected:
  void Texts(bool english) override;
};

// Blocks of one table per registered item, caption in column 0 and value in column 1.
class CDispHelper {
 public:
  struct Item {
    CKovCoordinateStatic* table = nullptr;
    CString caption;
    CFont* font = nullptr;
    COLORREF background = 0, text = 0, caption_colour = 0;
  };
  // An item in the blocks' look: the page font, value on the blocks' background, caption apart.
  static Item BlockItem(const wchar_t* caption);
  ~CDispHelper() { Clear(); }
  void AddItem(const Item& item, const int& id);
  void AppendRatios(const float* ratios, const int& count);
  void SetText(const int& column, const int& id, const wchar_t* text, const int& row);
  void Clear();
  void Create(CWnd* parent);
  // Stacks the items' tables in the rectangle; nothing without items.
  void Layout(int x, int y, int width, int height, bool timer);
  CString Text(int id, int row, int column);

  std::map<int, Item> m_items;
  std::vector<float> m_ratios;
};

// The one-line value blocks by name: tool, part count, and the times (caption left, value right).
class CDispT : public CDispHelper {
 public:
  void Layout(int x, int y, int width, int height) { CDispHelper::Layout(x, y, width, height, false); }
};
class CDispPtCnt : public CDispHelper {
 public:
  void Layout(int x, int y, int width, int height) { CDispHelper::Layout(x, y, width, height, false); }
};
class CDispTimer : public CDispHelper {
 public:
  void Layout(int x, int y, int width, int height) { CDispHelper::Layout(x, y, width, height, true); }
};

// The modal G codes: a 3 x 3 table under its caption, the core's groups in its cells.
class CDispGcode {
 public:
  void Create(CWnd* parent, UINT id);
  void Layout(int x, int y, int width, int height);
  // The core's modal-codes notice: each group it carries in its cell (the others keep theirs).
  void SetModalCodes(const std::wstring& text);
  CKovCoordinateStatic m_table;
  CFont* m_pTableFont = nullptr;
  bool m_bSeparator = false;  // framed
};
