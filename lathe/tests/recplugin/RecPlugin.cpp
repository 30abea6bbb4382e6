// A recording panel plug-in for the host's tests. What it reports and does comes from the ini
// file beside it (same name, ".ini"), section [PLUGIN]:
//   family=Name                 family name
//   models=A:0:0,B:3:1          model name : variant count : SubSysID, in menu order
//   millmodels=M:0:0            the models on a milling machine (default: the same as models)
//   panel=1                     1 creates a panel window in sysCreatDlg, 0 creates none
//   width=300 height=400        the panel's own size (used when the host passes 0 x 0)
//   subpanel=0                  n > 0: sysCreatSubSysPanel makes a sub-panel n pixels high
//   fileopened=0                what sysCheckIfFileOpened answers
//   autorun=0                   1: sysCreatDlg leaves the core in an automatic run (a long dwell)
//   logvmc=1                    0: sysVMC2PC only counts (the count is logged by sysDestroyDlg)
//   closeanswer=0               what the panel window answers the host's question before it goes
//   log=path                    the log file; default rec.log beside the DLL
// Every sys* call appends one line to the log:  <dll> <function>(<arguments>) tid=<thread> core=<n>
// where n is the length of the controller core's call log at that moment, so the test can place
// the plug-in's calls among the core's.
#include <afx.h>

#include <SysPlugin.h>
#include <controllor.h>
#include <controllor_test.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

HINSTANCE g_hInst = nullptr;
std::wstring g_name, g_ini, g_log;
HWND g_hPanel = nullptr;
HWND g_hParent = nullptr;
CWnd* g_pSubPanel = nullptr;  // a framework window object, as the host reads it
LampCallBack g_pfnLamp = nullptr;
CoolantCallBack g_pfnCoolant = nullptr;
std::atomic<long> g_vmcCount{0};
std::atomic<bool> g_alive{false};
const wchar_t kPanelClass[] = L"RecPanel";

std::wstring IniText(const wchar_t* key, const wchar_t* def = L"") {
  wchar_t buf[1024] = {0};
  ::GetPrivateProfileStringW(L"PLUGIN", key, def, buf, 1024, g_ini.c_str());
  return buf;
}
int IniInt(const wchar_t* key, int def) { return (int)::GetPrivateProfileIntW(L"PLUGIN", key, def, g_ini.c_str()); }

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

void Append(const std::string& line) {
  HANDLE h = ::CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(h, line.data(), (DWORD)line.size(), &written, nullptr);
  ::CloseHandle(h);
}

void Log(const char* fn, const std::wstring& args, bool core = true) {
  char tail[64];
  if (core)
    snprintf(tail, sizeof(tail), " tid=%lu core=%d\n", (unsigned long)::GetCurrentThreadId(), conTestLogCount());
  else
    snprintf(tail, sizeof(tail), " tid=%lu\n", (unsigned long)::GetCurrentThreadId());
  Append(Utf8(g_name) + " " + fn + "(" + Utf8(args) + ")" + tail);
}

std::wstring Num(long long v) { return std::to_wstring(v); }
std::wstring Ptr(const void* p) { return p != nullptr ? L"set" : L"null"; }
// What the parent's scroll bars cover: the host's scroll area once it has set it.
std::wstring ScrollOf(HWND parent) {
  SCROLLINFO h{}, v{};
  h.cbSize = v.cbSize = sizeof(SCROLLINFO);
  h.fMask = v.fMask = SIF_RANGE;
  if (parent == nullptr || !::GetScrollInfo(parent, SB_HORZ, &h)) h.nMax = 0;
  if (parent == nullptr || !::GetScrollInfo(parent, SB_VERT, &v)) v.nMax = 0;
  return L" hmax=" + std::to_wstring(h.nMax) + L" vmax=" + std::to_wstring(v.nMax);
}

std::wstring Hex(const void* p) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%llx", (unsigned long long)(uintptr_t)p);
  return buf;
}

LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static const UINT closeQuery = ::RegisterWindowMessageW(SYS_PANEL_CLOSE_QUERY);
  if (m == closeQuery) {
    const int answer = IniInt(L"closeanswer", 0);
    Log("closequery", L"answer=" + std::to_wstring(answer));
    return answer;
  }
  if (m == WM_ERASEBKGND) {
    RECT rc;
    ::GetClientRect(h, &rc);
    HBRUSH b = ::CreateSolidBrush(RGB(0x20, 0xA0, 0x40));
    ::FillRect((HDC)w, &rc, b);
    ::DeleteObject(b);
    return 1;
  }
  return ::DefWindowProcW(h, m, w, l);
}

struct Model {
  std::wstring name;
  int variants = 0;
  int subSysId = 0;
};

std::vector<Model> Models() {
  std::vector<Model> out;
  std::wstring text = IniText(L"models");
  const ConMachineParams* params = conGetMachineParams();
  if (params != nullptr && params->machineKind == 1 && !IniText(L"millmodels").empty()) text = IniText(L"millmodels");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L',', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring item = text.substr(start, end - start);
    Model m;
    size_t c1 = item.find(L':');
    m.name = item.substr(0, c1);
    if (c1 != std::wstring::npos) {
      size_t c2 = item.find(L':', c1 + 1);
      m.variants = _wtoi(item.substr(c1 + 1).c_str());
      if (c2 != std::wstring::npos) m.subSysId = _wtoi(item.substr(c2 + 1).c_str());
    }
    if (!m.name.empty()) out.push_back(m);
    start = end + 1;
  }
  return out;
}

}  // namespace

// The sub-panel is a framework window; the module needs its application object for that.
CWinApp theApp;

BOOL WINAPI DllMain(HINSTANCE hInst, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_hInst = hInst;
    wchar_t path[MAX_PATH] = {0};
    ::GetModuleFileNameW(hInst, path, MAX_PATH);
    std::wstring full = path;
    size_t slash = full.find_last_of(L'\\');
    g_name = full.substr(slash + 1);
    g_ini = full.substr(0, full.size() - 4) + L".ini";
    g_log = IniText(L"log");
    if (g_log.empty()) g_log = full.substr(0, slash) + L"\\rec.log";
    g_alive = true;
    Log("load", L"", false);
  } else if (reason == DLL_PROCESS_DETACH) {
    g_alive = false;
    ::UnregisterClassW(kPanelClass, g_hInst);
    Log("unload", L"", false);
  }
  return TRUE;
}

SYS_PLUGIN_EXPORT void sysPlugin(SysPluginInfo* info) {
  Log("sysPlugin", L"entries=" + Ptr(info->entries) + L" count=" + Num(info->count));
  std::wstring family = IniText(L"family", L"Rec");
  lstrcpynW(info->family, family.c_str(), 32);
  std::vector<Model> models = Models();
  info->count = (uint8_t)models.size();
  info->entries = models.empty() ? nullptr : new SysModelEntry[models.size()];
  for (size_t i = 0; i < models.size(); ++i) {
    memset(&info->entries[i], 0, sizeof(SysModelEntry));
    lstrcpynW(info->entries[i].name, models[i].name.c_str(), 16);
    info->entries[i].variantCount = (uint8_t)models[i].variants;
    info->entries[i].subSysId = (uint8_t)models[i].subSysId;
  }
}

SYS_PLUGIN_EXPORT uint8_t sysSetMachineControllorInstance(void* controller) {
  Log("sysSetMachineControllorInstance", L"controller=" + Ptr(controller));
  return 0;
}

SYS_PLUGIN_EXPORT void sysCreatDlg(HWND* parent, int* x, int* y, const uint8_t* model, int* width, int* height) {
  Log("sysCreatDlg", L"parent=" + Hex(*parent) + L" x=" + Num(*x) + L" y=" + Num(*y) + L" model=" + Num(*model) +
                         L" width=" + Num(*width) + L" height=" + Num(*height));
  g_hParent = *parent;
  if (IniInt(L"panel", 1) != 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = g_hInst;
    wc.lpszClassName = kPanelClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
    int w = *width, h = *height;
    if (w == 0 || h == 0) {
      w = IniInt(L"width", 300);
      h = IniInt(L"height", 400);
    }
    g_hPanel = ::CreateWindowExW(0, kPanelClass, g_name.c_str(), WS_CHILD | WS_VISIBLE, *x, *y, w, h, *parent, nullptr,
                                 g_hInst, nullptr);
  }
  if (IniInt(L"autorun", 0) != 0) {
    // A dwell far longer than any test: the run stays under way until the program ends.
    conOnPowerOnControllor(1);
    conSysModeSelect(2);
    int kind = 0;
    const bool analysed = conSysAnalysis(&kind, L"O0001", L"G04 X99999.\r\nM30\r\n");
    conOnCycStart();
    Log("autorun", std::wstring(L"analysed=") + (analysed ? L"1" : L"0") + L" running=" + (conIsAutoRun() ? L"1" : L"0"));
  }
}

SYS_PLUGIN_EXPORT void* sysGetSYSInstance() {
  Log("sysGetSYSInstance", L"");
  return g_hPanel;
}

SYS_PLUGIN_EXPORT void sysDestroyDlg() {
  Log("sysDestroyDlg", L"panel=" + Ptr(g_hPanel) + L" vmc=" + Num(g_vmcCount.load()));
  if (g_hPanel != nullptr) ::DestroyWindow(g_hPanel);
  g_hPanel = nullptr;
}

SYS_PLUGIN_EXPORT void sysCreatSubSysPanel(HWND parent, int x, int y, int reserved1, int reserved2, int panel) {
  // The host has sized its scroll area by now: say what the scroll bars of the parent cover.
  Log("sysCreatSubSysPanel", L"parent=" + Hex(parent) + L" x=" + Num(x) + L" y=" + Num(y) + L" r1=" + Num(reserved1) +
                                 L" r2=" + Num(reserved2) + L" panel=" + Num(panel) + ScrollOf(parent));
  const int height = IniInt(L"subpanel", 0);
  if (height > 0 && g_pSubPanel == nullptr) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    g_pSubPanel = new CWnd;
    CRect rc(x, y, x + IniInt(L"width", 300), y + height);
    if (!g_pSubPanel->CreateEx(0, L"STATIC", L"sub", WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent), 1)) {
      delete g_pSubPanel;
      g_pSubPanel = nullptr;
    }
  }
}

SYS_PLUGIN_EXPORT void* sysGetSubSysPanelInstance() {
  Log("sysGetSubSysPanelInstance", L"");
  return g_pSubPanel;
}

SYS_PLUGIN_EXPORT void sysDestroySubSysPanel() {
  Log("sysDestroySubSysPanel", L"");
  if (g_pSubPanel == nullptr) return;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  g_pSubPanel->DestroyWindow();
  delete g_pSubPanel;
  g_pSubPanel = nullptr;
}

SYS_PLUGIN_EXPORT int sysDllPreTranslateMessage(tagMSG* msg) {
  if (msg->message != WM_TIMER && msg->message != WM_PAINT)
    Log("sysDllPreTranslateMessage", L"msg=" + Num(msg->message) + L" wParam=" + Num((long long)msg->wParam) +
                                         L" panel=" + Ptr(g_hPanel));
  return FALSE;
}

SYS_PLUGIN_EXPORT void sysSetCoolantCallBack(CoolantCallBack fn) {
  g_pfnCoolant = fn;
  Log("sysSetCoolantCallBack", L"fn=" + Ptr(reinterpret_cast<void*>(fn)));
}

SYS_PLUGIN_EXPORT void sysPC2VMC(LampCallBack fn) {
  g_pfnLamp = fn;
  Log("sysPC2VMC", L"fn=" + Ptr(reinterpret_cast<void*>(fn)));
}

SYS_PLUGIN_EXPORT void sysVMC2PC(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2, const uint8_t* state) {
  g_vmcCount.fetch_add(1);
  // The host promises a loaded module with a panel; anything else is logged for the test to see.
  if (!g_alive.load() || g_hPanel == nullptr)
    Log("sysVMC2PC-without-panel", L"", false);
  else if (IniInt(L"logvmc", 1) != 0)
    Log("sysVMC2PC", L"b0=" + Num(*b0) + L" key=" + Num(*keyCode) + L" b2=" + Num(*b2) + L" state=" + Num(*state));
}

SYS_PLUGIN_EXPORT int sysGetChildRect(int* left, int* top, int* right, int* bottom) {
  Log("sysGetChildRect", L"panel=" + Ptr(g_hPanel) + ScrollOf(g_hParent));
  if (g_hPanel == nullptr) return 0;
  RECT rc;
  ::GetClientRect(g_hPanel, &rc);
  *left = rc.left;
  *top = rc.top;
  *right = rc.right;
  *bottom = rc.bottom;
  return rc.right;
}

SYS_PLUGIN_EXPORT int sysCheckIfFileOpened() {
  Log("sysCheckIfFileOpened", L"");
  return IniInt(L"fileopened", 0) != 0 ? TRUE : FALSE;
}

SYS_PLUGIN_EXPORT void sysImportCnc(const wchar_t* fullPath, const wchar_t* fileName) {
  Log("sysImportCnc", std::wstring(L"path=") + fullPath + L" name=" + fileName);
}

SYS_PLUGIN_EXPORT int sysExprotCnc(const wchar_t* fullTargetPath) {
  Log("sysExprotCnc", std::wstring(L"path=") + fullTargetPath);
  return 1;
}

SYS_PLUGIN_EXPORT void sysSetFont(int value) { Log("sysSetFont", L"value=" + Num(value)); }
