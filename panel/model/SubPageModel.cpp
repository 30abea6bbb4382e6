/*
 * Turns machine reports (feed, spindle, tool, modes, alarms, coordinates) into lists of cell
 * changes for the run information, title, status and position panes, without drawing anything.
 * Each of the first three models gets its panel kind at construction, and that kind decides which
 * table, row and column a report lands in; an empty list means that the report changes nothing
 * there. Initial, Cells and Labels supply the starting contents, and the report methods address
 * the same cells by fixed numbers, so a layout and its reports have to be changed together. Little
 * is remembered between calls: the feed label, the selected mode cell and the frozen flag.
 */
#include "SubPageModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace vantor {

namespace {

// The format must take exactly one int. A number needs at most 11 characters, which leaves ample
// room in the buffer for the short prefixes and suffixes used here.
std::wstring Format(const wchar_t* format, int value) {
  wchar_t buf[48];
  swprintf(buf, 48, format, value);
  return buf;
}

// A float to int as a C cast does, but a value outside int's range gives its bound instead of
// undefined behaviour.
int Truncate(double v) {
  // NaN is tested first because every comparison with it is false: it would slip past both bounds
  // and reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // The lowest int is written as a subtraction because 2147483648 itself does not fit an int, so
  // it cannot be negated as one.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

CellColor Look(LookColor c) { return CellColor::Of(c); }

// Sets position and text only; the recolour flag and the colours stay as CellChange initialises
// them, and callers that want colours set them afterwards.
CellChange Change(int table, int row, int col, std::wstring text) {
  CellChange c;
  c.table = table;
  c.row = row;
  c.col = col;
  c.text = std::move(text);
  return c;
}

// Works on table 0, row 0, because the title and status lines are single rows whose cells differ
// only by column.
CellChange Recolour(int col, std::wstring text, LookColor fg, LookColor bg) {
  CellChange c = Change(0, 0, col, std::move(text));
  c.recolour = true;
  c.text_color = Look(fg);
  c.back_color = Look(bg);
  return c;
}

// V70TI shares the V70C layout in the run information and the title line. The status line tells
// the two apart, so it compares the kind directly instead of using this test.
bool IsV70CStyle(PanelKind k) { return k == PanelKind::V70C || k == PanelKind::V70TI; }

}  // namespace

// The largest finite float has 39 digits before the point; with a sign, the point and two decimals
// that makes 43 characters, which fit in the buffer.
std::wstring RateText(float value) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%0.2lf", static_cast<double>(value));
  return buf;
}

// The factor is a ratio, so 0.5 gives "50%"; the doubled percent sign in the format prints a
// single one. Fractions of a percent are cut off, not rounded.
std::wstring OverrideText(float factor) { return Format(L"%d%%", Truncate(static_cast<double>(factor * 100.0f))); }

std::wstring RapidOverrideText(float factor) {
  // Compared with a tolerance because a computed factor may miss 0.1 by a rounding error. So 0.1
  // reads "F0" instead of "10%", while 0.25 still reads "25%".
  if (std::fabs(factor - 0.1f) < 0.0001f) return L"F0";
  return OverrideText(factor);
}

// Decimals are dropped toward zero: 12.9 gives "F12".
std::wstring ActualFeedModalText(float value) { return Format(L"F%d", Truncate(static_cast<double>(value))); }

// The fourth conversion exists only to catch trailing characters. "1H2M3S" yields three values and
// becomes "01H02M03S"; "1H2M3Sx" yields four and is returned as it came.
std::wstring CycleTimeText(const std::wstring& text) {
  long h = 0, m = 0, s = 0;
  wchar_t rest = 0;
  // "<h>H<mm>M<ss>S" with two-digit hours like the placeholder; other texts pass unchanged.
  if (swscanf(text.c_str(), L"%ldH%ldM%ldS%lc", &h, &m, &s, &rest) != 3 || h < 0 || m < 0 || s < 0) return text;
  wchar_t buf[48];
  swprintf(buf, 48, L"%02ldH%02ldM%02ldS", h, m, s);
  return buf;
}

// Strips one leading S and then one minus sign: "S-1200" gives "1200", and a bare "S" or an empty
// text gives "0".
std::wstring SpindleSpeedValue(const std::wstring& text) {
  size_t at = !text.empty() && (text[0] == L'S' || text[0] == L's') ? 1 : 0;
  // The direction has a cell of its own.
  if (at < text.size() && text[at] == L'-') ++at;
  const std::wstring v = text.substr(at);
  return v.empty() ? L"0" : v;
}

// Splits the text at spaces and sorts the words by letter and G number. Words it does not
// recognise are ignored, a later word of the same group replaces an earlier one, and groups that
// do not occur keep their initial value.
ModalWords ParseModalWords(const std::wstring& text) {
  ModalWords w;
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    while (at < text.size() && text[at] == L' ') ++at;
    size_t end = text.find(L' ', at);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring word = text.substr(at, end - at);
    at = end;
    // A lone letter carries no number. This also drops the empty word left by trailing spaces; the
    // position has already moved on, so the loop still ends.
    if (word.size() < 2) continue;
    const wchar_t letter = word[0];
    if (letter == L'F') {
      w.feed = word;
    } else if (letter == L'M') {
      w.mcode = word;
    } else if (letter == L'G') {
      // Base 10 is given explicitly so that a leading zero, as in "G01", is not read as an octal
      // prefix.
      const int g = static_cast<int>(std::wcstol(word.c_str() + 1, nullptr, 10));
      std::wstring* slot = nullptr;
      // The first G word counts as the motion code whatever its number, so the text has to name
      // motion before the other groups: in "G01 G97" the second word goes to speed, but "G97"
      // alone would land in motion.
      if (first)
        slot = &w.motion;
      else if (g == 96 || g == 97)
        slot = &w.speed;
      else if (g == 90 || g == 91)
        slot = &w.distance;
      else if (g == 68 || g == 69)
        slot = &w.rotation;
      else if (g == 98 || g == 99)
        slot = &w.feedMode;
      else if (g == 20 || g == 21)
        slot = &w.units;
      if (slot) *slot = word;
      first = false;
    }
  }
  return w;
}

// ---- run information ------------------------------------------------------------------------

RuninfoModel::RuninfoModel(PanelKind kind) : kind_(kind) {}

// Zero rows and columns mean that the panel kind does not have the table. V50E has only its own 8
// by 2 table; the other kinds never have that one, and the feed box exists only in the V70C style.
void RuninfoModel::TableSize(Table t, int& rows, int& cols) const {
  rows = cols = 0;
  const bool c = IsV70CStyle(kind_);
  if (kind_ == PanelKind::V50E) {
    if (t == kV50) rows = 8, cols = 2;
    return;
  }
  switch (t) {
    case kModal: rows = c ? 4 : 3, cols = 3; break;
    case kValue: rows = 7, cols = 2; break;
    case kFeedBox: if (c) rows = 2, cols = 2; break;
    case kV50: break;
  }
}

// A headed table gives row 0 to its title, which moves the modal words down by one row compared
// with V70B.
bool RuninfoModel::Headed(Table t) const { return IsV70CStyle(kind_) && (t == kModal || t == kValue); }

Align RuninfoModel::CellAlign(Table t, int row, int col) const {
  if (t == kV50) return Align::Right;
  if (Headed(t) && row == 0) return Align::Left;
  (void)col;
  return Align::Center;
}

// Builds the opening contents with colours for every cell it lists. Later reports replace text
// only, so the colours given here stay in force for them.
std::vector<CellChange> RuninfoModel::Initial() const {
  std::vector<CellChange> out;
  auto put = [&](Table t, int row, int col, const wchar_t* text, CellColor fg, CellColor bg) {
    CellChange c = Change(t, row, col, text);
    c.recolour = true;
    c.text_color = fg;
    c.back_color = bg;
    out.push_back(c);
  };
  const CellColor screen = Look(LookColor::Screen), text = Look(LookColor::Text);
  static const wchar_t* const kModalTexts[3][3] = {
      {L"G00", L"G97", L"G90"}, {L"G69", L"G98", L"G21"}, {L"M00", L"F00", L"S00"}};
  if (kind_ == PanelKind::V50E) {
    static const wchar_t* const kLabels[8] = {L"进给倍率", L"快速倍率", L"主轴状态", L"编程转速",
                                              L"冷却状态", L"刀具偏置", L"工件数量", L"加工时间"};
    for (int r = 0; r < 8; ++r) {
      put(kV50, r, 0, kLabels[r], text, screen);
      // Rows 2 and 4, the spindle and coolant states, get a different background from the other
      // value cells.
      const CellColor valueBack = CellColor::Fixed(r == 2 || r == 4 ? 0x32C8C8u : 0xC59C43u);
      // Only speed, part count and machining time start with a value; the other value cells stay
      // blank until their first report.
      put(kV50, r, 1, r == 6 || r == 3 ? L"0" : r == 7 ? L"00H00M00S" : L"", text, valueBack);
    }
    return out;
  }
  if (!IsV70CStyle(kind_)) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) put(kModal, r, c, kModalTexts[r][c], text, screen);
    // This order fixes the row numbers used by the report methods below: for example row 2 is the
    // feed override and row 6 the cutting time.
    static const wchar_t* const kRows[7][2] = {{L"手动速率:", L"0"},    {L"实际速率:", L"0.00"}, {L"进给倍率:", L"F0"},
                                               {L"快速倍率:", L"100%"}, {L"主轴倍率:", L"100%"}, {L"加工件数:", L"0"},
                                               {L"切削时间:", L"00H00M00S"}};
    for (int r = 0; r < 7; ++r) {
      put(kValue, r, 0, kRows[r][0], Look(LookColor::Label), screen);
      put(kValue, r, 1, kRows[r][1], text, screen);
    }
    return out;
  }
  const CellColor headText = Look(LookColor::HeaderText), headBack = Look(LookColor::Highlight);
  put(kModal, 0, 0, L"模态信息", headText, headBack);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) put(kModal, r + 1, c, kModalTexts[r][c], text, screen);
  put(kFeedBox, 0, 0, L"F0.00", text, screen);
  put(kFeedBox, 0, 1, L"mm/min", text, screen);
  put(kFeedBox, 1, 0, L"0.0", text, screen);
  put(kFeedBox, 1, 1, L"mm/rev", text, screen);
  put(kValue, 0, 0, L"综合信息", headText, headBack);
  // There is no actual-rate row here, because the feed box shows that rate. The heading takes up
  // the row gained, so from the feed override down the final row numbers equal those of V70B.
  static const wchar_t* const kRows[6][2] = {{L"手动速率:", L"100%"}, {L"进给倍率:", L"F0"},  {L"快速倍率:", L"100%"},
                                             {L"主轴倍率:", L"100%"}, {L"加工件数:", L"0"}, {L"切削时间:", L"00H00M00S"}};
  for (int r = 0; r < 6; ++r) {
    put(kValue, r + 1, 0, kRows[r][0], Look(LookColor::Highlight), screen);
    put(kValue, r + 1, 1, kRows[r][1], Look(LookColor::Label), screen);
  }
  return out;
}

std::vector<CellChange> RuninfoModel::One(Table t, int row, int col, std::wstring text) const {
  return {Change(t, row, col, std::move(text))};
}

// Rows of the value table: the V70C-style table has its heading above them.
#define VALUE_ROW(r) (IsV70CStyle(kind_) ? (r) + 1 : (r))

std::vector<CellChange> RuninfoModel::FeedRate(float value) const {
  const std::wstring t = RateText(value);
  // The V50E's fourth row is the programmed spindle speed.
  if (kind_ == PanelKind::V50E) return {};
  // The rate appears twice in this style, in the value table and in the lower line of the feed
  // box, and both cells must change together.
  if (IsV70CStyle(kind_)) return {Change(kValue, 1, 1, t), Change(kFeedBox, 1, 0, t)};
  return One(kValue, 0, 1, t);
}

// V70B shows the rate with two decimals in its value table; the V70C style shows a whole number
// with an F in the upper line of the feed box.
std::vector<CellChange> RuninfoModel::ActualFeedRate(float value) const {
  if (kind_ == PanelKind::V50E) return {};
  if (IsV70CStyle(kind_)) return {Change(kFeedBox, 0, 0, ActualFeedModalText(value))};
  return {Change(kValue, 1, 1, RateText(value))};
}

std::vector<CellChange> RuninfoModel::ModalCodes(const std::wstring& text) const {
  if (kind_ == PanelKind::V50E) return {};
  const ModalWords w = ParseModalWords(text);
  const int top = IsV70CStyle(kind_) ? 1 : 0;  // below the V70C-style table's heading
  std::vector<CellChange> out;
  // The entries hold references into w, so w has to outlive the array. Rows are counted without
  // the heading, and the positions match the placeholder words in Initial.
  const struct {
    const std::wstring& word;
    int row, col;
  } cells[] = {{w.motion, 0, 0},   {w.speed, 0, 1}, {w.distance, 0, 2}, {w.rotation, 1, 0},
               {w.feedMode, 1, 1}, {w.units, 1, 2}, {w.feed, 2, 1}};
  // A group missing from the text leaves its cell as it was instead of blanking it.
  for (const auto& c : cells)
    if (!c.word.empty()) out.push_back(Change(kModal, top + c.row, c.col, c.word));
  // A run that has run no M code yet leaves the last one shown: "M00" would be a program stop.
  if (!w.mcode.empty()) out.push_back(Change(kModal, top + 2, 0, w.mcode));
  return out;
}

// Row 4 serves both table styles: V70B has one more value row, the V70C style a heading, so no
// shift is needed. The same holds for the overrides, part count and cycle time below.
std::vector<CellChange> RuninfoModel::SpindleOverride(float factor) const {
  if (kind_ == PanelKind::V50E) return {};
  return One(kValue, 4, 1, OverrideText(factor));
}

std::vector<CellChange> RuninfoModel::FeedOverride(float factor) const {
  if (kind_ == PanelKind::V50E) return One(kV50, 0, 1, OverrideText(factor));
  return One(kValue, 2, 1, OverrideText(factor));
}

std::vector<CellChange> RuninfoModel::RapidOverride(float factor) const {
  if (kind_ == PanelKind::V50E) return One(kV50, 1, 1, RapidOverrideText(factor));
  return One(kValue, 3, 1, RapidOverrideText(factor));
}

std::vector<CellChange> RuninfoModel::PartCount(const std::wstring& text) const {
  if (kind_ == PanelKind::V50E) return One(kV50, 6, 1, text);
  return One(kValue, 5, 1, text);
}

std::vector<CellChange> RuninfoModel::CycleTime(const std::wstring& text) const {
  if (kind_ == PanelKind::V50E) return One(kV50, 7, 1, CycleTimeText(text));
  return One(kValue, 6, 1, CycleTimeText(text));
}

// The label names what the rate beside it means, so it also picks the feed box unit: only the
// exact programmed-rate text gives mm/rev, any other text mm/min. V50E returns before the label is
// stored.
std::vector<CellChange> RuninfoModel::FeedLabel(const std::wstring& text) {
  if (kind_ == PanelKind::V50E) return {};
  feedLabel_ = text;
  std::vector<CellChange> out = One(kValue, VALUE_ROW(0), 0, text);
  // The feed box's rate is the programmed feed per revolution, or a jog or step rate per minute.
  if (IsV70CStyle(kind_)) out.push_back(Change(kFeedBox, 1, 1, text == L"编程速率:" ? L"mm/rev" : L"mm/min"));
  return out;
}

// Writes the same cell as the M word in ModalCodes, but takes the text as it is, so an empty text
// blanks the cell.
std::vector<CellChange> RuninfoModel::MCode(const std::wstring& text) const {
  if (kind_ == PanelKind::V50E) return {};
  return One(kModal, IsV70CStyle(kind_) ? 3 : 2, 0, text);
}

// V50E has a row label for the speed and shows the bare number, so "S800" reads "800"; the other
// kinds keep the full text in the last modal cell.
std::vector<CellChange> RuninfoModel::SpindleSpeed(const std::wstring& text) const {
  if (kind_ == PanelKind::V50E) return One(kV50, 3, 1, SpindleSpeedValue(text));
  return One(kModal, IsV70CStyle(kind_) ? 3 : 2, 2, text);
}

std::vector<CellChange> RuninfoModel::ToolNumber(const std::wstring& text) const {
  if (kind_ != PanelKind::V50E) return {};
  return One(kV50, 5, 1, text);
}

std::vector<CellChange> RuninfoModel::SpindleState(int state) const {
  static const wchar_t* const kTexts[] = {L"停止", L"正转", L"反转"};
  // The range check also guards the text array below, which has exactly three entries.
  if (kind_ != PanelKind::V50E || state < 0 || state > 2) return {};
  return One(kV50, 2, 1, kTexts[state]);
}

std::vector<CellChange> RuninfoModel::CoolantState(int mcode) const {
  // Only M8 (on) and M9 (off) are shown; any other code leaves the cell unchanged.
  if (kind_ != PanelKind::V50E || (mcode != 8 && mcode != 9)) return {};
  return One(kV50, 4, 1, mcode == 8 ? L"开启" : L"关闭");
}

#undef VALUE_ROW

// ---- title line -----------------------------------------------------------------------------

TitleModel::TitleModel(PanelKind kind) : kind_(kind) {}

CellColor TitleModel::StripBack() const {
  return Look(kind_ == PanelKind::V50E ? LookColor::HeaderText : LookColor::TitleBack);
}
CellColor TitleModel::StripText() const {
  return Look(kind_ == PanelKind::V50E ? LookColor::Black : LookColor::TitleText);
}

// The order of the cells is the column number that the report methods use, and the fractions of
// each kind add up to 1. Inserting a cell shifts the columns of all reports behind it.
std::vector<StripCell> TitleModel::Cells() const {
  auto cell = [](double f, const wchar_t* text, LookColor fg, LookColor bg, Align a = Align::Left,
                 LookFont font = LookFont::Table) {
    StripCell c;
    c.fraction = f;
    c.text = text;
    c.text_color = Look(fg);
    c.back_color = Look(bg);
    c.align = a;
    c.font = font;
    return c;
  };
  using C = LookColor;
  if (kind_ == PanelKind::V50E)
    return {cell(0.2, L"Vantor", C::HeaderText, C::Highlight), cell(0.1, L"手动", C::Highlight, C::HeaderText),
            cell(0.1, L"", C::Highlight, C::HeaderText),       cell(0.1, L"%01", C::AlarmText, C::Black),
            cell(0.2, L"", C::Highlight, C::HeaderText), cell(0.3, L"", C::HeaderText, C::HeaderText)};
  if (IsV70CStyle(kind_))
    return {cell(0.18, L"手动", C::TitleText, C::TitleBack, Align::Center),
            cell(0.52, L"", C::TitleText, C::TitleBack, Align::Bottom, LookFont::Verdana),
            cell(0.15, L"S0000", C::TitleText, C::TitleBack, Align::Right, LookFont::Arial15),
            cell(0.15, L"T0000", C::TitleText, C::TitleBack, Align::Right, LookFont::Arial15)};
  return {cell(0.6, L"现在位置(绝对坐标)", C::TitleText, C::TitleBack), cell(0.2, L"O0001", C::TitleText, C::TitleBack),
          cell(0.2, L"N00000", C::TitleText, C::TitleBack)};
}

// The percent sign is joined on outside the format, so 1 gives "%01" on V50E and "O0001"
// elsewhere. In the V70C style this is the cell SpindleText writes too, so the later report is the
// one shown.
std::vector<CellChange> TitleModel::ProgramNumber(int number) const {
  if (kind_ == PanelKind::V50E) return {Change(0, 0, 3, L"%" + Format(L"%02d", number))};
  return {Change(0, 0, IsV70CStyle(kind_) ? 2 : 1, Format(L"O%04d", number))};
}

std::vector<CellChange> TitleModel::BlockNumber(int number) const {
  if (kind_ == PanelKind::V50E) return {};
  // A line without an N word has no block number (-1): the cell reads N00000, never "N-0001".
  if (number < 0) number = 0;
  // Pads to five digits, so 10 gives "N00010". The V70C style shares this cell with ToolText.
  return {Change(0, 0, IsV70CStyle(kind_) ? 3 : 2, Format(L"N%05d", number))};
}

std::vector<CellChange> TitleModel::SpindleText(const std::wstring& text) const {
  if (!IsV70CStyle(kind_)) return {};
  return {Change(0, 0, 2, text)};
}

std::vector<CellChange> TitleModel::ToolText(const std::wstring& text) const {
  if (!IsV70CStyle(kind_)) return {};
  return {Change(0, 0, 3, text)};
}

std::vector<CellChange> TitleModel::PageTitle(const std::wstring& text) const {
  if (kind_ != PanelKind::V70B) return {};
  return {Change(0, 0, 0, text)};
}

// Names the column PageTitle writes, or -1 when the kind has no page title, so callers must test
// it before using it as an index.
int TitleModel::PageTitleCell() const { return kind_ == PanelKind::V70B ? 0 : -1; }

// V50E: the free cell after the mode; V70B marks the page title's own text.
std::vector<CellChange> TitleModel::PageMark(const std::wstring& mark) const {
  if (kind_ != PanelKind::V50E) return {};
  return {Change(0, 0, 2, mark)};
}

std::vector<CellChange> TitleModel::AlarmState(unsigned number, bool raised) const {
  // Only alarm number 0 drives this cell; other numbers change nothing here.
  if (kind_ != PanelKind::V50E || number != 0) return {};
  if (raised) return {Recolour(5, L"急停报警", LookColor::AlarmText, LookColor::AlarmBack)};
  // Text and background get the same colour, as in the opening state of this cell, so the cleared
  // field blends into the strip.
  return {Recolour(5, L"", LookColor::HeaderText, LookColor::HeaderText)};
}

// V70B: the page title's cell; V70C style: the free middle cell; V50E: the emergency-stop cell.
int TitleModel::AlarmCell() const {
  if (kind_ == PanelKind::V50E) return 5;
  return IsV70CStyle(kind_) ? 1 : 0;
}

// An alarm covers whatever the cell showed, and that text is not remembered here: the caller
// passes it back as restore together with an empty line. The original colours are read from Cells,
// where the alarm column exists for every kind.
std::vector<CellChange> TitleModel::AlarmLine(const std::wstring& line, const std::wstring& restore) const {
  const std::vector<StripCell> cells = Cells();
  const int col = AlarmCell();
  if (!line.empty()) return {Recolour(col, line, LookColor::AlarmText, LookColor::AlarmBack)};
  CellChange c = Change(0, 0, col, restore);
  c.recolour = true;
  c.text_color = cells[static_cast<size_t>(col)].text_color;
  c.back_color = cells[static_cast<size_t>(col)].back_color;
  return {c};
}

std::vector<CellChange> TitleModel::Mode(int mode) const {
  if (kind_ == PanelKind::V50E) {
    switch (mode) {
      // V50E names only three modes; any other number leaves the last name standing.
      case 0: return {Change(0, 0, 1, L"编辑")};
      case 2: return {Change(0, 0, 1, L"自动")};
      case 6: return {Change(0, 0, 1, L"手动")};
      default: return {};
    }
  }
  if (!IsV70CStyle(kind_)) return {};
  static const wchar_t* const kModes[8] = {L"编辑", L"录入", L"自动", nullptr, L"单步", L"机械零点", L"手动", L"手轮"};
  // Number 3 has no name and is a null entry, which must be rejected before a string is built from
  // it; the range test has to come first so the array is not read outside its bounds.
  if (mode < 0 || mode > 7 || !kModes[mode]) return {};
  // The second change clears the middle cell when automatic mode is left. AlarmLine uses that same
  // cell in this style.
  return {Change(0, 0, 0, kModes[mode]), Change(0, 0, 1, mode == 2 ? L"连续" : L"")};
}

std::vector<CellChange> TitleModel::RunState(int state) const {
  if (kind_ != PanelKind::V50E || (state != 0 && state != 1)) return {};
  return {Change(0, 0, 4, state ? L"正在运行" : L"运行完毕")};
}

// ---- status line ----------------------------------------------------------------------------

StatusModel::StatusModel(PanelKind kind) : kind_(kind) {}

CellColor StatusModel::StripBack() const {
  return Look(kind_ == PanelKind::V50E ? LookColor::HeaderText : LookColor::StatusBack);
}
CellColor StatusModel::StripText() const {
  return Look(kind_ == PanelKind::V50E ? LookColor::HeaderText : LookColor::StatusText);
}

std::vector<StripCell> StatusModel::Cells() const {
  std::vector<StripCell> out;
  auto add = [&](double f, const wchar_t* text, LookColor fg, LookColor bg, Align a) {
    StripCell c;
    c.fraction = f;
    c.text = text;
    c.text_color = Look(fg);
    c.back_color = Look(bg);
    c.align = a;
    out.push_back(c);
  };
  if (kind_ == PanelKind::V50E) {
    static const wchar_t* const kModes[6] = {L"编辑", L"手动", L"自动", L"参数", L"刀偏", L"诊断"};
    // The highlight follows current_, so cells built again after SelectModeCell show the selection
    // made there.
    for (int i = 0; i < 6; ++i) {
      if (i == current_)
        add(0.176, kModes[i], LookColor::Highlight, LookColor::ModeBack, Align::Center);
      else
        add(0.176, kModes[i], LookColor::HeaderText, LookColor::Highlight, Align::Center);
    }
    return out;
  }
  if (kind_ == PanelKind::V70TI) {
    // One blank cell fills the whole line, so there is no tool or spindle cell; ToolText and
    // SpindleText leave this kind out for that reason.
    add(1.0, L"", LookColor::StatusText, LookColor::StatusBack, Align::Left);
    return out;
  }
  // The placeholders take the form of the reports that later fill the cells.
  add(0.7, L"机械回零", LookColor::StatusText, LookColor::StatusBack, Align::Left);
  add(0.15, L"T00", LookColor::StatusText, LookColor::StatusBack, Align::Left);
  add(0.15, L"S0", LookColor::StatusText, LookColor::StatusBack, Align::Left);
  return out;
}

bool StatusModel::TakesCellText() const { return kind_ != PanelKind::V50E; }

std::vector<CellChange> StatusModel::ToolText(const std::wstring& text) const {
  if (kind_ != PanelKind::V70B && kind_ != PanelKind::V70C) return {};
  return {Change(0, 0, 1, text)};
}

std::vector<CellChange> StatusModel::SpindleText(const std::wstring& text) const {
  if (kind_ != PanelKind::V70B && kind_ != PanelKind::V70C) return {};
  return {Change(0, 0, 2, text)};
}

// Returns false only for a cell number outside 0 to 5 on V50E. Other kinds, and a cell that is
// already selected, succeed with an empty change list.
bool StatusModel::SelectModeCell(int n, std::vector<CellChange>& changes) {
  changes.clear();
  if (kind_ != PanelKind::V50E) return true;
  if (n < 0 || n > 5) return false;
  if (n == current_) return true;
  // Must keep the order of the names in Cells. These are cell positions, not the numbers
  // TitleModel::Mode takes: cell 1 here carries the name that is mode 6 there.
  static const wchar_t* const kModes[6] = {L"编辑", L"手动", L"自动", L"参数", L"刀偏", L"诊断"};
  // The colours the line was set up with: normal cells and the current one.
  changes.push_back(Recolour(current_, kModes[current_], LookColor::HeaderText, LookColor::Highlight));
  // The old cell has to be reset before current_ moves on, since its column and name are looked up
  // through current_.
  changes.push_back(Recolour(n, kModes[n], LookColor::Highlight, LookColor::ModeBack));
  current_ = n;
  return true;
}

// ---- small position pane --------------------------------------------------------------------

bool SubPosModel::TableRects(int layout, int width, int height, int top, PaneRect& absolute, PaneRect& relative) {
  // Sizes come from windows: clamped to what a screen can be, so the sums below cannot overflow.
  const int kMaxExtent = 1 << 20;
  width = std::clamp(width, 0, kMaxExtent);
  height = std::clamp(height, 0, kMaxExtent);
  // The height must be clamped first: it is the upper bound here, and std::clamp requires a bound
  // that is not below 0.
  top = std::clamp(top, 0, height);
  if (layout == 0) {
    // Stacked layout: with height 401 and top 1 each table is 200 high, and the relative one
    // starts at 201.
    const int h = static_cast<int>((height - top) * 0.5);
    absolute = PaneRect{5, top, width - 5, h};
    relative = PaneRect{5, top + h, width - 5, h};
    return true;
  }
  if (layout == 1) {
    // Side by side: with width 800 each table is 395 wide, starting at 5 and at 405.
    const int w = static_cast<int>(width * 0.5);
    absolute = PaneRect{5, top, w - 5, height - top};
    relative = PaneRect{w + 5, top, w - 5, height - top};
    return true;
  }
  // For an unknown layout both rectangles keep the caller's values.
  return false;
}

// Fills the heading, the three axis names and blanks for the three values, so old coordinates do
// not stand beside new names. Without mill the middle axis has no name, and the relative table
// uses U and W.
std::vector<CellChange> SubPosModel::Labels(bool relative, bool mill) {
  const int t = relative ? 1 : 0;
  std::vector<CellChange> out;
  out.push_back(Change(t, 0, 0, relative ? L"[相对坐标]" : L"[绝对坐标]"));
  static const wchar_t* const kAbs[2][3] = {{L"X", L"", L"Z"}, {L"X", L"Y", L"Z"}};
  static const wchar_t* const kRel[2][3] = {{L"U", L"", L"W"}, {L"X", L"Y", L"Z"}};
  for (int r = 0; r < 3; ++r) out.push_back(Change(t, r + 1, 0, (relative ? kRel : kAbs)[mill ? 1 : 0][r]));
  for (int r = 0; r < 3; ++r) out.push_back(Change(t, r + 1, 1, L""));
  return out;
}

std::vector<CellChange> SubPosModel::Coord(bool relative, int axis, const std::wstring& text) const {
  // A report that arrives while frozen is dropped, not kept for later, so the cell changes only
  // with the next report after that. Axes 0 to 2 go to rows 1 to 3, below the heading.
  if (frozen || axis < 0 || axis > 2) return {};
  return {Change(relative ? 1 : 0, axis + 1, 1, text)};
}

}  // namespace vantor
