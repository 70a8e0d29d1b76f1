// CSingleDocTemplate: the one document, its frame and its view, made from their run-time
// classes and the resources of one id (document string, menu, accelerators, icon).
//
//   app.AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CMyDoc),
//                                             AfxFindRuntimeClass("CMainFrame"),
//                                             AfxFindRuntimeClass("CMyView")));
//
// A null frame or view class (one whose library is not linked) falls back to the
// layer's plain CFrameWnd or CView. OpenDocumentFile(null) is File New,
// OpenDocumentFile(path) File Open; both reuse the document and the frame once they
// exist and end with the view's initial update.
#pragma once

#include "String.h"
#include "Messages.h"

#include <memory>

class CDocument;
class CFrameWnd;
class CRuntimeClass;
class CView;

// What a frame needs to make its view: passed through Create to OnCreate.
class CCreateContext
{
public:
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
};

class CDocTemplate
{
public:
    // The seven fields of the document string, separated by "\n" in the string table.
    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    CDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;
    virtual ~CDocTemplate();

    BOOL GetDocString(CString& text, DocStringIndex index) const;

    virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* doc) = 0;
    virtual void CloseAllDocuments(BOOL endSession);

    CDocument* CreateNewDocument();
    // The frame for doc, loaded from the template's resources; null when it cannot be made.
    CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);

    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    UINT m_nIDResource;
};

class CSingleDocTemplate : public CDocTemplate
{
public:
    CSingleDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* doc) override;
    void CloseAllDocuments(BOOL endSession) override;

private:
    std::unique_ptr<CDocument> m_pOnlyDoc;
    std::unique_ptr<CFrameWnd> m_pFrame;
};
