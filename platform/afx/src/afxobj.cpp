// Run-time class information for CObject and the classes declared with DECLARE_DYNAMIC.
#include "afxobj.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
// Registered classes; static initialisers run before any user code asks by name.
CRuntimeClass* g_firstClass = nullptr;
// The mutex is a function-local static, so it is built on first use. AFX_CLASSINIT objects in
// other source files may register before this file's own statics are set up, and a namespace-scope
// mutex could still be unconstructed then.
std::mutex& ClassListLock() {
  static std::mutex m;
  return m;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static AFX_CLASSINIT AfxClassInit_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

// Pushes the class onto the head of the list, so FromName meets the latest registration first.
// Only the pointer is stored, so the CRuntimeClass must outlive every lookup.
AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
  std::lock_guard<std::mutex> lock(ClassListLock());
  pNewClass->m_pNextClass = g_firstClass;
  g_firstClass = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// The walk starts at this class itself, so a class counts as derived from itself. A null base
// gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  if (!pBaseClass) return FALSE;
  for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
    if (c == pBaseClass) return TRUE;
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
  if (!lpszClassName) return nullptr;
  std::lock_guard<std::mutex> lock(ClassListLock());
  for (CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
    if (strcmp(c->m_lpszClassName, lpszClassName) == 0) return c;
  return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(const wchar_t* lpszClassName) {
  if (!lpszClassName) return nullptr;
  char narrow[256];
  // Length -1 makes the terminator part of the conversion, so narrow comes back terminated. A name
  // needing more than 256 bytes with its terminator makes the call return 0, and the lookup gives
  // nullptr.
  int n = WideCharToMultiByte(CP_ACP, 0, lpszClassName, -1, narrow, sizeof narrow, nullptr, nullptr);
  return n > 0 ? FromName(narrow) : nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName) {
  // FromName drops the list lock on return, so the factory runs unlocked and may itself look up
  // classes.
  CRuntimeClass* c = FromName(lpszClassName);
  return c ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(const wchar_t* lpszClassName) {
  CRuntimeClass* c = FromName(lpszClassName);
  return c ? c->CreateObject() : nullptr;
}

#ifdef _DEBUG
void AfxAssertFailed(const char* file, int line, const char* expr) {
  char text[512];
  snprintf(text, sizeof text, "ASSERT failed: %s (%s:%d)\n", expr, file, line);
  OutputDebugStringA(text);
  DebugBreak();
}
#endif
