#include "CObjSource.h"

#include "StdioFile.h"

#include <algorithm>

size_t CObjFileSource::Read(char* pBuffer, size_t nCount)
{
    // Whole blocks go from the file straight into pBuffer; a request that ends within a
    // block would make the stream read that block into a buffer of its own and copy it.
    constexpr size_t kBlock = 4096;
    if (nCount >= 2 * kBlock)
    {
        nCount -= nCount % kBlock;
    }
    size_t total = 0;
    while (total < nCount)
    {
        UINT chunk = static_cast<UINT>(std::min<size_t>(nCount - total, 1u << 30));
        UINT got = m_file.Read(pBuffer + total, chunk);
        if (got == 0)
        {
            break;
        }
        total += got;
    }
    return total;
}

void CObjFileSource::Rewind()
{
    m_file.SeekToBegin();
}

size_t CObjMemorySource::Read(char* pBuffer, size_t nCount)
{
    size_t n = std::min(nCount, m_nSize - m_nPos);
    if (n > 0)
    {
        std::memcpy(pBuffer, m_pData + m_nPos, n);
    }
    m_nPos += n;
    return n;
}
