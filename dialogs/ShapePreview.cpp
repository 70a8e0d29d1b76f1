#include "ShapePreview.h"

#include "CMesh.h"
#include "CObjReader.h"
#include "MeshPicture.h"
#include "StdioFile.h"

#include <new>
#include <thread>

namespace
{
std::atomic<int> g_nRunningWorkers{0};
} // namespace

// The file's bytes until the preview is cancelled, then the end: the reader finishes at
// once with what it has, and the worker throws that away.
class CShapePreview::CCancellableSource : public CObjSource
{
public:
    CCancellableSource(CObjSource& source, CShapePreview& preview)
        : m_source(source), m_preview(preview)
    {
    }
    size_t Read(char* pBuffer, size_t nCount) override
    {
        if (m_preview.IsCancelled())
        {
            return 0;
        }
        size_t got = m_source.Read(pBuffer, nCount);
        m_preview.m_nBytesRead.fetch_add(static_cast<long long>(got));
        return got;
    }
    void Rewind() override { m_source.Rewind(); }
    size_t MaxBytes() const override { return m_source.MaxBytes(); }

private:
    CObjSource& m_source;
    CShapePreview& m_preview;
};

CShapePreview::CShapePreview(const CString& path, int width, int height)
    : m_path(path), m_nWidth(width), m_nHeight(height)
{
}

CShapePreview::~CShapePreview() = default;

int CShapePreview::RunningWorkers()
{
    return g_nRunningWorkers.load();
}

std::shared_ptr<CShapePreview> CShapePreview::Start(const CString& path, int width, int height)
{
    std::shared_ptr<CShapePreview> preview(new CShapePreview(path, width, height));
    ++g_nRunningWorkers;
    try
    {
        std::thread([preview]() { preview->Run(); }).detach();
    }
    catch (const std::exception&)
    {
        // No thread to be had: no picture, as for a file that does not read.
        --g_nRunningWorkers;
        preview->m_bDone.store(true, std::memory_order_release);
    }
    return preview;
}

void CShapePreview::Run()
{
    std::vector<DWORD> pixels;
    try
    {
        CStdioFile file;
        // A file of no bytes holds nothing to draw, and is not read: the files of /proc
        // say so of themselves, and reading some of them (/proc/kmsg) waits for ever.
        if (file.Open(m_path, CStdioFile::modeRead | CStdioFile::typeText) &&
            file.IsRegularFile() && file.Seek(0, CStdioFile::end) > 0)
        {
            file.SeekToBegin();
            CObjFileSource fileSource(file);
            CCancellableSource source(fileSource, *this);
            CObjReader reader;
            reader.LoadFromSource(source);
            file.Close();
            CMesh* mesh = reader.m_pMesh; // the reader's, deleted with it
            if (mesh && reader.m_error.IsEmpty() && !IsCancelled())
            {
                RenderMeshPicture(*mesh, m_nWidth, m_nHeight, pixels, &m_bCancel);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        pixels.clear(); // too large for memory: no picture
    }
    catch (...)
    {
        pixels.clear();
    }
    if (IsCancelled())
    {
        pixels.clear();
    }
    m_pixels = std::move(pixels);
    m_bDone.store(true, std::memory_order_release);
    --g_nRunningWorkers;
}
