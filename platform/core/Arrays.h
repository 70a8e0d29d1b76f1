// CWordArray, CDWordArray and CPtrArray: growable arrays of unsigned 16-bit values, of
// unsigned 32-bit values and of pointers.
// Indices are 32-bit signed; GetAt and operator[] do not check them.
#pragma once

#include "PlatformTypes.h"

#include <cstddef>
#include <vector>

template <typename T> class CTypedArray
{
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    // The growth hint is accepted for compatibility; the vector grows geometrically.
    void SetSize(int newSize, int growBy = -1)
    {
        (void)growBy;
        m_data.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
        if (newSize <= 0)
        {
            m_data.shrink_to_fit();
        }
    }
    int Add(T value)
    {
        m_data.push_back(value);
        return GetSize() - 1;
    }
    T GetAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    T& operator[](int i) { return m_data[static_cast<size_t>(i)]; }
    T operator[](int i) const { return m_data[static_cast<size_t>(i)]; }
    void RemoveAll()
    {
        m_data.clear();
        m_data.shrink_to_fit();
    }
    const T* GetData() const { return m_data.data(); }
    void Reserve(int n) { m_data.reserve(n > 0 ? static_cast<size_t>(n) : 0); }

private:
    std::vector<T> m_data;
};

class CWordArray : public CTypedArray<WORD>
{
};

class CDWordArray : public CTypedArray<DWORD>
{
};

class CPtrArray : public CTypedArray<void*>
{
};
