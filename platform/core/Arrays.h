// CWordArray, CDWordArray and CPtrArray: growable arrays of unsigned 16-bit values, of
// unsigned 32-bit values and of pointers.
// Indices are 32-bit signed; GetAt and operator[] do not check them. Growing past the
// memory there is throws std::bad_alloc.
#pragma once

#include "PlatformTypes.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

// The arrays' storage comes from malloc: a size taken from a file that is too big then
// throws std::bad_alloc under AddressSanitizer too, whose operator new aborts instead.
template <typename T> struct CHeapAllocator
{
    using value_type = T;
    CHeapAllocator() = default;
    template <typename U> CHeapAllocator(const CHeapAllocator<U>&) {}
    T* allocate(size_t n)
    {
        void* p = n <= static_cast<size_t>(-1) / sizeof(T) ? std::malloc(n > 0 ? n * sizeof(T) : 1)
                                                           : nullptr;
        if (!p)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <typename U> bool operator==(const CHeapAllocator<U>&) const { return true; }
};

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
    std::vector<T, CHeapAllocator<T>> m_data;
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
