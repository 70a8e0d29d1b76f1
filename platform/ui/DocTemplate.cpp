/*
 * Makes a document, its frame and its view from run-time classes and one resource id, and holds on
 * to the single set it has made. OpenDocumentFile drives the work: it gets a document, then a
 * frame, then has the document start empty or read a file, and ends with the frame's initial
 * update. The view class and the document reach the new frame through a CCreateContext. The
 * template owns document and frame, and closing destroys the frame first because its views refer
 * to the document.
 */
#include "DocTemplate.h"

#include "Document.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "View.h"
#include "WinApp.h"

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_pDocClass(docClass ? docClass : RUNTIME_CLASS(CDocument)),
      m_pFrameClass(frameClass ? frameClass : RUNTIME_CLASS(CFrameWnd)),
      m_pViewClass(viewClass ? viewClass : RUNTIME_CLASS(CView)), m_nIDResource(idResource)
{
}

CDocTemplate::~CDocTemplate() = default;

// Steps over index line breaks and takes the text up to the next one, or to the end for the last
// field. With "A\nB\nC" and index 1, start becomes 2, end is 3, and the result is "B". A missing
// field and an empty one both give FALSE with text empty.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    text.Empty();
    CString all = AfxLoadString(m_nIDResource);
    int start = 0;
    for (int i = 0; i < index; ++i)
    {
        int next = all.Find('\n', start);
        if (next < 0)
        {
            return FALSE;
        }
        start = next + 1;
    }
    int end = all.Find('\n', start);
    text = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
    return !text.IsEmpty();
}

void CDocTemplate::CloseAllDocuments(BOOL /*endSession*/) {}

CDocument* CDocTemplate::CreateNewDocument()
{
    CDocument* doc = m_pDocClass->CreateObjectAs<CDocument>();
    if (doc)
    {
        // SaveModified and Save As rely on this link: DoSave hands the template to the file name
        // prompt.
        doc->m_pDocTemplate = this;
    }
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* /*other*/)
{
    CWnd* wnd = m_pFrameClass->CreateObjectAs<CWnd>();
    // The run-time class may name a window that is not a frame; such an object is deleted here,
    // since nobody else has taken it.
    auto* frame = dynamic_cast<CFrameWnd*>(wnd);
    if (!frame)
    {
        delete wnd;
        return nullptr;
    }
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = doc;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
    {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

CSingleDocTemplate::CSingleDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                                       const CRuntimeClass* frameClass,
                                       const CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // A virtual call in a destructor does not reach a further derived class, so this runs the
    // version below. It has to happen here because the base version does nothing.
    CloseAllDocuments(TRUE);
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* doc)
{
    // The document name field names a new document; fileNewName is only the template's
    // name in a list of templates to choose from.
    CString title;
    if (!GetDocString(title, docName))
    {
        title = "Untitled";
    }
    doc->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible)
{
    bool createdDoc = false;
    if (m_pOnlyDoc)
    {
        // The document is about to be reused, so its unsaved changes are settled first. A cancel
        // or a failed save returns null with document and frame untouched.
        if (!m_pOnlyDoc->SaveModified())
        {
            return nullptr;
        }
    }
    else
    {
        m_pOnlyDoc.reset(CreateNewDocument());
        if (!m_pOnlyDoc)
        {
            return nullptr;
        }
        createdDoc = true;
    }
    CDocument* doc = m_pOnlyDoc.get();

    bool createdFrame = false;
    // The frame object can outlive its window. In that case a new frame is made for the same
    // document.
    if (!m_pFrame || !m_pFrame->IsWindow())
    {
        m_pFrame.reset(CreateNewFrame(doc, nullptr));
        if (!m_pFrame)
        {
            if (createdDoc)
            {
                m_pOnlyDoc.reset();
            }
            return nullptr;
        }
        createdFrame = true;
    }

    if (!path)
    {
        // The title comes before OnNewDocument, which leaves it alone, so an override can still
        // set another.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument())
        {
            if (createdFrame)
            {
                m_pFrame->DestroyWindow();
                m_pFrame.reset();
            }
            return nullptr;
        }
    }
    else
    {
        if (!doc->OnOpenDocument(path))
        {
            // A frame reused from an earlier call stays open after a failed read. One made in this
            // call goes, and before the document its view refers to.
            if (createdFrame)
            {
                m_pFrame->DestroyWindow();
                m_pFrame.reset();
                if (createdDoc)
                {
                    m_pOnlyDoc.reset();
                }
            }
            return nullptr;
        }
        // Set only after a successful read, so a failed open changes neither the path and title
        // nor the recent-file list.
        doc->SetPathName(path);
    }

    CWinApp* app = AfxGetApp();
    if (createdFrame && app && !app->m_pMainWnd)
    {
        // Set before the initial update, so that code run by it already finds the main window
        // through the application.
        app->m_pMainWnd = m_pFrame.get();
    }
    InitialUpdateFrame(m_pFrame.get(), doc, makeVisible);
    return doc;
}

void CSingleDocTemplate::CloseAllDocuments(BOOL /*endSession*/)
{
    if (m_pFrame)
    {
        if (m_pFrame->IsWindow())
        {
            m_pFrame->DestroyWindow();
        }
        m_pFrame.reset();
    }
    if (m_pOnlyDoc)
    {
        // Called while the object is still whole: from CDocument's destructor an override of
        // DeleteContents would no longer be reached.
        m_pOnlyDoc->DeleteContents();
        m_pOnlyDoc.reset();
    }
}
