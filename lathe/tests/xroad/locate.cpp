// Where things are on the screen, for the X-driven road (lathe/tests/xroad/trainee_mouse.py): it
// reads the running program's window tree as any outside tool may (no test switch), and the road
// then moves the pointer and types through the X server. Prints one answer a line:
//   frame                   x y w h of the main window
//   render                  x y w h of the 3-D view's window
//   keys ID...              "ID x y" for the centre of each visible panel key with that control id
//   text ID                 the text of the window that holds control ID (the title line's page)
//   texts ID                the texts of every window that holds a visible control ID, one a line
//   own ID                  the visible control's own window text
//   rect ID                 x y w h of the visible control with that id (none: "none")
//   window CLASS            x y w h of a visible top-level window of that class (none: "none")
//   windows CLASS           x y w h of each visible top-level window of that class, from the top
//   wintext CLASS           the text of a visible top-level window of that class (a panel's
//                           notice: "PanelNotice"); nothing without one
//   others CLASS            x y w h of each visible top-level window of that class of another
//                           process (a second start's box), from the top
//   pane ID                 of the visible control ID (a scroll view): "x y w h H V" of its client
//                           area on the screen and whether its horizontal and vertical scroll bars
//                           show, then "id x y w h 1 handle class" of each visible window it holds
//                           and "id x y w h 2 handle class" of each visible window those hold (a
//                           panel, its keys)
//   caption TEXT            TEXT ('_' for a blank) drawn black on white in the menus' font, as a
//                           menu draws its items: "w h", then a line a row of its pixels, 1 for ink
//   stack                   the program's visible top-level windows from the top of the stacking,
//                           then the foreground window and the program's UI thread's input state
// Exit code 1 when the program's main window is not there. "serve" answers such questions read from
// its input, one a line (words apart by blanks), each answer ended by a line holding only ".",
// until the input ends: a road asks hundreds of them, and a program started for each costs.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kFrameClass[] = L"QzCutvora_ClassName";

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {0};
  ::GetClassNameW(h, buf, 256);
  return buf;
}

struct TopCtx {
  DWORD pid;
  std::vector<HWND>* out;
};

BOOL CALLBACK AddTop(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<TopCtx*>(lp);
  DWORD p = 0;
  ::GetWindowThreadProcessId(h, &p);
  if (p == c->pid && ::IsWindowVisible(h)) c->out->push_back(h);
  return TRUE;
}

std::vector<HWND> TopWindows(DWORD pid) {
  std::vector<HWND> out;
  TopCtx ctx{pid, &out};
  ::EnumWindows(AddTop, reinterpret_cast<LPARAM>(&ctx));
  return out;
}

struct ControlCtx {
  int id;
  HWND found;
  std::vector<HWND>* all = nullptr;  // every match, when given
};

BOOL CALLBACK MatchControl(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<ControlCtx*>(lp);
  if (::GetDlgCtrlID(h) != c->id || !::IsWindowVisible(h)) return TRUE;
  c->found = h;
  if (c->all) c->all->push_back(h);
  return c->all ? TRUE : FALSE;
}

HWND FindControl(const std::vector<HWND>& tops, int id) {
  ControlCtx ctx{id, nullptr};
  for (HWND top : tops) {
    ::EnumChildWindows(top, MatchControl, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.found) break;
  }
  return ctx.found;
}

std::vector<HWND> FindControls(const std::vector<HWND>& tops, int id) {
  std::vector<HWND> all;
  ControlCtx ctx{id, nullptr, &all};
  for (HWND top : tops) ::EnumChildWindows(top, MatchControl, reinterpret_cast<LPARAM>(&ctx));
  return all;
}

void PrintText(HWND h) {
  wchar_t buf[1024] = {0};
  if (h) ::GetWindowTextW(h, buf, 1024);
  char utf8[4096] = {0};
  ::WideCharToMultiByte(CP_UTF8, 0, buf, -1, utf8, sizeof utf8, nullptr, nullptr);
  printf("%s\n", utf8);
}

void PrintRect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int Answer(int argc, const wchar_t* const* argv) {
  if (argc < 2) return 2;
  HWND frame = ::FindWindowW(kFrameClass, nullptr);
  if (frame == nullptr || !::IsWindowVisible(frame)) {
    printf("none\n");
    return 1;
  }
  DWORD pid = 0;
  ::GetWindowThreadProcessId(frame, &pid);
  const std::vector<HWND> tops = TopWindows(pid);
  const std::wstring what = argv[1];
  if (what == L"frame") {
    PrintRect(frame);
  } else if (what == L"render") {
    // The largest visible popup of the program's own window class family, the frame aside.
    HWND best = nullptr;
    long area = 0;
    for (HWND h : tops) {
      if (h == frame || !(::GetWindowLongW(h, GWL_STYLE) & WS_POPUP) || ClassOf(h).rfind(L"Afx:", 0) != 0) continue;
      RECT r{};
      ::GetWindowRect(h, &r);
      const long a = (r.right - r.left) * (r.bottom - r.top);
      if (a > area) area = a, best = h;
    }
    if (best) PrintRect(best);
    else printf("none\n");
  } else if (what == L"keys") {
    for (int i = 2; i < argc; ++i) {
      const int id = _wtoi(argv[i]);
      HWND h = FindControl(tops, id);
      if (!h) {
        printf("%d none\n", id);
        continue;
      }
      RECT r{};
      ::GetWindowRect(h, &r);
      printf("%d %ld %ld\n", id, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
  } else if (what == L"text" && argc > 2) {
    HWND h = FindControl(tops, _wtoi(argv[2]));
    PrintText(h ? ::GetParent(h) : nullptr);
  } else if (what == L"own" && argc > 2) {
    PrintText(FindControl(tops, _wtoi(argv[2])));
  } else if (what == L"texts" && argc > 2) {
    // Panels may give one id to several lines (a title and a status line): each holder's text.
    for (HWND h : FindControls(tops, _wtoi(argv[2]))) PrintText(::GetParent(h));
  } else if (what == L"rect" && argc > 2) {
    HWND h = FindControl(tops, _wtoi(argv[2]));
    if (h) PrintRect(h);
    else printf("none\n");
  } else if (what == L"window" && argc > 2) {
    HWND found = nullptr;
    for (HWND h : tops)
      if (ClassOf(h) == argv[2]) found = h;
    if (found) PrintRect(found);
    else printf("none\n");
  } else if (what == L"wintext" && argc > 2) {
    for (HWND h : tops)
      if (ClassOf(h) == argv[2]) {
        PrintText(h);
        break;
      }
  } else if (what == L"boxtext") {
    // A message box's message (its text control), not its caption.
    for (HWND h : tops)
      if (ClassOf(h) == L"#32770" && ::GetDlgItem(h, 0xFFFF)) {
        PrintText(::GetDlgItem(h, 0xFFFF));
        break;
      }
  } else if (what == L"windows" && argc > 2) {
    for (HWND h : tops)
      if (ClassOf(h) == argv[2]) PrintRect(h);
  } else if (what == L"others" && argc > 2) {
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      DWORD p = 0;
      ::GetWindowThreadProcessId(h, &p);
      if (p != pid && p != ::GetCurrentProcessId() && ::IsWindowVisible(h) && ClassOf(h) == argv[2]) PrintRect(h);
    }
  } else if (what == L"pane" && argc > 2) {
    HWND h = FindControl(tops, _wtoi(argv[2]));
    if (!h) {
      printf("none\n");
    } else {
      RECT c{};
      ::GetClientRect(h, &c);
      ::MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
      const LONG style = ::GetWindowLongW(h, GWL_STYLE);
      printf("%ld %ld %ld %ld %d %d\n", c.left, c.top, c.right - c.left, c.bottom - c.top, (style & WS_HSCROLL) ? 1 : 0,
             (style & WS_VSCROLL) ? 1 : 0);
      for (HWND a = ::GetWindow(h, GW_CHILD); a; a = ::GetWindow(a, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(a)) continue;
        RECT r{};
        ::GetWindowRect(a, &r);
        printf("%d %ld %ld %ld %ld 1 %p %ls\n", ::GetDlgCtrlID(a), r.left, r.top, r.right - r.left,
               r.bottom - r.top, (void*)a, ClassOf(a).c_str());
        for (HWND b = ::GetWindow(a, GW_CHILD); b; b = ::GetWindow(b, GW_HWNDNEXT)) {
          if (!::IsWindowVisible(b)) continue;
          ::GetWindowRect(b, &r);
          printf("%d %ld %ld %ld %ld 2 %p %ls\n", ::GetDlgCtrlID(b), r.left, r.top, r.right - r.left,
                 r.bottom - r.top, (void*)b, ClassOf(b).c_str());
        }
      }
    }
  } else if (what == L"caption" && argc > 2) {
    std::wstring text = argv[2];
    for (wchar_t& c : text)
      if (c == L'_') c = L' ';
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    HFONT font = ::CreateFontIndirectW(&ncm.lfMenuFont);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = size.cx;
    bi.bmiHeader.biHeight = -size.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp != nullptr && size.cx > 0 && size.cy > 0) {
      HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
      RECT all{0, 0, size.cx, size.cy};
      ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
      ::SetTextColor(dc, RGB(0, 0, 0));
      ::SetBkMode(dc, TRANSPARENT);
      ::TextOutW(dc, 0, 0, text.c_str(), (int)text.size());
      ::GdiFlush();
      printf("%ld %ld\n", size.cx, size.cy);
      const DWORD* px = static_cast<const DWORD*>(bits);
      for (LONG y = 0; y < size.cy; ++y) {
        std::string row;
        for (LONG x = 0; x < size.cx; ++x) {
          const DWORD p = px[y * size.cx + x];
          row += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 128 ? '1' : '0';
        }
        printf("%s\n", row.c_str());
      }
      ::SelectObject(dc, oldBmp);
    } else {
      printf("none\n");
    }
    if (bmp != nullptr) ::DeleteObject(bmp);
    ::SelectObject(dc, oldFont);
    ::DeleteDC(dc);
    ::DeleteObject(font);
  } else if (what == L"stack") {
    // The program's visible top-level windows from the top of the stacking down.
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      DWORD p = 0;
      ::GetWindowThreadProcessId(h, &p);
      if (p != pid || !::IsWindowVisible(h)) continue;
      RECT r{};
      ::GetWindowRect(h, &r);
      printf("%p %ls %ld %ld %ld %ld\n", (void*)h, ClassOf(h).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // Where input goes: the foreground window, and the program's user-interface thread as the
    // window system sees it (its active, focus and capture windows, a menu it tracks).
    HWND fg = ::GetForegroundWindow();
    DWORD fgPid = 0;
    if (fg) ::GetWindowThreadProcessId(fg, &fgPid);
    printf("foreground %p %ls pid %lu (the program's %lu)\n", (void*)fg, fg ? ClassOf(fg).c_str() : L"-", fgPid, pid);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(frame, nullptr), &gui))
      printf("ui thread: active %p focus %p capture %p menu owner %p flags 0x%lx%ls%ls\n", (void*)gui.hwndActive,
             (void*)gui.hwndFocus, (void*)gui.hwndCapture, (void*)gui.hwndMenuOwner, gui.flags,
             (gui.flags & GUI_INMENUMODE) ? L" in-menu" : L"", (gui.flags & GUI_POPUPMENUMODE) ? L" popup-menu" : L"");
  } else {
    return 2;
  }
  fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || std::wstring(argv[1]) != L"serve") return Answer(argc, argv);
  char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    std::vector<std::wstring> words{L"xroad_locate"};
    for (char* w = strtok(line, " \t\r\n"); w; w = strtok(nullptr, " \t\r\n")) {
      wchar_t wide[1024] = {0};
      ::MultiByteToWideChar(CP_UTF8, 0, w, -1, wide, 1024);
      words.emplace_back(wide);
    }
    std::vector<const wchar_t*> args;
    for (const std::wstring& w : words) args.push_back(w.c_str());
    Answer(static_cast<int>(args.size()), args.data());
    printf(".\n");
    fflush(stdout);
  }
  return 0;
}
