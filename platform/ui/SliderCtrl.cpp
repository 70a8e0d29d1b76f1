// CSliderCtrl and its widget: a QSlider that answers the TBM_* messages and reports its
// moves as the framework's trackbar does.
#include "Controls_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>

namespace
{
// Turns the slider's signals into OnHScroll calls on the notify target. A step or page action
// sends its code at once and marks an end as pending; releasing the key or mouse button, or
// finishing the wheel event, then sends one SB_ENDSCROLL. Dragging the thumb sends SB_THUMBTRACK
// as it moves, then SB_THUMBPOSITION and SB_ENDSCROLL on release.
class CTrackbarWidget : public QSlider, public CControlWidget
{
public:
    CTrackbarWidget(DWORD style, QWidget* parent)
        : QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent)
    {
        setRange(0, 100);
        setValue(0);
        setSingleStep(1);
        setPageStep(20);
        // Without tracking, Qt would raise SliderMove only after the release, when isSliderDown()
        // is already false and no SB_THUMBTRACK would be sent.
        setTracking(true);
        if (style & TBS_NOTICKS)
        {
            setTickPosition(QSlider::NoTicks);
        }
        else
        {
            setTickPosition((style & TBS_BOTH) ? QSlider::TicksBothSides : QSlider::TicksBelow);
            // With automatic ticks there is one per unit; otherwise an interval of 100 on the
            // range 0 to 100 leaves marks at the two ends only.
            setTickInterval((style & TBS_AUTOTICKS) ? 1 : 100);
        }
        connect(this, &QAbstractSlider::actionTriggered, this,
                [this](int action) { OnAction(action); });
        connect(this, &QAbstractSlider::sliderReleased, this,
                [this]()
                {
                    // This runs inside QSlider::mouseReleaseEvent. Clearing the flag keeps our own
                    // mouseReleaseEvent from sending a second SB_ENDSCROLL afterwards.
                    m_bPendingEnd = false;
                    Notify(SB_THUMBPOSITION, sliderPosition());
                    Notify(SB_ENDSCROLL, 0);
                });
    }

    LRESULT ControlMessage(UINT message, WPARAM /*redraw*/, LPARAM lParam) override
    {
        switch (message)
        {
        case TBM_GETPOS:
            return sliderPosition();
        case TBM_GETRANGEMIN:
            return minimum();
        case TBM_GETRANGEMAX:
            return maximum();
        case TBM_SETPOS:
            // setValue clamps to the range, so 150 becomes 100. It raises no action, so a position
            // set from code does not come back as OnHScroll.
            setValue(static_cast<int>(lParam));
            return 0;
        case TBM_GETPAGESIZE:
            return pageStep();
        case TBM_GETLINESIZE:
            return singleStep();
        default:
            return 0;
        }
    }

protected:
    void keyReleaseEvent(QKeyEvent* event) override
    {
        QSlider::keyReleaseEvent(event);
        // Key repeat can deliver releases while the key is still held. Holding it for three steps
        // to the right gives three SB_LINERIGHT and a single SB_ENDSCROLL.
        if (!event->isAutoRepeat())
        {
            EndPendingScroll();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSlider::mouseReleaseEvent(event);
        if (!isSliderDown())
        {
            EndPendingScroll();
        }
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // A wheel turn raises SliderMove just as a drag does; the flag lets OnAction tell the two
        // apart.
        m_bInWheel = true;
        QSlider::wheelEvent(event);
        m_bInWheel = false;
        EndPendingScroll();
    }

private:
    // Qt reports an action after moving the slider position and before the value
    // follows, so a handler that reads the position sees the new one.
    void OnAction(int action)
    {
        switch (action)
        {
        case SliderSingleStepAdd:
            Step(SB_LINERIGHT);
            break;
        case SliderSingleStepSub:
            Step(SB_LINELEFT);
            break;
        case SliderPageStepAdd:
            Step(SB_PAGERIGHT);
            break;
        case SliderPageStepSub:
            Step(SB_PAGELEFT);
            break;
        case SliderToMinimum:
            Step(SB_LEFT);
            break;
        case SliderToMaximum:
            Step(SB_RIGHT);
            break;
        case SliderMove:
            if (m_bInWheel)
            {
                // value() is still the old one here, so the comparison gives the direction: 40 to
                // 43 is SB_LINERIGHT, 40 to 37 is SB_LINELEFT. The distance is not passed on.
                Step(sliderPosition() >= value() ? SB_LINERIGHT : SB_LINELEFT);
            }
            else if (isSliderDown())
            {
                Notify(SB_THUMBTRACK, sliderPosition());
            }
            break;
        default:
            break;
        }
    }

    void Step(UINT code)
    {
        m_bPendingEnd = true;
        // The 0 is not a position; a handler gets the new one from GetPos.
        Notify(code, 0);
    }

    void EndPendingScroll()
    {
        if (m_bPendingEnd)
        {
            m_bPendingEnd = false;
            Notify(SB_ENDSCROLL, 0);
        }
    }

    void Notify(UINT code, int pos)
    {
        // A vertical slider moves without reporting anything to its target.
        if (orientation() != Qt::Horizontal)
        {
            return;
        }
        CWnd* target = AfxGetNotifyTarget(this);
        if (target)
        {
            target->OnHScroll(code, static_cast<UINT>(pos), AfxGetSenderWindow(this, target));
        }
    }

    bool m_bPendingEnd = false;
    bool m_bInWheel = false;
};
} // namespace

QWidget* AfxCreateTrackbarWidget(DWORD style, QWidget* parent)
{
    return new CTrackbarWidget(style, parent);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

QWidget* CSliderCtrl::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::Trackbar, m_dwStyle, 0, CString(), parent);
}

LRESULT CSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = AfxSendControlMessage(m_pWidget, message, wParam, lParam, &handled);
    // 0 is a valid answer, such as a slider at position 0, so the handled flag and not the result
    // decides whether CWnd gets the message.
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}

int CSliderCtrl::GetPos() const
{
    return static_cast<int>(AfxSendQuery(this, TBM_GETPOS));
}

void CSliderCtrl::SetPos(int pos)
{
    SendMessage(TBM_SETPOS, TRUE, pos);
}

int CSliderCtrl::GetRangeMin() const
{
    return static_cast<int>(AfxSendQuery(this, TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const
{
    return static_cast<int>(AfxSendQuery(this, TBM_GETRANGEMAX));
}

int CSliderCtrl::GetLineSize() const
{
    return static_cast<int>(AfxSendQuery(this, TBM_GETLINESIZE));
}

int CSliderCtrl::GetPageSize() const
{
    return static_cast<int>(AfxSendQuery(this, TBM_GETPAGESIZE));
}
