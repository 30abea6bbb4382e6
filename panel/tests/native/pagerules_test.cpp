// The rules of the tool-offset, parameter, position and setting pages, as tables.
#include <gtest/gtest.h>

#include <vector>

#include "OffsetInput.h"
#include "PageInput.h"
#include "ParFile.h"

namespace {

using offsetinput::Action;

// Rows come in pairs, geometry first and wear second. Row 5 is tool 5 / 2 + 1 = 3, and being odd
// it is wear, so its number is 3 + 200 = 203.
TEST(OffsetInput, RowsMapToToolsAndOffsetNumbers) {
  struct Case {
    int row, tool, number;
    bool wear;
  } cases[] = {{0, 1, 1, false}, {1, 1, 201, true}, {4, 3, 3, false}, {5, 3, 203, true}, {398, 200, 200, false}, {399, 200, 400, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(offsetinput::ToolOfRow(c.row), c.tool) << c.row;
    EXPECT_EQ(offsetinput::OffsetNumberOfRow(c.row), c.number) << c.row;
    EXPECT_EQ(offsetinput::IsWearRow(c.row), c.wear) << c.row;
  }
}

// The letter picks the column: X and U give 1, Z and W 2, R 3 and T 4, with axis one less. A
// letter alone clears the cell, U and W with a number add to it, and a missing or unknown letter
// is refused. The machine axis is counted differently: Z is axis 1 among the offsets but machine
// axis 2.
TEST(OffsetInput, InputLinesBecomeCommands) {
  struct Case {
    const wchar_t* input;
    int row;
    Action action;
    int column, number, axis, machineAxis;
    double value;
  } cases[] = {
      {L"", 0, Action::None, -1, 0, 0, 0, 0.0},
      {L"Q3", 0, Action::Refuse, -1, 0, 0, 0, 0.0},
      {L"Q", 4, Action::Refuse, -1, 0, 0, 0, 0.0},
      {L"3", 4, Action::Refuse, -1, 0, 0, 0, 0.0},
      {L"X", 4, Action::Clear, 1, 3, 0, 0, 0.0},
      {L"U", 4, Action::Clear, 1, 3, 0, 0, 0.0},
      {L"W", 5, Action::Clear, 2, 203, 1, 0, 0.0},
      // Geometry X and Z are measured dimensions.
      {L"X25", 4, Action::Measure, 1, 3, 0, 0, 25.0},
      {L"Z-12.5", 0, Action::Measure, 2, 1, 1, 2, -12.5},
      // On a wear row, and for R and T, the value is stored as typed.
      {L"X25", 1, Action::Set, 1, 201, 0, 0, 25.0},
      {L"X12.5", 1, Action::Set, 1, 201, 0, 0, 12.5},
      {L"R0.4", 0, Action::Set, 3, 1, 2, 0, 0.4},
      {L"T5", 2, Action::Set, 4, 2, 3, 0, 5.0},
      {L"W-0.5", 2, Action::Add, 2, 2, 1, 0, -0.5},
      {L"U0.125", 3, Action::Add, 1, 202, 0, 0, 0.125},
      // Lenient numbers: no number reads 0, trailing characters are dropped, no infinity.
      {L"Xabc", 1, Action::Set, 1, 201, 0, 0, 0.0},
      {L"X1.5.6", 1, Action::Set, 1, 201, 0, 0, 1.5},
      {L"X1e999", 1, Action::Set, 1, 201, 0, 0, 0.0},
      // Double precision all the way.
      {L"X0.1234567891", 1, Action::Set, 1, 201, 0, 0, 0.1234567891},
  };
  for (const Case& c : cases) {
    const auto cmd = offsetinput::Interpret(c.input, c.row);
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.input)) + " row " + std::to_string(c.row));
    EXPECT_EQ(cmd.action, c.action);
    // For these two actions the remaining fields carry no meaning, so only the action is compared.
    if (c.action == Action::None || c.action == Action::Refuse) continue;
    EXPECT_EQ(cmd.column, c.column);
    EXPECT_EQ(cmd.number, c.number);
    EXPECT_EQ(cmd.axis, c.axis);
    // Only a measurement involves a machine position, so the machine axis is checked for that
    // action alone.
    if (c.action == Action::Measure) {
      EXPECT_EQ(cmd.machineAxis, c.machineAxis);
    }
    // Compared exactly on purpose: a detour through float would change 0.1234567891 and fail here.
    EXPECT_EQ(cmd.value, c.value);
  }
}

// Builds the bytes of a parameter file: count 32-bit integers, lowest byte first, all 0 except the
// given index and value pairs. The cast to unsigned gives negative values a defined shift, so -3
// becomes FD FF FF FF. Each index must be below count, as nothing checks it.
std::vector<unsigned char> Ints(std::initializer_list<std::pair<int, int32_t>> at, size_t count) {
  std::vector<unsigned char> b(count * 4, 0);
  for (auto p : at)
    for (int k = 0; k < 4; ++k) b[static_cast<size_t>(p.first) * 4 + k] = static_cast<unsigned char>(static_cast<uint32_t>(p.second) >> (8 * k));
  return b;
}

// Parameters 1 to 10 fill the left half and 11 to 20 the right. Parameter n sits at integer 4n + 1
// on the left, so 4 is at 17, and at 4(n - 10) + 3 on the right, so 16 is at 27. Parameters 4, 10,
// 11 and 15 show eight digits with leading zeros, the others plain numbers.
TEST(ParFile, CellsShowTheirIntegers) {
  auto bytes = Ints({{5, 12}, {17, 5}, {27, -3}, {41, 7}, {43, 9}, {7, 99}}, 44);
  parfile::Buffer buf;
  parfile::Decode(bytes.data(), bytes.size(), buf);
  struct Case {
    int row, col;
    const wchar_t* text;
  } cases[] = {
      {0, 0, L"001"}, {0, 1, L"12"},       {0, 2, L"011"}, {0, 3, L"00000099"},       {3, 1, L"00000005"},
      {2, 1, L"0"},   {3, 0, L"004"},      {9, 0, L"010"}, {9, 1, L"00000007"}, {9, 2, L"020"},
      {9, 3, L"9"},   {5, 3, L"-3"},       {4, 3, L"00000000"}, {5, 2, L"016"},
  };
  for (const Case& c : cases) EXPECT_EQ(parfile::CellText(buf, c.row, c.col), c.text) << c.row << "," << c.col;
  // A negative bit parameter keeps its sign behind the zeros.
  EXPECT_EQ(parfile::ValueText(4, -5), L"-5");
  EXPECT_EQ(parfile::ValueText(15, -1), L"-1");
  // The smallest 32-bit integer has no positive counterpart, so code that negates it to print the
  // digits would overflow.
  EXPECT_EQ(parfile::ValueText(15, INT32_MIN), L"-2147483648");
  EXPECT_EQ(parfile::ValueText(5, 123456789), L"123456789");
}

// An integer counts only when all four of its bytes are there. Parameter 1 is at index 5, bytes 20
// to 23, so 23 bytes leave it 0 and 24 bytes fill it. Index 43 ends at byte 175, which is why 160
// bytes still give 0 for it.
TEST(ParFile, ShortBrokenAndLongFilesFillOnlyWholeIntegers) {
  auto full = Ints({{5, 12}, {9, 4}, {43, 9}}, 50);  // longer than the buffer
  struct Case {
    size_t size;
    int32_t p1, p2, p20;
  } cases[] = {{0, 0, 0, 0}, {23, 0, 0, 0}, {24, 12, 0, 0}, {40, 12, 4, 0}, {160, 12, 4, 0}, {200, 12, 4, 9}};
  for (const Case& c : cases) {
    parfile::Buffer buf;
    // An old value that decoding must clear even when the file is empty; otherwise a short file
    // would show leftovers of the previous one.
    buf.values[5] = 77;
    parfile::Decode(full.data(), c.size, buf);
    EXPECT_EQ(buf.values[5], c.p1) << c.size;
    EXPECT_EQ(buf.values[9], c.p2) << c.size;
    EXPECT_EQ(buf.values[43], c.p20) << c.size;
  }
  parfile::Buffer buf;
  buf.values[0] = 5;
  // A null pointer has to clear the buffer without a read, even though the size claims 100 bytes.
  parfile::Decode(nullptr, 100, buf);
  EXPECT_EQ(buf.values[0], 0);
}

// W keeps row 3 on the lathe although V has no row there, so rows do not close up. The last case
// passes character code 3, not the digit.
TEST(PageInput, RelativeLettersOnLatheAndMill) {
  struct Case {
    wchar_t letter;
    int lathe, mill;
  } cases[] = {{L'U', 1, 1}, {L'V', -1, 2}, {L'W', 3, 3}, {L'X', -1, -1}, {3, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(pageinput::RelativeRowOfLetter(c.letter, false), c.lathe) << int(c.letter);
    EXPECT_EQ(pageinput::RelativeRowOfLetter(c.letter, true), c.mill) << int(c.letter);
  }
}

// As the first character is always consumed, Q7 keeps axis 2 and reads 7. The values are compared
// exactly, since 123456.789012 has more digits than a float can hold.
TEST(PageInput, WorkInputKeepsDoublePrecision) {
  struct Case {
    const wchar_t* input;
    int axisBefore, axis;
    double value;
  } cases[] = {{L"Z-12.5", 0, 2, -12.5}, {L"X0.1234567891", 2, 0, 0.1234567891}, {L"Y3", 0, 1, 3.0},
               {L"Q7", 2, 2, 7.0},       {L"", 1, 1, 0.0},                        {L"X", 2, 0, 0.0},
               {L"Z1e999", 0, 2, 0.0},   {L"X123456.789012", 0, 0, 123456.789012}};
  for (const Case& c : cases) {
    int axis = c.axisBefore;
    // No row expects 99, so empty input must write 0 itself.
    double value = 99.0;
    pageinput::SplitWorkInput(c.input, axis, value);
    EXPECT_EQ(axis, c.axis) << testing::PrintToString(std::wstring(c.input));
    EXPECT_EQ(value, c.value) << testing::PrintToString(std::wstring(c.input));
  }
}

}  // namespace
