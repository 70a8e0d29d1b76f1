// CBlendShapeSetRun: one Add Blend Shapes in progress. The files are read (and compared
// with the head's faces) by a CReadPool; Step, on the user-interface thread, takes the
// next file in order once read, checks it as New blend shape does and registers it
// through the list box's entry and theApp.AddBlendShape, or records why not.
//
//   CBlendShapeSetRun run(list, paths);   // paths already in natural order
//   run.Start();  while (!run.IsFinished()) run.Step(20);
//   run.Summary(text, details);
#pragma once

#include "String.h"
#include "ReadPool.h"

#include <functional>
#include <memory>
#include <vector>

class CBlendShapeListBox;
class CMesh;

class CBlendShapeSetRun
{
public:
    // added is called with each new slot; status with the status bar's text for each read.
    CBlendShapeSetRun(CBlendShapeListBox& list, std::vector<CString> paths, int threads,
                      std::function<void(int)> added, std::function<void(const CString&)> status);
    ~CBlendShapeSetRun();

    void Start();
    // Takes and handles the next read file, waiting up to waitMs for it; false when none
    // was ready.
    bool Step(int waitMs);
    void Cancel();
    bool IsFinished() const;
    // Reads still running (after Cancel: ones still to finish).
    bool IsReading() const;
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    int GetDone() const { return m_nDone; }
    int GetAdded() const { return static_cast<int>(m_added.size()); }
    CString GetLastName() const { return m_lastName; }
    int GetMaxReadsInFlight() const;
    // The summary's text and its details: what was added (with slots), what was refused and
    // why, and what a Cancel or a stop left unread.
    void Summary(CString& text, CString& details) const;

private:
    struct CAdded
    {
        int m_slot;
        CString m_name;
        CString m_path;
    };
    struct CRefused
    {
        CString m_path;
        CString m_reason;
    };
    void Handle(class CBlendShapeReadJob& job);
    void Refuse(const CString& path, const CString& reason);
    // Refuses every file not handled yet with reason, and stops.
    void RefuseRest(const CString& reason);

    CBlendShapeListBox& m_list;
    std::vector<CString> m_paths;
    std::unique_ptr<CReadPool> m_pPool;
    std::function<void(int)> m_onAdded;
    std::function<void(const CString&)> m_onStatus;
    std::vector<CAdded> m_added;
    std::vector<CRefused> m_refused;
    int m_nDone = 0;
    bool m_bCancelled = false;
    bool m_bStopped = false;
    CString m_stopReason;
    CString m_lastName;
};
