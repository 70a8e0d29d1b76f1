// CShapePreview: reads a shape file and draws its picture (RenderMeshPicture) on a thread
// of its own, so that a large file never holds up the dialog that shows it.
//
//   std::shared_ptr<CShapePreview> p = CShapePreview::Start(path, width, height);
//   ... later, on the dialog's thread:  if (p->IsDone() && p->HasPicture()) show(p->Pixels());
//   p->Cancel();   // no longer wanted: the read stops at its next chunk
//
// The worker owns what it uses (the preview object through its own reference, the reader
// and the mesh), so whoever started it may cancel it and let go at once, without waiting.
// A file that does not open, is no regular file, is empty (as the files of /proc say they
// are: those are not read), holds no face to draw, or does not fit in memory gives no
// picture; nothing is reported.
#pragma once

#include "String.h"

#include <atomic>
#include <memory>
#include <vector>

class CShapePreview
{
public:
    static std::shared_ptr<CShapePreview> Start(const CString& path, int width, int height);
    CShapePreview(const CShapePreview&) = delete;
    CShapePreview& operator=(const CShapePreview&) = delete;
    ~CShapePreview();

    void Cancel() { m_bCancel.store(true); }
    bool IsCancelled() const { return m_bCancel.load(); }
    // The worker has finished: the picture, if any, is ready to read.
    bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }
    // After IsDone: whether there is a picture, and its pixels (0x00RRGGBB, rows from the
    // top, width x height).
    bool HasPicture() const { return IsDone() && !m_pixels.empty(); }
    const std::vector<DWORD>& Pixels() const { return m_pixels; }
    const CString& GetPath() const { return m_path; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Bytes the read has taken from the file so far, both passes together.
    long long GetBytesRead() const { return m_nBytesRead.load(); }

    // Workers that have not yet finished, in the whole program (tests, shut-down).
    static int RunningWorkers();

private:
    class CCancellableSource;

    CShapePreview(const CString& path, int width, int height);
    void Run();

    const CString m_path;
    const int m_nWidth;
    const int m_nHeight;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bDone{false};
    std::atomic<long long> m_nBytesRead{0};
    std::vector<DWORD> m_pixels; // written by the worker before m_bDone
};
