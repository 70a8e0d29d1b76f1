/*
 * Keeps a document's title, path and modified flag, the list of views showing it, and the steps
 * that create, read and save it. A Save command runs from OnCmdMsg through DoFileSave and DoSave
 * to OnSaveDocument, which calls Serialize; DoSave then records the new path. Derived classes
 * supply the data through Serialize and DeleteContents, both empty here. Views and document point
 * at each other without ownership, so AddView, RemoveView and the destructor keep both sides in
 * step.
 */
#include "Document.h"

#include "CommandIds.h"
#include "CommandMap.h"
#include "CommonDialogs.h"
#include "DocTemplate.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "View.h"
#include "WinApp.h"

#include <algorithm>
#include <sys/stat.h>

IMPLEMENT_DYNCREATE_ROOT(CDocument)

namespace
{
// An empty path counts as not existing, and so does any path stat fails on, whatever the reason.
bool IsExistingFile(const CString& path)
{
    struct stat st
    {
    };
    return !path.IsEmpty() && ::stat(path, &st) == 0;
}

// Keeps the extension: "/tmp/plan.dat" gives "plan.dat", and a path without a slash is returned
// whole.
CString FileTitle(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}
} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views may live longer than the document; clearing their pointer keeps them from using a
    // deleted one.
    for (CView* view : m_views)
    {
        view->m_pDocument = nullptr;
    }
}

void CDocument::SetTitle(LPCTSTR title)
{
    m_strTitle = title ? title : "";
    // The frames are found through the views, so a document without views changes its title and
    // updates no caption.
    for (CView* view : m_views)
    {
        if (CFrameWnd* frame = view->GetParentFrame())
        {
            frame->OnUpdateFrameTitle(TRUE);
        }
    }
}

void CDocument::SetPathName(LPCTSTR path, BOOL addToMRU)
{
    m_strPathName = path ? path : "";
    SetTitle(FileTitle(m_strPathName));
    if (addToMRU)
    {
        if (CWinApp* app = AfxGetApp())
        {
            app->AddToRecentFileList(m_strPathName);
        }
    }
}

// Adding a null view or one already in the list does nothing, so a view is listed once and a
// single RemoveView is enough.
void CDocument::AddView(CView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
    {
        m_views.push_back(view);
        view->m_pDocument = this;
    }
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it != m_views.end())
    {
        m_views.erase(it);
        view->m_pDocument = nullptr;
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // With no path, the next Save asks for a file name instead of writing over the previous file.
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path)
{
    CStdioFile file;
    CFileException error;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::shareDenyNone | CStdioFile::typeBinary,
                   &error))
    {
        AfxMessageBox(CString("Cannot open the document. " + error.GetErrorMessage() + "."),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // The old contents go only once the file is open, so a failed open loses nothing.
    DeleteContents();
    try
    {
        CArchive ar(CArchive::load);
        Serialize(ar);
    }
    catch (const CFileException& e)
    {
        AfxMessageBox(CString("Cannot read the document. " + e.GetErrorMessage() + "."),
                      MB_OK | MB_ICONERROR);
        // A read that breaks off may have left half the data behind, so the document is emptied
        // rather than left partly filled.
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR path)
{
    CStdioFile file;
    CFileException error;
    if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeBinary,
                   &error))
    {
        AfxMessageBox(CString("Cannot save the document. " + error.GetErrorMessage() + "."),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    try
    {
        CArchive ar(CArchive::store);
        Serialize(ar);
        // Closing can report a write error too. Inside the try it counts as a failed save, and the
        // modified flag stays set.
        file.Close();
    }
    catch (const CFileException& e)
    {
        AfxMessageBox(CString("Cannot save the document. " + e.GetErrorMessage() + "."),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // The frames are collected first, each once even when several views share it. Destroying a
    // frame may take its views out of m_views, which would break a loop running over that list.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_views)
    {
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
        {
            frames.push_back(frame);
        }
    }
    for (CFrameWnd* frame : frames)
    {
        frame->DestroyWindow();
    }
    DeleteContents();
}

// An override must cope with being called on an empty document: OnCloseDocument and the template's
// CloseAllDocuments may each call it.
void CDocument::DeleteContents() {}

void CDocument::Serialize(CArchive& /*ar*/) {}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
    {
        return TRUE;
    }
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString text("Save changes to " + name + "?");
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        return DoFileSave();
    case IDNO:
        // Answering No allows the caller to go on but leaves the modified flag set; the caller is
        // expected to replace or discard the contents.
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDocument::DoSave(LPCTSTR path, BOOL replace)
{
    // newName goes into the prompt as the suggestion and comes back as the chosen name, which is
    // then saved to. A cancelled prompt writes nothing.
    CString newName = path ? path : "";
    if (!path)
    {
        newName = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        // Saving writes the file anew: the dialog asks before it replaces one.
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(
                        newName, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT,
                        FALSE, m_pDocTemplate))
        {
            return FALSE;
        }
    }
    if (!OnSaveDocument(newName))
    {
        return FALSE;
    }
    // With replace FALSE the document keeps its former path and title, as for a copy written
    // elsewhere.
    if (replace)
    {
        SetPathName(newName);
    }
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.IsEmpty())
    {
        return DoSave(nullptr);
    }
    // The file holds what the document was read from and nothing has changed since:
    // writing it again could only lose what it holds.
    if (!IsModified() && IsExistingFile(m_strPathName))
    {
        return TRUE;
    }
    return DoSave(m_strPathName);
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

BOOL CDocument::OnCmdMsg(UINT id, int code)
{
    // The table is built on the first call and shared by all documents; passing *this selects the
    // one that acts.
    static const CCommandMap<CDocument> kCommands = {
        {ID_FILE_SAVE, &CDocument::OnFileSave},
        {ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs},
    };
    return kCommands.Dispatch(*this, id, code);
}
