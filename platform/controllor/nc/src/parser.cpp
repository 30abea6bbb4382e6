/*
 * Turns NC program text into blocks, one per source line, each holding an optional program number,
 * an optional sequence number and the letter-value words in written order. Both entry points hand
 * a line to parseLine, which takes its numbers through readNumber. Failure travels as a false
 * return with the reason in alarm. parseLine does not clear its block, so parseBlock resets the
 * caller's first, while parseProgram relies on newly made ones.
 */
#include "nc/program.h"
#include <cstring>
#include <string_view>

namespace nc {

std::vector<std::string> splitLines(const std::string& text) { return linesOf(text); }

static bool isDigit(char c) { return c >= '0' && c <= '9'; }
static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Leaves pos on the first character that is not part of the number, so a space ends it. On failure
// value and hasDecimal keep what they held, but pos may have moved.
static bool readNumber(std::string_view s, size_t& pos, double& value, bool& hasDecimal, int& alarm) {
    bool neg = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        neg = s[pos] == '-';
        ++pos;
    }
    unsigned long long mant = 0;
    int digits = 0, frac = 0;
    bool any = false, dot = false;
    while (pos < s.size()) {
        char c = s[pos];
        if (isDigit(c)) {
            any = true;
            // Leading zeros are not counted: 0.012 has two digits here, though frac reaches 3.
            if (mant != 0 || c != '0') ++digits;
            // Fifteen digits keep mant below 1e15, which a double holds exactly.
            if (digits > 15) { alarm = ALM_TOO_MANY_DIGITS; return false; }
            mant = mant * 10 + unsigned(c - '0');
            if (dot) ++frac;
            ++pos;
        } else if (c == '.') {
            if (dot) { alarm = ALM_ILLEGAL_DECIMAL; return false; }
            dot = true;
            ++pos;
        } else {
            break;
        }
    }
    if (!any) { alarm = dot ? ALM_ILLEGAL_DECIMAL : ALM_NO_DATA_AFTER_ADDRESS; return false; }
    // The digit limit does not bound frac, since a point followed by sixteen zeros counts no
    // digits at all; without this test frac would index past the end of p10.
    if (frac > 15) { alarm = ALM_TOO_MANY_DIGITS; return false; }
    static const double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double v = double(mant) / p10[frac];
    value = neg ? -v : v;
    hasDecimal = dot;
    return true;
}

bool readNumber(const std::string& s, size_t& pos, double& value, bool& hasDecimal, int& alarm) {
    return readNumber(std::string_view(s), pos, value, hasDecimal, alarm);
}

static bool parseLine(std::string_view s, Block& b, int& alarm) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i < s.size() && s[i] == '%') return true;   // tape mark: the rest of the line is ignored
    if (i < s.size() && s[i] == '/') { b.skippable = true; ++i; }
    while (i < s.size()) {
        char c = s[i];
        if (isSpace(c)) { ++i; continue; }
        if (c == '(') {
            size_t e = s.find(')', i + 1);
            if (e == std::string_view::npos) { alarm = ALM_UNCLOSED_COMMENT; return false; }
            i = e + 1;
            continue;
        }
        if (c == ';') break;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') {
            alarm = (isDigit(c) || c == '-' || c == '+' || c == '.') ? ALM_ADDRESS_NOT_FOUND : ALM_ILLEGAL_ADDRESS;
            return false;
        }
        ++i;
        while (i < s.size() && isSpace(s[i])) ++i;
        Word w;
        w.letter = c;
        // Only an O ahead of the words and the N number names the program; a later or second one
        // falls through to the illegal-address alarm below once its number has been read.
        if (c == 'O' && b.words.empty() && b.programNumber < 0 && b.n < 0) {
            // "O1234" or a program name that is only a header: take the digits that follow
            double v = 0; bool dec = false;
            if (!readNumber(s, i, v, dec, alarm)) return false;
            if (dec || v < 0 || v > 99999999) { alarm = ALM_ILLEGAL_ADDRESS; return false; }
            b.programNumber = int(v);
            continue;
        }
        if (!readNumber(s, i, w.value, w.hasDecimal, alarm)) return false;
        if (c == 'N') {
            if (b.n >= 0) { alarm = ALM_DUPLICATE_WORD; return false; }
            if (w.hasDecimal || w.value < 0 || w.value > 99999) { alarm = ALM_ILLEGAL_ADDRESS; return false; }
            b.n = int(w.value);
            continue;
        }
        if (c == 'O') { alarm = ALM_ILLEGAL_ADDRESS; return false; }
        if ((c == 'G' || c == 'M' || c == 'T' || c == 'L' || c == 'H' || c == 'D') && w.value < 0) {
            alarm = ALM_ILLEGAL_NEGATIVE; return false;
        }
        if ((c == 'M' || c == 'T' || c == 'L' || c == 'H' || c == 'D') && w.hasDecimal) {
            alarm = ALM_ILLEGAL_DECIMAL; return false;
        }
        // Holds the one-based position in words of the letter's first word, zero meaning absent:
        // G90 G1 X5 gives 1 for G and 3 for X. G alone may repeat, and its entry stays at the
        // first.
        unsigned& first = b.first[c - 'A'];
        if (first && c != 'G') { alarm = ALM_DUPLICATE_WORD; return false; }
        b.words.push_back(w);
        if (!first) first = unsigned(b.words.size());
    }
    return true;
}

bool parseBlock(const char* line, size_t length, int index, Block& b, int& alarm) {
    b.line = index;
    b.n = -1;
    b.programNumber = -1;
    b.skippable = false;
    b.words.clear();
    std::memset(b.first, 0, sizeof b.first);
    alarm = ALM_NONE;
    return parseLine(std::string_view(line, length), b, alarm);
}

ParsedProgram parseProgram(const std::string& name, const std::string& text) {
    ParsedProgram p;
    p.name = name;
    p.lines = splitLines(text);
    p.blocks.resize(p.lines.size());
    for (size_t l = 0; l < p.lines.size(); ++l) {
        Block& b = p.blocks[l];
        b.line = int(l);
        int alarm = ALM_NONE;
        if (!parseLine(std::string_view(p.lines[l]), b, alarm)) {
            p.alarm.code = alarm;
            p.alarm.line = int(l);
            p.alarm.program = name;
            // The failing block stays last, with whatever was read before the error, while lines
            // still holds the whole text. An alarm at l = 2 leaves three blocks.
            p.blocks.resize(l + 1);
            break;
        }
    }
    return p;
}

} // namespace nc
