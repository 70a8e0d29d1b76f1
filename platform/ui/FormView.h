// CFormView: a view whose content is a dialog template's controls, shown on a scroll
// area. The controls are built when the window is created, at their template positions
// in pixels of the template's font; the form keeps the template's size, and when the view
// is smaller than that the form scrolls.
//
//   class CMyView : public CFormView { CMyView() : CFormView(101) {} ... };
//   // DoDataExchange: DDX_Control(pDX, 1017, m_slider); ...
//
// The window is created at the template's size, so OnCreate reads the form's size from the
// client rectangle; a non-empty rectangle given to Create is applied after OnCreate.
// OnInitialUpdate runs UpdateData(FALSE): DoDataExchange attaches the members to their
// controls the first time, and later runs leave the attachments as they are.
// Windows created with the form as their parent go into the form's scrolling content.
//
// Creation fails (with a warning on stderr) when the template is not registered.
#pragma once

#include "View.h"

class CDataExchange;

class CFormView : public CView
{
public:
    // Known by name as the base of form views; never made by name, since a form needs
    // its template (a factory that gives null).
    static const CRuntimeClass classCFormView;

    explicit CFormView(UINT templateId);
    ~CFormView() override;

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;

    UINT GetTemplateId() const { return m_nIDTemplate; }
    // The form's size in pixels: the template's size.
    CSize GetTotalSize() const;
    // Resizes the parent frame so that the view shows the whole form and no more; with
    // shrinkOnly the frame never grows.
    void ResizeParentToFit(BOOL shrinkOnly = TRUE);
    // The point of the form shown at the view's top left corner.
    CPoint GetScrollPosition() const;
    // Sizes the form: with fill, as large as the view shows (never smaller than the
    // template: a smaller view scrolls it, its scroll bars left out of what it shows);
    // without, the template's size. Returns the form's size in pixels.
    CSize FitFormToView(BOOL fill);
    // Moves data between the controls and the members (TRUE: controls to members).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void OnInitialUpdate() override;
    // The form's own horizontal scroll bar (scrollBar null) scrolls the form. A control's
    // notification (a trackbar's) is reflected to that control and leaves the form's
    // position alone.
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

    QWidget* GetClientWidget() const override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    QWidget* CreateWidget(QWidget* parent) override;

private:
    UINT m_nIDTemplate;
    // While the form's own bar reports an action, Qt carries the action out itself.
    bool m_bOwnBarAction = false;
};
