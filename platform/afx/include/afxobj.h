// CObject and run-time class information (RUNTIME_CLASS, DECLARE_DYNAMIC, DECLARE_DYNCREATE).
#pragma once
#include "afxtypes.h"

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* (*m_pfnGetBaseClass)();
  CRuntimeClass* m_pNextClass;  // chain of every registered class, for FromName

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
  static CRuntimeClass* FromName(const char* lpszClassName);
  static CRuntimeClass* FromName(const wchar_t* lpszClassName);
  static CObject* CreateObject(const char* lpszClassName);
  static CObject* CreateObject(const wchar_t* lpszClassName);
};

// Registers a class in the chain FromName walks; one static instance per IMPLEMENT_ macro.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                      \
 public:                                                 \
  static CRuntimeClass class##class_name;                \
  static CRuntimeClass* GetThisClass();                  \
  virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew)                          \
  static CRuntimeClass* AfxBaseOf_##class_name() { return RUNTIME_CLASS(base_class_name); }   \
  CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name),     \
                                                 0xFFFF, pfnNew, &AfxBaseOf_##class_name,     \
                                                 nullptr};                                       \
  static AFX_CLASSINIT AfxClassInit_##class_name(&class_name::class##class_name);                  \
  CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }          \
  CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)               \
  CObject* class_name::CreateObject() { return new class_name; }       \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, class_name::CreateObject)

// Serialization is not part of this framework; DECLARE_SERIAL is deliberately absent.

// Diagnostic dumps are not kept; Dump exists so overrides written in the MFC manner compile.
class CDumpContext {};

class CObject {
 public:
  static CRuntimeClass classCObject;
  static CRuntimeClass* GetThisClass() { return &classCObject; }
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext&) const {}

 protected:
  CObject() = default;
  // MFC objects are not copyable unless a class says so.
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Checked downcast: null when the object is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
inline CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return (pObject != nullptr && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}
