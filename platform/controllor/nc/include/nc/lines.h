// Lines of a text, with the one rule every reader of program text in the core follows, so that a
// line number means the same line to the store, the panel's text and the interpreter: a line
// ends at "\r\n", "\n" or a lone "\r"; line ends are not kept; a final line end adds no empty
// line; an empty text has no lines. Works on narrow and wide strings alike.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace nc {

// Calls onLine(begin, end) with the offsets of each line's text, in order.
template <class Ch, class F>
void forEachLine(const std::basic_string<Ch>& text, F&& onLine) {
    const std::size_t n = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (sizeof(Ch) == 1) {
            // long programs: let the C library find the next line end
            const char* p = reinterpret_cast<const char*>(text.data());
            const void* lf = std::memchr(p + i, '\n', n - i);
            std::size_t stop = lf ? std::size_t(static_cast<const char*>(lf) - p) : n;
            const void* cr = std::memchr(p + i, '\r', stop - i);
            i = cr ? std::size_t(static_cast<const char*>(cr) - p) : stop;
            if (i == n) break;
        }
        const Ch c = text[i];
        if (c != Ch('\r') && c != Ch('\n')) continue;
        onLine(start, i);
        if (c == Ch('\r') && i + 1 < n && text[i + 1] == Ch('\n')) ++i;
        start = i + 1;
    }
    if (start < n) onLine(start, n);
}

template <class Ch>
std::vector<std::basic_string<Ch>> linesOf(const std::basic_string<Ch>& text) {
    std::vector<std::basic_string<Ch>> out;
    forEachLine(text, [&](std::size_t b, std::size_t e) { out.emplace_back(text, b, e - b); });
    return out;
}

} // namespace nc
