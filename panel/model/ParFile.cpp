/*
 * Decodes the parameter bytes into a buffer of integers and produces the text of table cells.
 * CellText asks first whether the cell holds a number, then whether it holds a value, and uses
 * IntegerOfParameter to find the integer behind a value.
 */
#include "ParFile.h"

namespace parfile {

void Decode(const unsigned char* bytes, std::size_t size, Buffer& buffer) {
  buffer = Buffer();
  if (!bytes) return;
  if (size > kFileBytes) size = kFileBytes;
  // The bound drops a trailing partial integer: 10 bytes fill values[0] and values[1] only.
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    // Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more is not
    // shifted into the sign of an int.
    const uint32_t u = static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8) |
                       (static_cast<uint32_t>(bytes[i + 2]) << 16) | (static_cast<uint32_t>(bytes[i + 3]) << 24);
    buffer.values[i / 4] = static_cast<int32_t>(u);
  }
}

int ParameterOfNumberCell(int row, int col) {
  if (row < 0 || row >= kRows) return 0;
  if (col == 0) return row + 1;
  if (col == 2) return row + 11;
  return 0;
}

int ParameterOfValueCell(int row, int col) {
  if (row < 0 || row >= kRows) return 0;
  if (col == 1) return row + 1;
  if (col == 3) return row + 11;
  return 0;
}

int IntegerOfParameter(int p) {
  if (p >= 1 && p <= 10) return 5 + 4 * (p - 1);
  if (p >= 11 && p <= 20) return 7 + 4 * (p - 11);
  return -1;
}

std::wstring NumberText(int p) {
  std::wstring s = std::to_wstring(p);
  while (s.size() < 3) s.insert(s.begin(), L'0');
  return s;
}

std::wstring ValueText(int p, int32_t value) {
  std::wstring s = std::to_wstring(value);
  // A negative value is no row of bits: it shows as the number it is, never padded inside its sign.
  if (p >= 4 && p <= 15 && value >= 0 && s.size() < 8) s.insert(0, 8 - s.size(), L'0');
  return s;
}

std::wstring CellText(const Buffer& buffer, int row, int col) {
  // Parameters start at 1, so 0 can serve as false here.
  if (int p = ParameterOfNumberCell(row, col)) return NumberText(p);
  if (int p = ParameterOfValueCell(row, col)) return ValueText(p, buffer.values[IntegerOfParameter(p)]);
  return std::wstring();
}

}  // namespace parfile
