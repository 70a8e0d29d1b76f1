#include "DialogTemplate_p.h"

#include "Controls_p.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <climits>
#include <cstdlib>
#include <map>

namespace
{
std::map<UINT, CDialogTemplate>& Registry()
{
    static std::map<UINT, CDialogTemplate> registry;
    return registry;
}

// a * b / c rounded half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
    {
        return -1;
    }
    long long product = static_cast<long long>(a) * b;
    long long divisor = c;
    bool negative = (product < 0) != (divisor < 0);
    long long magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Faces that dialog resources name and that this system does not have.
bool IsWindowsDialogFace(const CString& face)
{
    static const char* const kFaces[] = {
        "",       "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif",
        "System", "Tahoma",        "Segoe UI"};
    for (const char* known : kFaces)
    {
        if (ToQString(face).compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace

void AfxRegisterDialogTemplate(UINT id, const CDialogTemplate& dialogTemplate)
{
    Registry()[id] = dialogTemplate;
}

const CDialogTemplate* AfxFindDialogTemplate(UINT id)
{
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : &it->second;
}

QFont AfxMapDialogFont(const CString& faceName, int pointSize)
{
    QFont font;
    if (IsWindowsDialogFace(faceName))
    {
        // The condensed face gives the 8-point dialog font's base units (6 x 13
        // pixels), so forms keep the proportions their templates were laid out in.
        font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("sans-serif")});
    }
    else
    {
        font.setFamily(ToQString(faceName));
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

QFont AfxGetDialogFont(const CDialogTemplate& dialogTemplate)
{
    return AfxMapDialogFont(dialogTemplate.m_fontName, dialogTemplate.m_pointSize);
}

CSize AfxGetDialogBaseUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((letters / 26 + 1) / 2, metrics.height());
}

CRect AfxMapDialogRect(CSize baseUnits, int x, int y, int cx, int cy)
{
    int left = MulDiv(x, baseUnits.cx, 4);
    int top = MulDiv(y, baseUnits.cy, 8);
    return CRect(left, top, left + MulDiv(cx, baseUnits.cx, 4), top + MulDiv(cy, baseUnits.cy, 8));
}

CSize AfxGetDialogTemplateSize(const CDialogTemplate& dialogTemplate)
{
    CRect r = AfxMapDialogRect(AfxGetDialogBaseUnits(AfxGetDialogFont(dialogTemplate)), 0, 0,
                               dialogTemplate.m_cx, dialogTemplate.m_cy);
    return CSize(r.Width(), r.Height());
}

namespace
{
// Whether the item is a text label: a static control showing text (not a picture or a
// frame).
bool IsLabel(const CDialogItemTemplate& item)
{
    if (item.m_class != CControlClass::Static || item.m_text.IsEmpty())
    {
        return false;
    }
    const DWORD type = item.m_style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT ||
           type == SS_LEFTNOWORDWRAP;
}

// Whether the item shows no text of its own that could name it: an edit, a list or a
// trackbar.
bool IsField(const CDialogItemTemplate& item)
{
    return item.m_class == CControlClass::Edit || item.m_class == CControlClass::ListBox ||
           item.m_class == CControlClass::ListView || item.m_class == CControlClass::Trackbar;
}

// A field is named by the label just before it in the template (the tab order), as
// assistive technologies name it on the platform the templates come from; a field that
// follows no label takes the label on its line to its left, the nearest one. The label
// is linked to the field (its buddy: a screen reader reads one as the label of the
// other). A field named by its program keeps that name.
void NameFieldsByTheirLabels(const CDialogTemplate& dialogTemplate,
                             const std::vector<QWidget*>& widgets)
{
    const std::vector<CDialogItemTemplate>& items = dialogTemplate.m_items;
    for (size_t i = 0; i < items.size() && i < widgets.size(); ++i)
    {
        if (!IsField(items[i]) || !widgets[i]->accessibleName().isEmpty())
        {
            continue;
        }
        size_t label = items.size();
        if (i > 0 && IsLabel(items[i - 1]))
        {
            label = i - 1;
        }
        else
        {
            const CDialogItemTemplate& field = items[i];
            int bestRight = INT_MIN;
            for (size_t j = 0; j < items.size(); ++j)
            {
                const CDialogItemTemplate& candidate = items[j];
                const int middle = candidate.m_y + candidate.m_cy / 2;
                const int right = candidate.m_x + candidate.m_cx;
                if (IsLabel(candidate) && middle >= field.m_y && middle <= field.m_y + field.m_cy &&
                    right <= field.m_x && right > bestRight)
                {
                    label = j;
                    bestRight = right;
                }
            }
        }
        if (label == items.size())
        {
            continue;
        }
        if (auto* text = qobject_cast<QLabel*>(widgets[label]))
        {
            text->setBuddy(widgets[i]);
            widgets[i]->setAccessibleName(text->text().remove(QLatin1Char('&')));
        }
    }
}
} // namespace

std::vector<QWidget*> AfxCreateDialogControls(const CDialogTemplate& dialogTemplate,
                                              QWidget* parent)
{
    std::vector<QWidget*> widgets;
    if (!parent)
    {
        return widgets;
    }
    QFont font = AfxGetDialogFont(dialogTemplate);
    parent->setFont(font);
    CSize base = AfxGetDialogBaseUnits(font);
    QWidget* previousTabStop = nullptr;
    for (const CDialogItemTemplate& item : dialogTemplate.m_items)
    {
        QWidget* widget =
            AfxCreateControlWidget(item.m_class, item.m_style, item.m_exStyle, item.m_text, parent);
        CRect r = AfxMapDialogRect(base, item.m_x, item.m_y, item.m_cx, item.m_cy);
        widget->setGeometry(r.left, r.top, r.Width(), r.Height());
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull())
        {
            // A one-line label whose text the stand-in font makes a few pixels wider
            // than the original's would wrap its last word out of sight: it keeps
            // one line and grows to its text instead.
            QFontMetrics metrics(font);
            if (r.Height() < 2 * metrics.height())
            {
                label->setWordWrap(false);
                int needed = metrics.horizontalAdvance(label->text());
                if (needed > r.Width())
                {
                    widget->resize(needed, r.Height());
                }
            }
        }
        if (item.m_id != IDC_STATIC)
        {
            AfxSetWidgetCtrlID(widget, item.m_id);
        }
        if (widget->focusPolicy() != Qt::NoFocus)
        {
            // Tab reaches only the template's tab stops; a click still focuses the rest.
            widget->setFocusPolicy((item.m_style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        }
        if (widget->focusPolicy() == Qt::StrongFocus)
        {
            if (previousTabStop)
            {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        }
        widget->setEnabled(!(item.m_style & WS_DISABLED));
        widget->setVisible((item.m_style & WS_VISIBLE) != 0);
        widgets.push_back(widget);
    }
    NameFieldsByTheirLabels(dialogTemplate, widgets);
    return widgets;
}
