// Program editor on a long program: load, page, jump to the end, type, search.
// Usage: prgedit_bench [lines]   (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PrgText.h"

namespace {

// Measures an editor model without a window on generated text. The constructor gives the model the
// client size and font metrics it would otherwise get from a window. main then runs a fixed chain
// of timed edits on one model, where each step starts from the caret and text the previous one
// left, so reordering them changes what is measured. A consistency check at the end decides the
// exit code.
class BenchModel : public PrgEditModel {
 public:
  BenchModel() {
    SetClient({0, 0, 641, 480});  // 80 columns of 8 px, 24 rows of 20 px
    SetFontMetrics(8, 17);
    ApplyMetrics();
  }
};

template <class F>
double TimeMs(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
  PrgString text;
  for (long i = 0; i < lines; ++i) {
    std::string l = "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i % 97) + ".5 Z-" +
                    std::to_string(i % 311) + " F0.2";
    // Once per thousand lines the text is replaced by a cycle call, as at i = 500 and 1500; i =
    // 700 and 1700 get a tail long enough to wrap.
    if (i % 1000 == 500) l = "CYCLE81(10,0,2,-5,,0.5)";
    if (i % 1000 == 700) l += " ; a longer comment that wraps onto a second display row of the editor window";
    // Widens char by char into the 16-bit string, which is correct because the generated text is
    // plain ASCII.
    text.append(l.begin(), l.end());
    text += u'\n';
  }
  BenchModel m;
  // The first load also pays for fresh pages from the system; later loads reuse the heap.
  const double tFirst = TimeMs([&] { m.SetText(text); });
  double tLoad = 1e9;
  for (int i = 0; i < 5; ++i) {
    const double t = TimeMs([&] { m.SetText(text); });
    if (t < tLoad) tLoad = t;
  }
  const double tPage = TimeMs([&] { m.PageDown(); });
  const double tEnd = TimeMs([&] { m.SetCaret(-1, 0); });
  const double tKey = TimeMs([&] { m.InputKey('G'); });
  const double tEnter = TimeMs([&] { m.SetCaret(static_cast<int>(lines / 2), 3); m.InputKey(13); });
  // Undoes the line break that the Enter step just made, so it must follow that step directly.
  const double tJoin = TimeMs([&] { m.InputKey(8); });
  const double tDown = TimeMs([&] { for (int i = 0; i < 100; ++i) m.InputKey(40); });
  // The phrase occurs nowhere in the generated text, so the search finds no early match to stop
  // at.
  const double tMiss = TimeMs([&] { m.SetCaret(0, 0); m.FindText(0, u"NOT THERE"); });
  // The volatile variable keeps the compiler from dropping the result as unused.
  const double tText = TimeMs([&] { volatile std::size_t n = m.GetText().size(); (void)n; });
  std::printf("prgedit_bench: %ld lines, %zu characters, %d rows\n", lines, text.size(),
              m.m_nTextHeight / m.m_nRowHeight);
  std::printf("  SetText (first)    %8.3f ms\n", tFirst);
  std::printf("  SetText (best of 5)%8.3f ms\n", tLoad);
  std::printf("  page down          %8.3f ms\n", tPage);
  std::printf("  caret to end       %8.3f ms\n", tEnd);
  std::printf("  key typed at end   %8.3f ms\n", tKey);
  std::printf("  Enter mid-text     %8.3f ms\n", tEnter);
  std::printf("  Backspace join     %8.3f ms\n", tJoin);
  std::printf("  100 x cursor down  %8.3f ms\n", tDown);
  std::printf("  search miss        %8.3f ms\n", tMiss);
  std::printf("  GetText            %8.3f ms\n", tText);
  std::string why;
  if (!m.CheckInvariants(&why)) {
    std::printf("inconsistent state: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
