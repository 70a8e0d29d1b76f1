// CRuntimeClass: a class known by its name, able to make an object of itself.
// The document template creates its document, frame and view through these, so a
// lower library can name a class ("CMainFrame") that only a higher one defines.
//
//   class CMainFrame : public CFrameWnd { DECLARE_DYNCREATE(CMainFrame) ... };
//   IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)          // in the .cpp
//   const CRuntimeClass* rc = AfxFindRuntimeClass("CMainFrame");   // null if not linked
//   CWnd* wnd = rc->CreateObjectAs<CWnd>();
//
// A class registers itself when its object file is linked in: a program that wants a
// class by name must reference it somewhere (RUNTIME_CLASS) so the linker keeps it.
#pragma once

#include "PlatformTypes.h"

#include <type_traits>
#include <typeinfo>

class CWnd;
class CDocument;

class CRuntimeClass
{
public:
    using Factory = void* (*)();

    // Registers the class under its name; a later class of the same name replaces it.
    CRuntimeClass(LPCTSTR className, const CRuntimeClass* baseClass, Factory factory,
                  const std::type_info& rootType);
    CRuntimeClass(const CRuntimeClass&) = delete;
    CRuntimeClass& operator=(const CRuntimeClass&) = delete;
    ~CRuntimeClass();

    // A new object, as a pointer to Root (CWnd or CDocument); null when the class is of
    // another kind.
    template <class Root> Root* CreateObjectAs() const
    {
        if (*m_pRootType != typeid(Root))
        {
            return nullptr;
        }
        return static_cast<Root*>(m_pfnCreateObject());
    }
    static const CRuntimeClass* FromName(LPCTSTR className);

    LPCTSTR m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    Factory m_pfnCreateObject;
    const std::type_info* m_pRootType;
};

// Registers the class again (a no-op once its object file runs its registration). A
// program calls it for each class it wants made by name, so that the linker keeps it.
void AfxRegisterRuntimeClass(const CRuntimeClass* runtimeClass);

inline const CRuntimeClass* AfxFindRuntimeClass(LPCTSTR className)
{
    return CRuntimeClass::FromName(className);
}

// The framework class an object is handed out as: windows as CWnd, documents as CDocument.
template <class T>
using AfxRuntimeRoot = std::conditional_t<std::is_base_of_v<CWnd, T>, CWnd, CDocument>;

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNCREATE(cls)                                                                     \
public:                                                                                            \
    static const CRuntimeClass class##cls;                                                         \
    static void* CreateObject();

#define IMPLEMENT_DYNCREATE_IMPL(cls, basePtr)                                                     \
    void* cls::CreateObject()                                                                      \
    {                                                                                              \
        return static_cast<AfxRuntimeRoot<cls>*>(new cls);                                         \
    }                                                                                              \
    const CRuntimeClass cls::class##cls(#cls, basePtr, &cls::CreateObject,                         \
                                        typeid(AfxRuntimeRoot<cls>));

#define IMPLEMENT_DYNCREATE(cls, base) IMPLEMENT_DYNCREATE_IMPL(cls, RUNTIME_CLASS(base))
// For the framework's own first classes (CDocument, CFrameWnd, CView).
#define IMPLEMENT_DYNCREATE_ROOT(cls) IMPLEMENT_DYNCREATE_IMPL(cls, nullptr)
