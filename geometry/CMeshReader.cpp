/*
 * Keeps the problem report and the mesh ownership that concrete readers share: a read resets the
 * report, makes a new mesh, adds problems as it goes and finishes the report once at the end.
 */
#include "CMeshReader.h"

#include "CMesh.h"

CString GigabytesText(double bytes)
{
    const double gigabytes = bytes / 1e9;
    CString text;
    // The cut-offs sit where rounding would add a digit: 9.96e9 bytes gives "10 GB", not "10.0
    // GB".
    if (gigabytes >= 9.95)
    {
        text.Format("%.0f GB", gigabytes);
    }
    else if (gigabytes >= 0.995)
    {
        text.Format("%.1f GB", gigabytes);
    }
    else
    {
        text.Format("%.2f GB", gigabytes < 0.01 ? 0.01 : gigabytes);
    }
    return text;
}

CMeshReader::CMeshReader()
    : m_pMesh(nullptr), m_bDetached(false), m_nProblems(0), m_bOutOfMemory(false)
{
}

CMeshReader::~CMeshReader()
{
    if (m_pMesh && !m_bDetached)
    {
        delete m_pMesh;
    }
}

CMesh* CMeshReader::Detach()
{
    // Only the flag changes; m_pMesh keeps pointing at the mesh, so a second call returns the same
    // one.
    m_bDetached = true;
    return m_pMesh;
}

void CMeshReader::ResetReport()
{
    m_error.Empty();
    m_bOutOfMemory = false;
    m_problems.clear();
    m_nProblems = 0;
}

void CMeshReader::AddProblem(int line, CString message)
{
    // Counts past the cap too, since FinishReport derives the remainder from it: 1003 problems
    // leave 1000 entries plus "3 further problems are not listed".
    ++m_nProblems;
    if (m_nProblems <= kMaxProblems)
    {
        if (m_problems.capacity() == 0)
        {
            // A file with problems usually has several: fewer times to grow the list.
            m_problems.reserve(16);
        }
        m_problems.push_back(CMeshProblem{line, std::move(message)});
    }
}

void CMeshReader::FinishReport()
{
    if (m_nProblems > kMaxProblems)
    {
        CString more;
        const int further = m_nProblems - kMaxProblems;
        more.Format("%d further %s", further,
                    further == 1 ? "problem is not listed" : "problems are not listed");
        m_problems.push_back(CMeshProblem{0, more});
    }
}

void CMeshReader::NewMesh()
{
    if (m_pMesh && !m_bDetached)
    {
        delete m_pMesh;
    }
    m_pMesh = new CMesh;
    m_bDetached = false;
}
