#include "ReadSummary.h"

#include "CMeshReader.h"

CString ReadProblemsText(const CString& path, const CMeshReader& reader)
{
    CString text;
    if (!reader.m_error.IsEmpty())
    {
        text = reader.m_error + " (what was read before is kept)";
    }
    if (reader.m_nProblems > 0 && !reader.m_problems.empty())
    {
        const int slash = path.ReverseFind('/');
        const CString name = slash >= 0 ? path.Mid(slash + 1) : path;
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
        problems.Format("\"%s\": %d %s while reading%s: %s", name.GetString(), reader.m_nProblems,
                        reader.m_nProblems == 1 ? "problem" : "problems", where.GetString(),
                        first.m_message.GetString());
        text = text.IsEmpty() ? problems : text + "; " + problems;
    }
    return text;
}
