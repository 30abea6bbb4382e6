// Two commands of the scene's menus: the variables window and locating the tool at the
// workpiece.
//
// conWatchVariables opens (or, when open, closes) a small window owned by the panel window that
// shows the machine's variables (modal codes, positions, tool, spindle, feed, work system, parts,
// cycle time), refreshed four times a second.
// conLocate places the ready tool's point at the workpiece at once, outside a run and outside
// AUTO mode, with the power on: 0 ("centre") on the spindle axis 2 mm in front of the face (a
// mill: over the block's centre, 10 mm above its top); 1 ("outside") 10 mm outside the
// diameter and 10 mm in front of the face (a mill: 20 mm beside the block, 10 mm above it). The
// position is clamped to the machine's travel.
#include <cmath>
#include <string>

#include "core.h"
#include "run.h"
#include "text.h"
#include "workpiece.h"

using namespace con;

namespace {

const wchar_t kWatchClass[] = L"ConVariables";
const UINT_PTR kRefresh = 1;
HWND g_watch = nullptr;
HWND g_watchText = nullptr;

std::wstring VariablesText() {
  CON_LOCK;
  Core& c = G();
  bool en = !c.languageCode.empty();
  wchar_t b[160];
  std::wstring s;
  auto line = [&s, &b]() {
    s += b;
    s += L"\r\n";
  };
  swprintf(b, 160, L"%ls %ls", en ? L"Modal" : L"模态", c.modalText.empty() ? L"-" : c.modalText.c_str());
  line();
  swprintf(b, 160, L"%ls G%d", en ? L"Work system" : L"工件坐标系", 53 + c.activeSystem);
  line();
  const wchar_t* axes[3] = {L"X", L"Y", L"Z"};
  for (int a = 0; a < 3; ++a) {
    if (a == 1 && !IsMill()) continue;
    swprintf(b, 160, L"%ls %ls %.3f   %ls %.3f", axes[a], en ? L"absolute" : L"绝对", AbsPos(a),
             en ? L"machine" : L"机械", c.mac[a]);
    line();
  }
  int tool = c.runTool;
  if (tool <= 0 && c.magazine.ready >= 0 && c.magazine.ready < static_cast<int>(c.magazine.stations.size())) {
    int t = c.magazine.stations[static_cast<size_t>(c.magazine.ready)];
    if (t >= 0 && t < static_cast<int>(c.magazine.tools.size())) tool = c.magazine.tools[static_cast<size_t>(t)].toolNumber;
  }
  swprintf(b, 160, L"%ls T%02d", en ? L"Tool" : L"刀具", tool > 0 ? tool : 0);
  line();
  int rpm = c.spindleState ? static_cast<int>(std::lround(c.spindleV * c.spRate)) : 0;
  swprintf(b, 160, L"%ls %d rpm (%ls)", en ? L"Spindle" : L"主轴", rpm,
           c.spindleState == 1 ? L"CW" : c.spindleState == 2 ? L"CCW" : (en ? L"stopped" : L"停"));
  line();
  swprintf(b, 160, L"%ls %.3f", en ? L"Feed" : L"进给", c.programmedFeed);
  line();
  swprintf(b, 160, L"%ls %d", en ? L"Parts" : L"零件数", c.partCount);
  line();
  long sec = c.cycleSeconds > 0 ? static_cast<long>(c.cycleSeconds) : 0;
  swprintf(b, 160, L"%ls %ld:%02ld:%02ld", en ? L"Cycle time" : L"循环时间", sec / 3600, (sec / 60) % 60, sec % 60);
  line();
  return s;
}

LRESULT CALLBACK WatchProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_TIMER:
      if (wp == kRefresh && g_watchText) {
        std::wstring t = VariablesText();
        wchar_t old[1024];
        GetWindowTextW(g_watchText, old, 1024);
        if (t != old) SetWindowTextW(g_watchText, t.c_str());
      }
      return 0;
    case WM_SIZE:
      if (g_watchText) MoveWindow(g_watchText, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      KillTimer(h, kRefresh);
      g_watch = nullptr;
      g_watchText = nullptr;
      return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

void CONCALL conWatchVariables(void) {
  CON_LOG();
  if (g_watch && IsWindow(g_watch)) {
    DestroyWindow(g_watch);
    return;
  }
  HINSTANCE inst = GetModuleHandleW(L"controllor.dll");
  WNDCLASSW wc{};
  if (!GetClassInfoW(inst, kWatchClass, &wc)) {
    wc.lpfnWndProc = WatchProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWatchClass;
    RegisterClassW(&wc);
  }
  HWND owner = nullptr;
  {
    CON_LOCK;
    owner = G().panel;
  }
  std::wstring title = conSysLoadLanString(L"DLL_DISPLAY_VAR_WND");
  g_watch = CreateWindowExW(WS_EX_TOOLWINDOW, kWatchClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320,
                            240, owner && IsWindow(owner) ? owner : nullptr, nullptr, inst, nullptr);
  if (!g_watch) return;
  RECT rc;
  GetClientRect(g_watch, &rc);
  g_watchText = CreateWindowExW(0, L"EDIT", VariablesText().c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, rc.right,
                                rc.bottom, g_watch, nullptr, inst, nullptr);
  SendMessageW(g_watchText, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  SetTimer(g_watch, kRefresh, 250, nullptr);
}

void CONCALL conLocate(const int* where) {
  CON_LOG(where);
  CON_LOCK;
  Core& c = G();
  if (!where || (*where != 0 && *where != 1)) return;
  if (!c.power || c.estop || c.autoRun || c.feedHold || c.mode == SYSMODE_AUTO || RunUnderWay()) return;
  const Workpiece& w = WP();
  double target[3];
  if (IsMill()) {
    target[0] = *where == 0 ? 0 : -(w.length / 2 + 20);
    target[1] = 0;
    target[2] = 10;
  } else {
    target[0] = *where == 0 ? 0 : w.radius * 2 + 10;  // a diameter
    target[1] = 0;
    target[2] = *where == 0 ? 2 : 10;
  }
  double zero[3];
  RunPartZero(zero);
  for (int a = 0; a < 3; ++a) {
    if (a == 1 && !IsMill()) continue;
    c.mac[a] = ClampAxis(a, target[a] + zero[a], nullptr);
  }
  PostPositions();
}
