/*
 * Shows a registered dialog template as a scrollable view: a scroll area that holds one form
 * widget with the template's controls. The view creates the pair, and the other methods reach them
 * again through the view's widget, doing nothing or giving a fallback when it is not there.
 * Horizontal scrolling runs both ways between the Qt bar and OnHScroll, with m_bOwnBarAction
 * telling the two directions apart. Sizes all start from the template's pixel size, and data
 * exchange fills the controls at the initial update.
 */
#include "FormView_p.h"

#include "Controls_p.h"
#include "Dialog.h"
#include "DialogTemplate_p.h"
#include "FrameWnd.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QtDebug>

#include <algorithm>

// The creator returns null, so no plain CFormView can be made from its run-time class.
const CRuntimeClass CFormView::classCFormView(
    "CFormView", RUNTIME_CLASS(CView), []() -> void* { return nullptr; }, typeid(CWnd));

CFormView::CFormView(UINT templateId) : m_nIDTemplate(templateId) {}

CFormView::~CFormView() = default;

// Looked up and converted on each call, (0, 0) when the template is not registered. With base
// units of 6 x 13, a template of 200 x 100 units gives 300 x 163 pixels (162.5 rounds up).
CSize CFormView::GetTotalSize() const
{
    const CDialogTemplate* dialogTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    return dialogTemplate ? AfxGetDialogTemplateSize(*dialogTemplate) : CSize(0, 0);
}

BOOL CFormView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id, CCreateContext* context)
{
    CSize size = GetTotalSize();
    CRect atTemplateSize(rect.left, rect.top, rect.left + size.cx, rect.top + size.cy);
    if (!CView::Create(className, windowName, style, atTemplateSize, parent, id, context))
    {
        return FALSE;
    }
    // An empty or inverted rect leaves the view at the template's size, with its top left corner
    // at rect's.
    if (rect.right > rect.left && rect.bottom > rect.top)
    {
        MoveWindow(&rect, FALSE);
    }
    return TRUE;
}

QWidget* CFormView::CreateWidget(QWidget* parent)
{
    const CDialogTemplate* dialogTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (!dialogTemplate)
    {
        qWarning("Form view: dialog template %u is not registered", m_nIDTemplate);
        return nullptr;
    }
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The area must not stretch the form: its size changes only through setFixedSize, here and in
    // FitFormToView.
    area->setWidgetResizable(false);
    // A scroll area takes the focus by default and would be an extra tab stop beside the
    // template's controls.
    area->setFocusPolicy(Qt::NoFocus);
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("velmora.form"));
    CSize size = AfxGetDialogTemplateSize(*dialogTemplate);
    form->setFixedSize(size.cx, size.cy);
    AfxCreateDialogControls(*dialogTemplate, form);
    // The area owns the form from here on and deletes it with itself.
    area->setWidget(form);
    QScrollBar* bar = area->horizontalScrollBar();
    // The bar's moves reach OnHScroll as the framework sends them: with no scroll-bar
    // window, the form's own.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                     [this, bar](int action)
                     {
                         // This start value is never sent from here: each case replaces it, and an
                         // action without a case returns before the call.
                         UINT code = SB_ENDSCROLL;
                         switch (action)
                         {
                         case QAbstractSlider::SliderSingleStepAdd:
                             code = SB_LINERIGHT;
                             break;
                         case QAbstractSlider::SliderSingleStepSub:
                             code = SB_LINELEFT;
                             break;
                         case QAbstractSlider::SliderPageStepAdd:
                             code = SB_PAGERIGHT;
                             break;
                         case QAbstractSlider::SliderPageStepSub:
                             code = SB_PAGELEFT;
                             break;
                         case QAbstractSlider::SliderToMinimum:
                             code = SB_LEFT;
                             break;
                         case QAbstractSlider::SliderToMaximum:
                             code = SB_RIGHT;
                             break;
                         case QAbstractSlider::SliderMove:
                             code = SB_THUMBTRACK;
                             break;
                         default:
                             return;
                         }
                         // Set only around the call, so that an override can watch the scroll and
                         // pass it on to this class without moving the bar a second time.
                         m_bOwnBarAction = true;
                         // Qt has already adjusted sliderPosition but not yet value, so a handler
                         // is given the new position while GetScrollPosition still returns the old
                         // one.
                         OnHScroll(code, static_cast<UINT>(bar->sliderPosition()), nullptr);
                         m_bOwnBarAction = false;
                     });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [this, bar]()
                     {
                         m_bOwnBarAction = true;
                         OnHScroll(SB_THUMBPOSITION, static_cast<UINT>(bar->value()), nullptr);
                         OnHScroll(SB_ENDSCROLL, 0, nullptr);
                         m_bOwnBarAction = false;
                     });
    return area;
}

QScrollArea* AfxGetFormScrollArea(const CFormView& view)
{
    return qobject_cast<QScrollArea*>(view.GetWidget());
}

// The controls' parent is the form inside the area, not the view's outer widget.
QWidget* CFormView::GetClientWidget() const
{
    QScrollArea* area = AfxGetFormScrollArea(*this);
    return area ? area->widget() : nullptr;
}

void CFormView::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    // A message from a trackbar or other control goes back to that control and never scrolls the
    // form.
    if (scrollBar && scrollBar != this)
    {
        LRESULT result = 0;
        scrollBar->OnChildNotify(WM_HSCROLL,
                                 MAKEWPARAM(static_cast<int>(code), static_cast<int>(pos)),
                                 reinterpret_cast<LPARAM>(scrollBar), &result);
        return;
    }
    QScrollArea* area = AfxGetFormScrollArea(*this);
    if (!area || m_bOwnBarAction)
    {
        return; // the bar's own action: Qt moves it
    }
    QScrollBar* bar = area->horizontalScrollBar();
    switch (code)
    {
    case SB_LINELEFT:
        // triggerAction emits actionTriggered, so OnHScroll is entered again with m_bOwnBarAction
        // set and returns at once; Qt then moves the bar.
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case SB_LINERIGHT:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case SB_PAGELEFT:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case SB_PAGERIGHT:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // setValue clamps to the bar's range and emits no actionTriggered, so this does not come
        // back through OnHScroll.
        bar->setValue(static_cast<int>(pos));
        break;
    case SB_LEFT:
        bar->setValue(bar->minimum());
        break;
    case SB_RIGHT:
        bar->setValue(bar->maximum());
        break;
    default:
        break;
    }
}

CPoint CFormView::GetScrollPosition() const
{
    QScrollArea* area = AfxGetFormScrollArea(*this);
    if (!area)
    {
        return CPoint(0, 0);
    }
    return CPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

// With fill, the form covers the visible area but is never smaller than the template; without it,
// the form returns to the template's size. Returns the size applied, or the template's when there
// is no form yet.
CSize CFormView::FitFormToView(BOOL fill)
{
    const CSize total = GetTotalSize();
    QScrollArea* area = AfxGetFormScrollArea(*this);
    QWidget* form = area ? area->widget() : nullptr;
    if (!form)
    {
        return total;
    }
    CSize size = total;
    if (fill)
    {
        // A scroll bar one way takes room the other way.
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        // Starts from the area's outer size, which does not depend on the bars now showing. For a
        // 400 x 300 template in a 450 x 290 area with 16-pixel bars, the height falls short, so
        // the width becomes 434 and the form 434 x 300; at 450 it would need a horizontal bar too.
        int width = area->width();
        int height = area->height();
        for (int pass = 0; pass < 2; ++pass)
        {
            width = area->width() - (height < total.cy ? bar : 0);
            height = area->height() - (width < total.cx ? bar : 0);
        }
        size = CSize(std::max<int>(width, total.cx), std::max<int>(height, total.cy));
    }
    if (form->width() != size.cx || form->height() != size.cy)
    {
        form->setFixedSize(size.cx, size.cy);
    }
    return size;
}

void CFormView::ResizeParentToFit(BOOL shrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    QMainWindow* window = frame ? frame->GetMainWindow() : nullptr;
    if (!m_pWidget || !window || !window->centralWidget())
    {
        return;
    }
    // Lays the frame out first, so that the sizes read below are current.
    frame->RecalcLayout();
    // The frame's client grows by what the view lacks, scroll bars not counted.
    CSize total = GetTotalSize();
    QSize client = window->centralWidget()->size();
    // With a 800 x 600 client, a 500 x 400 view and a 620 x 450 template, the client asked for is
    // 920 x 650. A view larger than its template gives a smaller client.
    frame->ResizeClientTo(client.width() + total.cx - m_pWidget->width(),
                          client.height() + total.cy - m_pWidget->height(), shrinkOnly);
}

BOOL CFormView::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    // Fail only sets a flag, so an exchange runs on after a failure and values may have moved even
    // when this returns FALSE.
    return !exchange.m_bFailed;
}

void CFormView::DoDataExchange(CDataExchange* /*pDX*/) {}

void CFormView::OnInitialUpdate()
{
    // Members go into the controls before the base class's update runs; a failure is logged and
    // does not stop it.
    if (!UpdateData(FALSE))
    {
        qWarning("Form view %u: data exchange failed during the initial update", m_nIDTemplate);
    }
    CView::OnInitialUpdate();
}
