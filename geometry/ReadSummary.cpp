/*
 * Builds the status bar sentences about a read. HeadReadText puts the missing-faces notice first
 * and appends what ReadProblemsText makes of the reader's error and problem list; both join their
 * parts with "; " and return an empty string when there is nothing to tell.
 */
#include "ReadSummary.h"

#include "CMesh.h"
#include "CMeshReader.h"

CString QuotedFileName(const CString& path)
{
    // Without a slash the search gives -1 and the whole path is quoted; for "models/head.obj" it
    // gives 6, so the name starts at 7.
    const int slash = path.ReverseFind('/');
    return "\"" + (slash >= 0 ? path.Mid(slash + 1) : path) + "\"";
}

CString ReadProblemsText(const CString& path, const CMeshReader& reader, bool bNamed)
{
    CString text;
    if (!reader.m_error.IsEmpty())
    {
        text = reader.m_error + " (what was read before is kept)";
    }
    if (reader.m_nProblems > 0 && !reader.m_problems.empty())
    {
        const CMeshProblem& first = reader.m_problems.front();
        CString where;
        if (first.m_nLine > 0)
        {
            where.Format(reader.m_nProblems == 1 ? ", on line %d" : "; the first, on line %d",
                         first.m_nLine);
        }
        else if (reader.m_nProblems > 1)
        {
            where = "; the first";
        }
        CString problems;
        problems.Format("%d %s while reading%s: %s", reader.m_nProblems,
                        reader.m_nProblems == 1 ? "problem" : "problems", where.GetString(),
                        first.m_message.GetString());
        if (bNamed)
        {
            problems = QuotedFileName(path) + ": " + problems;
        }
        text = text.IsEmpty() ? problems : text + "; " + problems;
    }
    return text;
}

CString HeadReadText(const CString& path, const CMeshReader& reader, const CMesh& head)
{
    const bool faceless = head.m_nFaces == 0;
    CString text;
    if (faceless)
    {
        text = QuotedFileName(path) + " has no faces: the head view shows nothing";
    }
    const CString problems = ReadProblemsText(path, reader, !faceless);
    if (!problems.IsEmpty())
    {
        text = text.IsEmpty() ? problems : text + "; " + problems;
    }
    return text;
}
