/*
 * Maps class names to their CRuntimeClass objects, which enter themselves on construction and
 * leave on destruction; the map points to them and owns none.
 */
#include "RuntimeClass.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, const CRuntimeClass*>& Registry()
{
    // The first registration builds the map inside its constructor, so at exit the map outlives
    // the static class objects whose destructors use it.
    static std::map<std::string, const CRuntimeClass*> registry;
    return registry;
}
} // namespace

CRuntimeClass::CRuntimeClass(LPCTSTR className, const CRuntimeClass* baseClass, Factory factory,
                             const std::type_info& rootType)
    : m_lpszClassName(className), m_pBaseClass(baseClass), m_pfnCreateObject(factory),
      m_pRootType(&rootType)
{
    Registry()[className] = this;
}

CRuntimeClass::~CRuntimeClass()
{
    auto it = Registry().find(m_lpszClassName);
    // A later class of the same name may have taken the entry, which must then stay.
    if (it != Registry().end() && it->second == this)
    {
        Registry().erase(it);
    }
}

const CRuntimeClass* CRuntimeClass::FromName(LPCTSTR className)
{
    if (!className)
    {
        return nullptr;
    }
    auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}

void AfxRegisterRuntimeClass(const CRuntimeClass* runtimeClass)
{
    if (runtimeClass)
    {
        Registry()[runtimeClass->m_lpszClassName] = runtimeClass;
    }
}
