// The panel parameter file par.ofs and the parameter page's table. Portable: no Windows header.
//
// The file is a run of little-endian signed 32-bit integers. The table has ten rows of four
// cells: parameter number, value, parameter number, value. Row i shows parameter i + 1 from
// integer 5 + 4i and parameter i + 11 from integer 7 + 4i; parameters 004 to 015 are bit
// parameters, shown as eight digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parfile {

constexpr int kIntegers = 44;
// The whole buffer is read, so parameters 010 and 020 (integers 41 and 43) come from the file too.
constexpr std::size_t kFileBytes = kIntegers * 4;
constexpr int kRows = 10;
constexpr int kColumns = 4;

struct Buffer {
  int32_t values[kIntegers] = {};
};

// Takes the whole integers among the first kFileBytes bytes; the rest of the buffer stays 0
// (a short file, or a trailing partial integer, leaves those parameters at 0).
void Decode(const unsigned char* bytes, std::size_t size, Buffer& buffer);

// Parameter number (1..20) shown in cell (row, col); 0 for a value cell or outside the table.
int ParameterOfNumberCell(int row, int col);
// Parameter whose value cell (row, col) is; 0 for a number cell or outside the table.
int ParameterOfValueCell(int row, int col);
// Buffer integer of parameter p (1..20): 5 + 4(p - 1) for p <= 10, 7 + 4(p - 11) above.
int IntegerOfParameter(int p);

// "001" ... "020".
std::wstring NumberText(int p);
// "%d", zero-padded to eight characters for the bit parameters 004..015 (a negative value is not
// padded).
std::wstring ValueText(int p, int32_t value);
// What cell (row, col) of the table shows.
std::wstring CellText(const Buffer& buffer, int row, int col);

}  // namespace parfile
