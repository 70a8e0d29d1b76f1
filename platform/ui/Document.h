// CDocument: the data behind the views of a frame, with its title, its file and a
// modified flag; CArchive: which way a document serializes (the documents of this
// program read and write nothing).
//
// The framework's File commands work through a document: File New runs
// OnNewDocument, File Open OnOpenDocument(path), Save and Save As OnSaveDocument(path),
// and each of the last two calls Serialize with an archive on the file. Failures to
// open or write a file are shown in a message box naming the file and the reason,
// and leave the document as it was.
#pragma once

#include "String.h"
#include "RuntimeClass.h"
#include "StdioFile.h"

#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
    };

    explicit CArchive(UINT mode) : m_nMode(mode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsStoring() const { return (m_nMode & load) == 0; }

private:
    UINT m_nMode;
};

class CDocument
{
    DECLARE_DYNCREATE(CDocument)
public:
    CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    virtual ~CDocument();

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the file, takes its file name as the title and, if asked, adds the file to
    // the application's recent-file list.
    virtual void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE);
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR path);
    virtual BOOL OnSaveDocument(LPCTSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void Serialize(CArchive& ar);
    // Asks whether to save a modified document: FALSE when the user cancels or the
    // save fails; TRUE when it may be closed or replaced.
    virtual BOOL SaveModified();

    // Save (path = the document's file) and Save As (path = null: asks for one).
    BOOL DoSave(LPCTSTR path, BOOL replace = TRUE);
    BOOL DoFileSave();
    void OnFileSave();
    void OnFileSaveAs();

    // Command routing reaches the document after its view: Save and Save As.
    virtual BOOL OnCmdMsg(UINT id, int code);

protected:
    friend class CDocTemplate;

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
};
