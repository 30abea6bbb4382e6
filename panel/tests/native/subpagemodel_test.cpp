/*
 * Checks the cell texts, colours and table positions that the page models compute for each panel
 * kind, with no window involved. A model is built for one PanelKind, and each report it is given
 * comes back as a list of cell changes for a caller to draw; an empty list means that panel has no
 * cell for the report. The tests flatten those lists into strings with Cells and compare them side
 * by side for the panel variants. Some models also keep state between calls, such as the last feed
 * label, the current mode cell or the frozen flag, so the order of calls within a test matters.
 */
#include "SubPageModel.h"

#include <gtest/gtest.h>

#include <climits>

#include <map>
#include <string>

using namespace vantor;

namespace {

// "table row,col=text" of each change, space separated.
std::wstring Cells(const std::vector<CellChange>& changes) {
  // Each change ends in ';', so no change gives an empty string, and two changes read like "1
  // 1,1=1.50;2 1,0=1.50;". The order of the changes counts in a comparison. Colours are left out,
  // so tests that care about them look at the CellChange itself.
  std::wstring s;
  for (const CellChange& c : changes)
    s += std::to_wstring(c.table) + L" " + std::to_wstring(c.row) + L"," + std::to_wstring(c.col) + L"=" + c.text + L";";
  return s;
}

}  // namespace

// The enum names are used as indexes into the colour table, so a name added or moved out of step
// would shift the ones after it onto wrong colours.
TEST(SubPageModel, LookNamesFollowTheTableOrder) {
  // The defaults of the colour table in its order; each name must land on its own entry.
  const uint32_t kDefaults[kLookColorCount] = {0x414141, 0xD69935, 0xFAFAFA, 0xFAFAFA, 0x00FAFA, 0xD69935,
                                               0xD69935, 0xD69935, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0x0000C8,
                                               0xC80000, 0x000000, 0x00C8C8, 0xAAD907, 0xD69935};
  struct Case {
    LookColor name;
    uint32_t colour;
  } cases[] = {{LookColor::Screen, 0x414141},    {LookColor::TitleBack, 0xD69935}, {LookColor::Accent, 0x00FAFA},
               {LookColor::AlarmBack, 0x0000C8}, {LookColor::Highlight, 0xC80000}, {LookColor::Black, 0x000000},
               {LookColor::AlarmText, 0x00C8C8}, {LookColor::ModeBack, 0xAAD907}, {LookColor::Separator, 0xD69935}};
  for (const Case& c : cases) EXPECT_EQ(kDefaults[IndexOf(c.name)], c.colour) << static_cast<int>(c.name);
  // Colour alone can't place Separator: 0xD69935 stands at indexes 1, 5, 6, 7 and 16. Pinning it
  // to the last index, 17 - 1 = 16, also ties the length of the enum to kLookColorCount.
  EXPECT_EQ(IndexOf(LookColor::Separator), kLookColorCount - 1);
  // The fonts have no table of values here to be matched against, so their positions are pinned as
  // numbers.
  EXPECT_EQ(IndexOf(LookFont::Title), 0);
  EXPECT_EQ(IndexOf(LookFont::Verdana), 6);
  EXPECT_EQ(IndexOf(LookFont::ArialSmall), 8);
  EXPECT_EQ(IndexOf(LookFont::GothicLarge), 9);
}

TEST(SubPageModel, Formats) {
  struct Case {
    std::wstring got, want;
  } cases[] = {
      {RateText(1.5f), L"1.50"},          {RateText(123.9f), L"123.90"},      {RateText(0.0f), L"0.00"},
      {OverrideText(1.0f), L"100%"},      {OverrideText(1.5f), L"150%"},      {OverrideText(0.0f), L"0%"},
      {OverrideText(0.25f), L"25%"},      {OverrideText(-0.019f), L"-1%"},    {RapidOverrideText(0.1f), L"F0"},
      {RapidOverrideText(0.25f), L"25%"}, {RapidOverrideText(0.1002f), L"10%"}, {ActualFeedModalText(123.9f), L"F123"},
      {ActualFeedModalText(-2.7f), L"F-2"}, {ActualFeedModalText(1e30f), L"F2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(SubPageModel, RuninfoSlotsPerVariant) {
  // These models are shared by all rows below. A braced list is evaluated left to right, so the
  // calls run in table order, and all of them have run before the first comparison.
  RuninfoModel b(PanelKind::V70B), c(PanelKind::V70C), i(PanelKind::V70TI), v(PanelKind::V50E);
  struct Case {
    const char* what;
    std::vector<CellChange> v70b, v70c, v50;
    // Expected text per panel, empty where the panel has no such cell. For the modal codes, G18,
    // G40 and G54 are dropped and the rest go to fixed cells by group, not by their order in the
    // report; V70C has the same layout one row lower, so G96 goes to 0,1 on V70B and 1,1 on V70C.
    // V50E shows the speed without its S and sign, S-800 as 800, since the direction has a cell of
    // its own.
    std::wstring want70b, want70c, want50;
  } cases[] = {
      {"feed", b.FeedRate(1.5f), c.FeedRate(1.5f), v.FeedRate(1.5f), L"1 0,1=1.50;", L"1 1,1=1.50;2 1,0=1.50;",
       L""},
      // The modal row's F is the programmed feed in force: the actual rate has its own cells.
      {"actual", b.ActualFeedRate(123.9f), c.ActualFeedRate(123.9f), v.ActualFeedRate(123.9f), L"1 1,1=123.90;",
       L"2 0,0=F123;", L""},
      {"modal codes", b.ModalCodes(L"G01 G18 G21 G40 G54 G96 G99 F0.15 M03"),
       c.ModalCodes(L"G01 G18 G21 G40 G54 G96 G99 F0.15 M03"), v.ModalCodes(L"G01 G18 G21 G40 G54 G96 G99 F0.15 M03"),
       L"0 0,0=G01;0 0,1=G96;0 1,1=G99;0 1,2=G21;0 2,1=F0.15;0 2,0=M03;",
       L"0 1,0=G01;0 1,1=G96;0 2,1=G99;0 2,2=G21;0 3,1=F0.15;0 3,0=M03;", L""},
      // A run that has run no M code yet keeps the M code shown (not M00, a program stop); a
      // turning cycle's G90 is the motion, a mill's G90 its distance mode.
      {"modal no M", b.ModalCodes(L"G90 G18 G20 G40 G54 G97 G98 F300"), c.ModalCodes(L"G00 G17 G91 G21 F0"),
       v.ModalCodes(L"G00 F0"), L"0 0,0=G90;0 0,1=G97;0 1,1=G98;0 1,2=G20;0 2,1=F300;",
       L"0 1,0=G00;0 1,2=G91;0 2,2=G21;0 3,1=F0;", L""},
      {"spindle ov", b.SpindleOverride(0.5f), c.SpindleOverride(0.5f), v.SpindleOverride(0.5f), L"1 4,1=50%;",
       L"1 4,1=50%;", L""},
      {"feed ov", b.FeedOverride(1.2f), c.FeedOverride(1.2f), v.FeedOverride(1.2f), L"1 2,1=120%;", L"1 2,1=120%;",
       L"3 0,1=120%;"},
      {"rapid ov", b.RapidOverride(0.1f), c.RapidOverride(0.1f), v.RapidOverride(0.1f), L"1 3,1=F0;", L"1 3,1=F0;",
       L"3 1,1=F0;"},
      {"parts", b.PartCount(L"7"), c.PartCount(L"7"), v.PartCount(L"7"), L"1 5,1=7;", L"1 5,1=7;", L"3 6,1=7;"},
      {"time", b.CycleTime(L"t"), c.CycleTime(L"t"), v.CycleTime(L"t"), L"1 6,1=t;", L"1 6,1=t;", L"3 7,1=t;"},
      {"core time", b.CycleTime(L"0H01M05S"), c.CycleTime(L"12H00M09S"), v.CycleTime(L"0H00M00S"),
       L"1 6,1=00H01M05S;", L"1 6,1=12H00M09S;", L"3 7,1=00H00M00S;"},
      {"m code", b.MCode(L"M08"), c.MCode(L"M08"), v.MCode(L"M08"), L"0 2,0=M08;", L"0 3,0=M08;", L""},
      {"speed", b.SpindleSpeed(L"S1200"), c.SpindleSpeed(L"S1200"), v.SpindleSpeed(L"S1200"), L"0 2,2=S1200;",
       L"0 3,2=S1200;", L"3 3,1=1200;"},
      {"speed ccw", b.SpindleSpeed(L"S-800"), c.SpindleSpeed(L"S-800"), v.SpindleSpeed(L"S-800"), L"0 2,2=S-800;",
       L"0 3,2=S-800;", L"3 3,1=800;"},
      {"tool", b.ToolNumber(L"T05"), c.ToolNumber(L"T05"), v.ToolNumber(L"T05"), L"", L"", L"3 5,1=T05;"},
      {"spindle state 2", b.SpindleState(2), c.SpindleState(2), v.SpindleState(2), L"", L"", L"3 2,1=反转;"},
      {"spindle state 3", b.SpindleState(3), c.SpindleState(3), v.SpindleState(3), L"", L"", L""},
      {"coolant 8", b.CoolantState(8), c.CoolantState(8), v.CoolantState(8), L"", L"", L"3 4,1=开启;"},
      {"coolant 9", b.CoolantState(9), c.CoolantState(9), v.CoolantState(9), L"", L"", L"3 4,1=关闭;"},
      {"coolant 3", b.CoolantState(3), c.CoolantState(3), v.CoolantState(3), L"", L"", L""},
      {"label", b.FeedLabel(L"单步速率:"), c.FeedLabel(L"单步速率:"), v.FeedLabel(L"x"), L"1 0,0=单步速率:;",
       L"1 1,0=单步速率:;2 1,1=mm/min;", L""},
      {"jog label", b.FeedLabel(L"手动速率:"), c.FeedLabel(L"手动速率:"), v.FeedLabel(L"手动速率:"),
       L"1 0,0=手动速率:;", L"1 1,0=手动速率:;2 1,1=mm/min;", L""},
      {"program label", b.FeedLabel(L"编程速率:"), c.FeedLabel(L"编程速率:"), v.FeedLabel(L"编程速率:"),
       L"1 0,0=编程速率:;", L"1 1,0=编程速率:;2 1,1=mm/rev;", L""},
  };
  // Only stored results are compared here, so a failure in one row can't disturb the next; the
  // row's name is the only clue to which report failed.
  for (const Case& k : cases) {
    EXPECT_EQ(Cells(k.v70b), k.want70b) << k.what;
    EXPECT_EQ(Cells(k.v70c), k.want70c) << k.what;
    EXPECT_EQ(Cells(k.v50), k.want50) << k.what;
  }
  // The "program label" row made the last FeedLabel call on b, so its text must have replaced the
  // step and jog labels set before it. On V70C the same label also picks the unit: mm/rev for this
  // one, mm/min for the other two.
  EXPECT_EQ(b.feedLabel(), L"编程速率:");
  // The V70I panel's page is the V70C one.
  EXPECT_EQ(Cells(i.FeedRate(2.0f)), Cells(c.FeedRate(2.0f)));
}

// A change aimed at a cell that the initial tables never made would have nowhere to go, so both
// the bounds and the existence of each target are checked.
TEST(SubPageModel, RuninfoInitialTablesFitTheirSizes) {
  for (PanelKind k : {PanelKind::V70B, PanelKind::V70C, PanelKind::V50E}) {
    RuninfoModel m(k);
    // Keyed by "table row,col", the same form Cells uses in front of the '='.
    std::map<std::wstring, std::wstring> cells;
    for (const CellChange& c : m.Initial()) {
      // Starting from 0 makes the checks below fail for a table whose size is not filled in,
      // instead of reusing the size of the cell before.
      int rows = 0, cols = 0;
      m.TableSize(static_cast<RuninfoModel::Table>(c.table), rows, cols);
      EXPECT_LT(c.row, rows) << static_cast<int>(k);
      EXPECT_LT(c.col, cols) << static_cast<int>(k);
      // Every slot writes a cell that exists.
      cells[std::to_wstring(c.table) + L" " + std::to_wstring(c.row) + L"," + std::to_wstring(c.col)] = c.text;
    }
    // One list serves all three panels, because a slot the panel lacks returns no changes and adds
    // nothing to check. The lookup uses count and not [], which would create the missing cell and
    // so hide it.
    for (const auto& slot : {m.FeedRate(1), m.ActualFeedRate(1), m.ModalCodes(L"G01 G97 G90 G69 G98 G21 F1 M03"),
                             m.SpindleOverride(1), m.FeedOverride(1),
                             m.RapidOverride(1), m.PartCount(L"1"), m.CycleTime(L"1"), m.MCode(L"1"),
                             m.SpindleSpeed(L"1"), m.ToolNumber(L"1"), m.SpindleState(1), m.CoolantState(8)})
      for (const CellChange& c : slot)
        EXPECT_EQ(cells.count(std::to_wstring(c.table) + L" " + std::to_wstring(c.row) + L"," + std::to_wstring(c.col)),
                  1u)
            << static_cast<int>(k);
    // The same cells that PartCount, SpindleSpeed, CycleTime and SpindleState fill on V50E. The
    // first three start at zero in the form of their reports, while the spindle state stays blank
    // until one is known.
    if (k == PanelKind::V50E) {
      EXPECT_EQ(cells[L"3 6,1"], L"0");
      EXPECT_EQ(cells[L"3 3,1"], L"0");
      EXPECT_EQ(cells[L"3 7,1"], L"00H00M00S");
      EXPECT_EQ(cells[L"3 2,1"], L"");
    }
    if (k == PanelKind::V70B) {
      // The modal placeholders have the form of the reports that fill them.
      EXPECT_EQ(cells[L"0 2,1"], L"F00");
      EXPECT_EQ(cells[L"0 2,2"], L"S00");
      // The feed label starts as the jog one, before any FeedLabel call.
      EXPECT_EQ(cells[L"1 0,0"], L"手动速率:");
      EXPECT_EQ(cells[L"1 1,1"], L"0.00") << "nothing moves before the first report";
    }
  }
  RuninfoModel v(PanelKind::V50E);
  for (const CellChange& c : v.Initial())
    if (c.col == 1) {
      // Rows 2 and 4 of the value column, which hold the spindle and coolant states, have a
      // background of their own; the other rows share one. Fixed takes the colour as a number, so
      // these cells don't refer to an entry of the look table.
      EXPECT_EQ(c.back_color, CellColor::Fixed(c.row == 2 || c.row == 4 ? 0x32C8C8u : 0xC59C43u)) << c.row;
    }
}

TEST(SubPageModel, TitleVariants) {
  // The column order here is V70B, V50E, V70C, unlike the runinfo test above, where V50E comes
  // last. A new row must keep to it, or the results are compared with another panel's text.
  TitleModel b(PanelKind::V70B), v(PanelKind::V50E), c(PanelKind::V70C);
  struct Case {
    const char* what;
    std::vector<CellChange> v70b, v50, v70c;
    // Program 3 is padded to four digits on the V70 panels (O0003) and to two on V50E (%03), and
    // block -1, meaning none, shows as N00000. V70C spreads the mode over two cells, so edit must
    // also write an empty 0,1 to clear the text that auto left there. Numbers without a text on a
    // panel change nothing, which keeps the last valid mode or state on show.
    std::wstring want70b, want50, want70c;
  } cases[] = {
      {"program 12", b.ProgramNumber(12), v.ProgramNumber(12), c.ProgramNumber(12), L"0 0,1=O0012;", L"0 0,3=%12;",
       L"0 0,2=O0012;"},
      {"program 3", b.ProgramNumber(3), v.ProgramNumber(3), c.ProgramNumber(3), L"0 0,1=O0003;", L"0 0,3=%03;",
       L"0 0,2=O0003;"},
      {"block", b.BlockNumber(42), v.BlockNumber(42), c.BlockNumber(42), L"0 0,2=N00042;", L"", L"0 0,3=N00042;"},
      {"no block", b.BlockNumber(-1), v.BlockNumber(-1), c.BlockNumber(-1), L"0 0,2=N00000;", L"", L"0 0,3=N00000;"},
      {"spindle", b.SpindleText(L"S1200"), v.SpindleText(L"S1200"), c.SpindleText(L"S1200"), L"", L"", L"0 0,2=S1200;"},
      {"tool", b.ToolText(L"T0005"), v.ToolText(L"T0005"), c.ToolText(L"T0005"), L"", L"", L"0 0,3=T0005;"},
      {"page", b.PageTitle(L"程序"), v.PageTitle(L"程序"), c.PageTitle(L"程序"), L"0 0,0=程序;", L"", L""},
      // The page's mark: V70B's is in the page title's text; V50E, without one, gives it a cell.
      {"mark", b.PageMark(L"未保存"), v.PageMark(L"未保存"), c.PageMark(L"未保存"), L"", L"0 0,2=未保存;", L""},
      {"edit", b.Mode(0), v.Mode(0), c.Mode(0), L"", L"0 0,1=编辑;", L"0 0,0=编辑;0 0,1=;"},
      {"auto", b.Mode(2), v.Mode(2), c.Mode(2), L"", L"0 0,1=自动;", L"0 0,0=自动;0 0,1=连续;"},
      {"mdi", b.Mode(1), v.Mode(1), c.Mode(1), L"", L"", L"0 0,0=录入;0 0,1=;"},
      {"ref", b.Mode(5), v.Mode(5), c.Mode(5), L"", L"", L"0 0,0=机械零点;0 0,1=;"},
      {"mode 3", b.Mode(3), v.Mode(3), c.Mode(3), L"", L"", L""},
      {"mode 8", b.Mode(8), v.Mode(8), c.Mode(8), L"", L"", L""},
      {"mode -1", b.Mode(-1), v.Mode(-1), c.Mode(-1), L"", L"", L""},
      {"running", b.RunState(1), v.RunState(1), c.RunState(1), L"", L"0 0,4=正在运行;", L""},
      {"finished", b.RunState(0), v.RunState(0), c.RunState(0), L"", L"0 0,4=运行完毕;", L""},
      {"run 2", b.RunState(2), v.RunState(2), c.RunState(2), L"", L"", L""},
      {"alarm 0", b.AlarmState(0, true), v.AlarmState(0, true), c.AlarmState(0, true), L"", L"0 0,5=急停报警;", L""},
      {"alarm 0 off", b.AlarmState(0, false), v.AlarmState(0, false), c.AlarmState(0, false), L"", L"0 0,5=;", L""},
      {"alarm 7", b.AlarmState(7, true), v.AlarmState(7, true), c.AlarmState(7, true), L"", L"", L""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Cells(k.v70b), k.want70b) << k.what;
    EXPECT_EQ(Cells(k.v50), k.want50) << k.what;
    EXPECT_EQ(Cells(k.v70c), k.want70c) << k.what;
  }
  // The alarm cell: alarm colours when raised, the strip's own colour when cleared.
  CellChange on = v.AlarmState(0, true).at(0), off = v.AlarmState(0, false).at(0);
  // The text comparison above can't see colours, so they are checked on the changes themselves.
  EXPECT_TRUE(on.recolour && off.recolour);
  EXPECT_EQ(on.text_color, CellColor::Of(LookColor::AlarmText));
  EXPECT_EQ(on.back_color, CellColor::Of(LookColor::AlarmBack));
  // Cleared means that text and background both take the strip's colour, so the cell disappears
  // into the line; a new line starts out that way too.
  EXPECT_EQ(off.text_color, v.StripBack());
  EXPECT_EQ(off.back_color, v.StripBack());
  EXPECT_EQ(v.Cells().at(5).back_color, v.StripBack());
  // Fractions of each line.
  double sum = 0;
  // The cells have to fill the V70C line exactly, without a gap or an overrun. The tolerance is
  // for rounding in the sum of doubles.
  for (const StripCell& s : c.Cells()) sum += s.fraction;
  EXPECT_NEAR(sum, 1.0, 1e-9);
  // The counts match the highest columns written above: 2 on V70B and 5 on V50E.
  EXPECT_EQ(b.Cells().size(), 3u);
  EXPECT_EQ(v.Cells().size(), 6u);
  EXPECT_EQ(b.Cells()[0].text, L"现在位置(绝对坐标)");
  // One block-number form in the cell and in what later fills it; no run has ended at power on.
  EXPECT_EQ(b.Cells()[2].text, b.BlockNumber(0).at(0).text);
  EXPECT_EQ(v.Cells()[4].text, L"");
}

TEST(SubPageModel, V50StatusHighlightMovesWithTheSetUpColours) {
  StatusModel s(PanelKind::V50E);
  const std::vector<StripCell> cells = s.Cells();
  ASSERT_EQ(cells.size(), 6u);
  // The two looks are read from a fresh line, where cell 1 is the current one, so the later checks
  // follow the model's own colours.
  const CellColor normalText = cells[0].text_color, normalBack = cells[0].back_color;
  const CellColor currentText = cells[1].text_color, currentBack = cells[1].back_color;
  // Easy to mix up: the current cell has the ModeBack colour, and it is the other cells that have
  // the one named Highlight.
  EXPECT_EQ(currentBack, CellColor::Of(LookColor::ModeBack));
  EXPECT_EQ(normalBack, CellColor::Of(LookColor::Highlight));
  std::vector<CellChange> changes;
  // Power on selects cell 1: already current, nothing changes.
  EXPECT_TRUE(s.SelectModeCell(1, changes));
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(s.SelectModeCell(4, changes));
  // The cell that loses the highlight comes first, then the one that gains it. Each change carries
  // the cell's text as well as its colours.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].col, 1);
  EXPECT_EQ(changes[0].text_color, normalText);
  EXPECT_EQ(changes[0].back_color, normalBack);
  EXPECT_EQ(changes[0].text, L"手动");
  EXPECT_EQ(changes[1].col, 4);
  EXPECT_EQ(changes[1].text_color, currentText);
  EXPECT_EQ(changes[1].back_color, currentBack);
  EXPECT_EQ(s.currentModeCell(), 4);
  // Out of range: refused, nothing moves.
  for (int bad : {-1, 6}) {
    EXPECT_FALSE(s.SelectModeCell(bad, changes));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(s.currentModeCell(), 4);
  }
  // A line made after a selection shows the highlight where it is.
  EXPECT_EQ(s.Cells()[4].back_color, currentBack);
  EXPECT_EQ(s.Cells()[1].back_color, normalBack);
  EXPECT_FALSE(s.TakesCellText());
}

TEST(SubPageModel, StatusVariants) {
  StatusModel b(PanelKind::V70B), c(PanelKind::V70C), i(PanelKind::V70TI);
  EXPECT_EQ(Cells(b.ToolText(L"T05")), L"0 0,1=T05;");
  EXPECT_EQ(Cells(b.SpindleText(L"S1200")), L"0 0,2=S1200;");
  EXPECT_EQ(Cells(c.ToolText(L"T05")), L"0 0,1=T05;");
  EXPECT_EQ(Cells(i.ToolText(L"T05")), L"");
  EXPECT_EQ(Cells(i.SpindleText(L"S1")), L"");
  // With a single cell, this panel has no place for the tool and spindle texts, hence the empty
  // results above.
  EXPECT_EQ(i.Cells().size(), 1u);
  EXPECT_EQ(i.StripBack(), b.StripBack());
  EXPECT_EQ(i.StripText(), CellColor::Of(LookColor::StatusText));
  std::vector<CellChange> changes;
  // V70B accepts the selection but has nothing to redraw, so true with an empty list is a normal
  // result.
  EXPECT_TRUE(b.SelectModeCell(3, changes));
  EXPECT_TRUE(changes.empty());
  // Placeholders in the form of the reports that fill them.
  EXPECT_EQ(b.Cells()[1].text, L"T00");
  // The speed starts as S0 here but as S00 in the V70B runinfo table; the two forms are separate.
  EXPECT_EQ(b.Cells()[2].text, L"S0");
}

// A PaneRect is x, y, width and height. Layout 0 stacks the tables: 119 wide less a margin of 5 is
// 114, and (194 - 5) / 2 gives 94 each, so the second starts at 5 + 94 = 99. Layout 1 sets them
// side by side with a second gap of 5: (221 - 10) / 2 = 105, the second at 115. Width and height
// are held to 0..1048576 and the top to no more than the height, which keeps the sums from
// overflowing; a width of 0 still gives -5.
TEST(SubPageModel, SubPosLayoutsAndLabels) {
  struct Case {
    int layout, width, height, top;
    bool ok;
    PaneRect abs, rel;
  } cases[] = {
      {0, 119, 194, 5, true, {5, 5, 114, 94}, {5, 99, 114, 94}},
      {1, 221, 100, 5, true, {5, 5, 105, 95}, {115, 5, 105, 95}},
      {1, 220, 100, 16, true, {5, 16, 105, 84}, {115, 16, 105, 84}},
      {2, 220, 100, 5, false, {1, 2, 3, 4}, {5, 6, 7, 8}},
      // sizes from a window beyond any screen are clamped where they enter
      {0, INT_MIN, 100, 5, true, {5, 5, -5, 47}, {5, 52, -5, 47}},
      {1, INT_MAX, INT_MAX, INT_MIN, true, {5, 0, 524283, 1048576}, {524293, 0, 524283, 1048576}},
      {0, 100, INT_MIN, INT_MAX, true, {5, 0, 95, 0}, {5, 0, 95, 0}},
  };
  for (const Case& c : cases) {
    // Odd starting values make it visible that an unknown layout returns false and leaves both
    // rectangles as they were.
    PaneRect a{1, 2, 3, 4}, r{5, 6, 7, 8};
    EXPECT_EQ(SubPosModel::TableRects(c.layout, c.width, c.height, c.top, a, r), c.ok);
    EXPECT_TRUE(a == c.abs) << c.layout << " " << c.width << ": " << a.x << "," << a.y << "," << a.cx << "," << a.cy;
    EXPECT_TRUE(r == c.rel) << c.layout << " " << c.width << ": " << r.x << "," << r.y << "," << r.cx << "," << r.cy;
  }
  // Joins the label column only, with '|' after each row, so that a blank row still shows up as
  // "||".
  auto labels = [](bool relative, bool mill) {
    std::wstring s;
    for (const CellChange& c : SubPosModel::Labels(relative, mill))
      if (c.col == 0) s += c.text + L"|";
    return s;
  };
  // A lathe leaves the Y row blank instead of dropping it, so Z stays in row 3 on both machines.
  // Only the lathe renames its relative axes, to U and W.
  EXPECT_EQ(labels(false, false), L"[绝对坐标]|X||Z|");
  EXPECT_EQ(labels(true, false), L"[相对坐标]|U||W|");
  EXPECT_EQ(labels(false, true), L"[绝对坐标]|X|Y|Z|");
  EXPECT_EQ(labels(true, true), L"[相对坐标]|X|Y|Z|");
  SubPosModel m;
  // Row 0 is the heading, so axis 2 goes to row 3; the relative flag picks table 1 instead of 0.
  EXPECT_EQ(Cells(m.Coord(false, 2, L"1.000")), L"0 3,1=1.000;");
  EXPECT_EQ(Cells(m.Coord(true, 0, L"2.000")), L"1 1,1=2.000;");
  for (int axis : {-1, 3}) EXPECT_EQ(Cells(m.Coord(false, axis, L"x")), L"") << axis;
  // While frozen, coordinates for either table give no change, so the figures on show stay put.
  m.frozen = true;
  EXPECT_EQ(Cells(m.Coord(false, 0, L"x")), L"");
  EXPECT_EQ(Cells(m.Coord(true, 0, L"x")), L"");
}
