// CMeshReader: the abstract reader of a mesh file. It holds the path, the mesh of the
// last read and whether that mesh was handed over.
//
//   CObjReader reader; reader.Load(path); CMesh* mesh = reader.Detach();  // null: no file
//
// While the mesh is not detached the reader owns it and deletes it. After Detach the
// caller owns it; the reader never touches it again. Besides the mesh, a read leaves
// m_error (why the file could not be opened or read, naming the file; empty when it was
// read to the end) and m_problems (what the read skipped, truncated or replaced, each
// with its 1-based line; line 0 stands for the file as a whole). A mesh too big for the
// memory there is gives no mesh, m_bOutOfMemory and m_error saying how much it needed.
#pragma once

#include "String.h"

#include <vector>

class CMesh;

struct CMeshProblem
{
    int m_nLine;
    CString m_message;
};

// "0.14 GB", "4.8 GB", "12 GB": an amount of memory for a message.
CString GigabytesText(double bytes);

class CMeshReader
{
public:
    // At most this many problems are kept; a last entry on line 0 tells how many more
    // there were.
    static constexpr int kMaxProblems = 1000;

    CMeshReader();
    CMeshReader(const CMeshReader&) = delete;
    CMeshReader& operator=(const CMeshReader&) = delete;
    virtual ~CMeshReader();

    virtual int Load(CString path) = 0;
    virtual int ReadFile() = 0;
    // Returns the mesh of the last read (null if none was created) and hands it over.
    CMesh* Detach();

    CString m_path;
    CMesh* m_pMesh;
    bool m_bDetached;
    CString m_error;
    std::vector<CMeshProblem> m_problems;
    int m_nProblems;     // all problems of the last read, kept or not
    bool m_bOutOfMemory; // the last read failed for want of memory: no mesh, m_error says so

protected:
    // Starts a read: clears the error and the problems.
    void ResetReport();
    void AddProblem(int line, CString message);
    // Finishes a read: adds the line-0 entry for problems that were not kept.
    void FinishReport();
    // Replaces the mesh of an earlier read (deleting it unless it was detached) by a new
    // one that the reader owns.
    void NewMesh();
};
