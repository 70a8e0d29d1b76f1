// Watching and driving widgets from a test: repaint requests, slider thumbs. Header-only.
#pragma once

#include <QEvent>
#include <QObject>
#include <QRect>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

// Counts the repaints a window is asked for, once installed as its event filter.
class CUpdateCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
        {
            ++m_nUpdates;
        }
        return false;
    }
    int m_nUpdates = 0;
};

// Where the slider's style draws the thumb when the slider stands at position.
inline QRect SliderHandleRect(QSlider* slider, int position)
{
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = position;
    opt.sliderValue = position;
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    opt.tickPosition = slider->tickPosition();
    opt.upsideDown = slider->invertedAppearance();
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (slider->orientation() == Qt::Horizontal)
    {
        opt.state |= QStyle::State_Horizontal;
    }
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle,
                                           slider);
}
