// Add Blend Shapes: the set's order and names, the reads on the worker pool, the checks
// and registration of each file, and the summary.
#include "BlendShapeSet.h"

#include "BlendShape.h"
#include "BlendShapeListBox.h"
#include "BlendShapeProgressDlg.h"
#include "CMesh.h"
#include "CommandIds.h"
#include "CommonDialogs.h"
#include "FrameWnd.h"
#include "MeshTopology.h"
#include "MessageBox.h"
#include "ReadSummary.h"
#include "VelmoraApp.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <new>

// ---------------------------------------------------------------- names and order

bool BlendShapeNaturalLess(const CString& a, const CString& b)
{
    const char* p = a.GetString();
    const char* q = b.GetString();
    while (*p && *q)
    {
        const bool dp = std::isdigit(static_cast<unsigned char>(*p)) != 0;
        const bool dq = std::isdigit(static_cast<unsigned char>(*q)) != 0;
        if (dp && dq)
        {
            // Numbers by value: leading zeros aside, the longer run is the larger.
            while (*p == '0')
            {
                ++p;
            }
            while (*q == '0')
            {
                ++q;
            }
            const char* ep = p;
            const char* eq = q;
            while (std::isdigit(static_cast<unsigned char>(*ep)))
            {
                ++ep;
            }
            while (std::isdigit(static_cast<unsigned char>(*eq)))
            {
                ++eq;
            }
            if (ep - p != eq - q)
            {
                return ep - p < eq - q;
            }
            for (; p < ep; ++p, ++q)
            {
                if (*p != *q)
                {
                    return *p < *q;
                }
            }
            continue;
        }
        const int cp = std::tolower(static_cast<unsigned char>(*p));
        const int cq = std::tolower(static_cast<unsigned char>(*q));
        if (cp != cq)
        {
            return cp < cq;
        }
        ++p;
        ++q;
    }
    if (*p || *q)
    {
        return *q != 0;
    }
    // Equal but for case or leading zeros: a fixed order all the same.
    return std::string(a.GetString()) < std::string(b.GetString());
}

CString BlendShapeNameFromPath(const CString& path)
{
    std::string s = path.GetString();
    const size_t slash = s.find_last_of('/');
    if (slash != std::string::npos)
    {
        s.erase(0, slash + 1);
    }
    const size_t dot = s.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
    {
        s.erase(dot);
    }
    return CString(s.c_str());
}

namespace
{
// New blend shape's message as one paragraph of the summary: what was refused and why,
// without the advice that follows.
CString OneParagraph(const CString& text)
{
    const std::string& s = text.str();
    const size_t first = s.find("\n\n");
    if (first == std::string::npos)
    {
        return text;
    }
    std::string head = s.substr(0, first);
    const std::string ending = "was not added.";
    if (head.size() >= ending.size() &&
        head.compare(head.size() - ending.size(), ending.size(), ending) == 0)
    {
        // "The blend shape "x" was not added." and the reason in the next paragraph.
        const size_t second = s.find("\n\n", first + 2);
        head += " ";
        head += s.substr(first + 2, second == std::string::npos ? std::string::npos
                                                                 : second - first - 2);
    }
    return CString(head);
}
} // namespace

// ---------------------------------------------------------------- the read of one file

// The read of one file of the set on a worker (the head does not change while the set's
// modal progress runs). First the read matches its faces with the head's as it goes
// (CMesh::MatchFacesWith) and keeps only vertices and normals; when that read is clean
// (no problem, every counted line read) and has the head's counts and faces, its deltas
// are made in its own arrays (MakeMatchedBlendShapeDeltas, which also tells the head
// renumbered from a target in one pass) and the mesh freed. Anything else is read
// again whole, as New blend shape reads it, and checked as New blend shape checks it:
// its faces compared with the head's, and, when they are the same and it fits, its
// deltas made and the mesh freed, so that a file read and waiting for its turn holds
// only its deltas, and a refused one keeps its mesh for the message.
class CBlendShapeReadJob : public CObjReadJob
{
public:
    CBlendShapeReadJob(CString path, const CMesh* head) : CObjReadJob(std::move(path)), m_pHead(head)
    {
    }
    ~CBlendShapeReadJob() override { ReleaseBlendShape(m_pRecord); }

    void Run() override
    {
        try
        {
            if (RunMatchingFaces())
            {
                return;
            }
        }
        catch (const std::bad_alloc&)
        {
            // The whole read below says what the memory is short of, as ever.
            ReleaseBlendShape(m_pRecord);
            m_pRecord = nullptr;
        }
        m_reader.m_pFacesToMatch = nullptr;
        CFullReadTurn turn;
        CObjReadJob::Run();
        const CMesh* target = m_reader.m_pMesh;
        if (!m_pHead || !target || target->m_nVertices != m_pHead->m_nVertices ||
            target->m_nNormals != m_pHead->m_nNormals || target->m_nVertices == 0)
        {
            return;
        }
        try
        {
            m_topology = CompareTopology(*m_pHead, *target);
            m_bCompared = true;
            if (!m_topology.m_bSameFaces || m_topology.m_bPermutedVertices)
            {
                return; // refused: the mesh stays for the message
            }
            MakeRecord();
        }
        catch (const std::bad_alloc&)
        {
            m_bCompareOutOfMemory = true;
        }
    }

    // The read that matches faces: the bytes of its vertices and normals, which become
    // the deltas (no more than the whole read would take). A read in flight thus holds
    // little more than its deltas, and a read for each core fits in the pool's budget.
    double EstimatedBytes() const override
    {
        const double whole = CObjReadJob::EstimatedBytes();
        if (!m_pHead)
        {
            return whole;
        }
        const double matched = sizeof(CVector3) *
                               (static_cast<double>(m_pHead->m_nVertices) + m_pHead->m_nNormals);
        return std::min(whole, matched);
    }

    double HeldBytes() const override
    {
        if (m_pRecord)
        {
            return sizeof(CVector3) *
                   (static_cast<double>(m_pRecord->m_nVertexDeltas) + m_pRecord->m_nNormalDeltas);
        }
        return CObjReadJob::HeldBytes();
    }

private:
    // The whole reads a set falls back to hold about three times what the pool counts
    // for a read that matches faces: a few at a time, so that a set of misfits stays
    // within the memory the pool allows.
    class CFullReadTurn
    {
    public:
        static constexpr int kAtOnce = 3;
        CFullReadTurn()
        {
            std::unique_lock<std::mutex> lock(Mutex());
            Changed().wait(lock, [] { return Running() < kAtOnce; });
            ++Running();
        }
        ~CFullReadTurn()
        {
            {
                std::lock_guard<std::mutex> lock(Mutex());
                --Running();
            }
            Changed().notify_one();
        }
        CFullReadTurn(const CFullReadTurn&) = delete;
        CFullReadTurn& operator=(const CFullReadTurn&) = delete;

    private:
        static std::mutex& Mutex()
        {
            static std::mutex mutex;
            return mutex;
        }
        static std::condition_variable& Changed()
        {
            static std::condition_variable changed;
            return changed;
        }
        static int& Running()
        {
            static int running = 0;
            return running;
        }
    };

    // True when the read that matches faces settled the file: it fits, and m_pRecord has
    // its deltas (or m_nMade says why not). False: the file is to be read whole.
    bool RunMatchingFaces()
    {
        if (!m_pHead || m_pHead->m_nVertices == 0 || m_pHead->m_nFaces == 0)
        {
            return false;
        }
        m_reader.m_pFacesToMatch = m_pHead;
        CObjReadJob::Run();
        const CMesh* target = m_reader.m_pMesh;
        const CObjReader& r = m_reader;
        if (!target || !r.m_error.IsEmpty() || r.m_bOutOfMemory || r.m_nProblems != 0 ||
            !r.m_problems.empty() || target->m_nVertices != r.m_nVertexLines ||
            target->m_nNormals != r.m_nNormalLines || target->m_nTexCoords != r.m_nTexCoordLines ||
            target->m_nFaces != r.m_nFaceLines || target->m_nVertices != m_pHead->m_nVertices ||
            target->m_nNormals != m_pHead->m_nNormals ||
            target->GetFirstFaceDifference() >= 0)
        {
            return false;
        }
        m_pRecord = new BlendShape;
        m_pRecord->m_fileName = m_path;
        m_pRecord->m_name = BlendShapeNameFromPath(m_path);
        m_pRecord->m_pTargetMesh = m_reader.Detach();
        if (MakeMatchedBlendShapeDeltas(*m_pRecord, *m_pHead) != 0)
        {
            ReleaseBlendShape(m_pRecord);
            m_pRecord = nullptr;
            return false;
        }
        m_nMade = 0;
        ReleaseBlendShapeTarget(m_pRecord);
        m_topology = CTopologyComparison{};
        m_bCompared = true;
        return true;
    }

    void MakeRecord()
    {
        m_pRecord = new BlendShape;
        m_pRecord->m_fileName = m_path;
        m_pRecord->m_name = BlendShapeNameFromPath(m_path);
        m_pRecord->m_pTargetMesh = m_reader.Detach();
        m_nMade = MakeBlendShapeDeltas(*m_pRecord, *m_pHead);
        ReleaseBlendShapeTarget(m_pRecord);
    }

public:
    const CMesh* m_pHead;
    CTopologyComparison m_topology;
    bool m_bCompared = false;
    bool m_bCompareOutOfMemory = false;
    // Made on the worker for a file that fits: names and deltas, no target; m_nMade is
    // what MakeBlendShapeDeltas gave.
    BlendShape* m_pRecord = nullptr;
    int m_nMade = -1;
};

// ---------------------------------------------------------------- the run

CBlendShapeSetRun::CBlendShapeSetRun(CBlendShapeListBox& list, std::vector<CString> paths,
                                     int threads, std::function<void(int)> added,
                                     std::function<void(const CString&)> status)
    : m_list(list), m_paths(std::move(paths)), m_onAdded(std::move(added)),
      m_onStatus(std::move(status))
{
    std::vector<std::unique_ptr<CReadJob>> jobs;
    jobs.reserve(m_paths.size());
    for (const CString& path : m_paths)
    {
        jobs.push_back(std::make_unique<CBlendShapeReadJob>(path, theApp.m_pHeadMesh));
    }
    m_pPool = std::make_unique<CReadPool>(std::move(jobs), threads);
}

CBlendShapeSetRun::~CBlendShapeSetRun() = default;

void CBlendShapeSetRun::Start()
{
    m_pPool->Start();
}

bool CBlendShapeSetRun::IsFinished() const
{
    return m_bCancelled || m_bStopped || m_nDone >= GetCount();
}

bool CBlendShapeSetRun::IsReading() const
{
    return m_pPool->IsRunning();
}

int CBlendShapeSetRun::GetMaxReadsInFlight() const
{
    return m_pPool->GetMaxRunning();
}

void CBlendShapeSetRun::Cancel()
{
    if (!IsFinished())
    {
        m_bCancelled = true;
    }
    m_pPool->Cancel();
}

bool CBlendShapeSetRun::Step(int waitMs)
{
    if (IsFinished())
    {
        return false;
    }
    if (theApp.m_blendShapes.GetSize() >= kMaxBlendShapes)
    {
        CString reason;
        reason.Format("the head already has %d blend shapes, the most it takes", kMaxBlendShapes);
        m_pPool->Cancel();
        RefuseRest(reason);
        return true;
    }
    std::unique_ptr<CReadJob> taken;
    if (!m_pPool->TakeNext(taken, waitMs))
    {
        return false;
    }
    auto& job = static_cast<CBlendShapeReadJob&>(*taken);
    try
    {
        Handle(job);
    }
    catch (const std::bad_alloc&)
    {
        m_bStopped = true;
        m_stopReason.Format("There was not enough memory to add \"%s\"; the set stopped there.",
                            job.m_path.GetString());
    }
    ++m_nDone;
    if (m_bStopped)
    {
        m_pPool->Cancel();
        RefuseRest("not read: the set stopped for want of memory");
    }
    return true;
}

void CBlendShapeSetRun::Refuse(const CString& path, const CString& reason)
{
    m_refused.push_back(CRefused{path, reason});
}

void CBlendShapeSetRun::RefuseRest(const CString& reason)
{
    for (int i = m_nDone; i < GetCount(); ++i)
    {
        CString text;
        text.Format("\"%s\" was not added: %s.", m_paths[i].GetString(), reason.GetString());
        Refuse(m_paths[i], text);
    }
    m_nDone = GetCount();
}

void CBlendShapeSetRun::Handle(CBlendShapeReadJob& job)
{
    const CString& path = job.m_path;
    m_lastName = BlendShapeNameFromPath(path);
    if (m_onStatus && (job.m_reader.m_pMesh || job.m_pRecord))
    {
        CString problems = ReadProblemsText(path, job.m_reader);
        m_onStatus(problems.IsEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : problems);
    }
    if (job.m_bCompareOutOfMemory || (job.m_pRecord && job.m_nMade == kBlendShapeOutOfMemory))
    {
        m_bStopped = true;
        const CMesh* head = theApp.m_pHeadMesh;
        const double bytes =
            head ? sizeof(CVector3) * (static_cast<double>(head->m_nVertices) + head->m_nNormals)
                 : 0.0;
        m_stopReason.Format("There was not enough memory to add \"%s\" (its deltas need about "
                            "%s); the set stopped there.",
                            path.GetString(), GigabytesText(bytes).GetString());
        return;
    }
    if (!job.m_pRecord)
    {
        // Refused: the reasons New blend shape gives.
        auto record = std::unique_ptr<BlendShape, void (*)(BlendShape*)>(new BlendShape,
                                                                        ReleaseBlendShape);
        record->m_fileName = path;
        record->m_name = m_lastName;
        record->m_pTargetMesh = job.m_reader.Detach();
        CString reason = BlendShapeRejectReason(*record, job.m_reader.m_error);
        if (reason.IsEmpty() && job.m_bCompared)
        {
            reason = BlendShapeTopologyText(*record, job.m_topology);
            if (!reason.IsEmpty())
            {
                reason += " Add it with New blend shape if you mean to.";
            }
        }
        if (reason.IsEmpty())
        {
            reason.Format("\"%s\" could not be added.", path.GetString());
        }
        Refuse(path, OneParagraph(reason));
        return;
    }
    BlendShape* record = job.m_pRecord;
    const int index = m_list.AddString(record->m_name);
    const int slot = index < 0 || job.m_nMade < 0 ? -1 : theApp.RegisterBlendShape(record);
    if (slot < 0)
    {
        if (index >= 0)
        {
            m_list.DeleteString(static_cast<UINT>(index));
        }
        CString text;
        text.Format("\"%s\" could not be added.", path.GetString());
        Refuse(path, text);
        return;
    }
    job.m_pRecord = nullptr; // the application owns it now
    m_list.SetItemData(index, reinterpret_cast<DWORD_PTR>(record));
    m_added.push_back(CAdded{slot, record->m_name, path});
    if (m_onAdded)
    {
        m_onAdded(slot);
    }
}

void CBlendShapeSetRun::Summary(CString& text, CString& details) const
{
    const int added = GetAdded();
    if (added == 0)
    {
        text = "No blend shape was added.";
    }
    else if (added == 1)
    {
        text.Format("Added 1 blend shape, \"%s\" (slot %d).", m_added[0].m_name.GetString(),
                    m_added[0].m_slot);
    }
    else
    {
        text.Format("Added %d blend shapes (slots %d to %d).", added, m_added.front().m_slot,
                    m_added.back().m_slot);
    }
    if (m_bStopped)
    {
        text += "\n\n" + m_stopReason;
    }
    if (m_bCancelled)
    {
        CString more;
        more.Format("\n\nCancelled: %d of the %d files were not added.", GetCount() - m_nDone,
                    GetCount());
        text += more;
    }
    constexpr int kShown = 5;
    const int refused = static_cast<int>(m_refused.size());
    if (refused > 0)
    {
        CString head;
        head.Format("\n\n%d %s not added:", refused, refused == 1 ? "file was" : "files were");
        text += head;
        for (int i = 0; i < refused && i < kShown; ++i)
        {
            text += "\n\n" + m_refused[i].m_reason;
        }
        if (refused > kShown)
        {
            CString rest;
            rest.Format("\n\n... and %d more, listed in the details.", refused - kShown);
            text += rest;
        }
    }
    details.Empty();
    if (added > 0)
    {
        details += "Added:\n";
        for (const CAdded& a : m_added)
        {
            CString line;
            line.Format("slot %d: %s (%s)\n", a.m_slot, a.m_name.GetString(), a.m_path.GetString());
            details += line;
        }
    }
    if (refused > 0)
    {
        details += added > 0 ? "\nNot added:\n" : "Not added:\n";
        for (const CRefused& r : m_refused)
        {
            details += r.m_reason + "\n";
        }
    }
}

// ---------------------------------------------------------------- the commands

int CBlendShapeListBox::AddBlendShapes()
{
    CFileDialog dlg(TRUE, "obj", nullptr,
                    OFN_EXPLORER | OFN_ENABLESIZING | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST |
                        OFN_HIDEREADONLY,
                    "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||", this);
    dlg.m_ofn.lpstrTitle = "Add Blend Shapes";
    if (dlg.DoModal() != IDOK)
    {
        return 0;
    }
    return AddBlendShapeFiles(dlg.GetPathNames());
}

int CBlendShapeListBox::AddBlendShapeFiles(const std::vector<CString>& chosen, int threads)
{
    m_lastSummary.Empty();
    m_lastDetails.Empty();
    if (RefuseAdding("blend shapes"))
    {
        return 0;
    }
    std::vector<CString> paths = chosen;
    std::stable_sort(paths.begin(), paths.end(),
                     [](const CString& a, const CString& b)
                     {
                         const CString na = BlendShapeNameFromPath(a);
                         const CString nb = BlendShapeNameFromPath(b);
                         if (BlendShapeNaturalLess(na, nb))
                         {
                             return true;
                         }
                         if (BlendShapeNaturalLess(nb, na))
                         {
                             return false;
                         }
                         return BlendShapeNaturalLess(a, b);
                     });
    CFrameWnd* frame = GetFrame();
    CBlendShapeSetRun run(
        *this, paths, threads,
        [this](int slot)
        {
            Invalidate(TRUE);
            if (m_added)
            {
                m_added(slot);
            }
        },
        [frame](const CString& text)
        {
            if (frame)
            {
                frame->SetMessageText(text);
            }
        });
    run.Start();
    CBlendShapeProgressDlg progress(run, this);
    if (progress.DoModal() == -1)
    {
        // Without its template the set runs here, unseen.
        while (!run.IsFinished())
        {
            run.Step(50);
        }
    }
    run.Cancel(); // a run ended early drops what is still being read
    m_nLastReadsInFlight = run.GetMaxReadsInFlight();
    run.Summary(m_lastSummary, m_lastDetails);
    Invalidate(TRUE);
    AfxShowMessageBox(this, m_lastSummary, "Add Blend Shapes",
                      MB_OK | (run.GetAdded() == run.GetCount() ? MB_ICONINFORMATION
                                                                 : MB_ICONWARNING),
                      m_lastDetails.IsEmpty() ? nullptr : m_lastDetails.GetString());
    return run.GetAdded();
}

void CBlendShapeListBox::RenameBlendShape(BlendShape* record, const CString& name)
{
    if (!record)
    {
        return;
    }
    record->m_name = name;
    for (int i = 0; i < GetCount(); ++i)
    {
        if (GetItemData(i) == reinterpret_cast<DWORD_PTR>(record))
        {
            DeleteString(static_cast<UINT>(i));
            break;
        }
    }
    const int index = AddString(name);
    if (index >= 0)
    {
        SetItemData(index, reinterpret_cast<DWORD_PTR>(record));
    }
    Invalidate(TRUE);
}
