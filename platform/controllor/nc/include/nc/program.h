// Text -> blocks: the word-address tokenizer.
//
// Each line of a part program is one block. Accepted on a line:
//   - "%" lines (tape start/end marks) and empty lines: no block content;
//   - "O1234" program numbers (kept in Block::programNumber);
//   - "/" at the start of a block: skipped when the block skip switch is on;
//   - "N123" sequence numbers, then words: a letter A-Z (either case) and a number with optional
//     sign and decimal point, spaces allowed anywhere between words;
//   - comments in parentheses (not nested) and ";" to the end of the line.
// Numbers are read without the C library (so the user's locale never matters). A number without
// a decimal point means the same as with one ("X10" = 10 mm); only the dwell address P and the
// thread cycle's P/Q words read integers as micro-units, see interp.h.
#pragma once
#include "nc/alarm.h"
#include "nc/lines.h"
#include <cstdint>
#include <string>
#include <vector>

namespace nc {

struct Word {
    double value = 0;
    char letter = 0;          // 'A'..'Z'
    bool hasDecimal = false;  // written with a decimal point
};

struct Block {
    int line = 0;              // 0-based line index in the program text
    int n = -1;                // sequence number, -1 when absent
    int programNumber = -1;    // O number on this line, -1 when absent
    bool skippable = false;    // began with "/"
    std::vector<Word> words;   // in written order, without N and O
    unsigned first[26] = {};   // per letter: 1 + index of its first word, 0 when absent
    bool empty() const { return words.empty(); }
    const Word* find(char letter) const {
        unsigned i = unsigned(letter - 'A');
        return i < 26 && first[i] ? &words[first[i] - 1] : nullptr;
    }
    bool has(char letter) const { return find(letter) != nullptr; }
};

struct ParsedProgram {
    std::string name;                 // "O0001"
    std::vector<std::string> lines;   // the text split into lines (line ends removed)
    std::vector<Block> blocks;        // one per line, same index as lines
    Alarm alarm;                      // first error, if any
};

// Parses the whole text; on the first error stops and fills alarm (line + code).
ParsedProgram parseProgram(const std::string& name, const std::string& text);

// Splits text into lines as nc/lines.h says.
std::vector<std::string> splitLines(const std::string& text);
// Parses one line (without its line end) into b, which is cleared first; index goes to b.line.
bool parseBlock(const char* line, size_t length, int index, Block& b, int& alarm);

// Reads a decimal number at s[pos], C locale, at most 15 significant digits. Returns false when
// no digit is found or too many digits; pos is moved past what was read.
bool readNumber(const std::string& s, size_t& pos, double& value, bool& hasDecimal, int& alarm);

} // namespace nc
