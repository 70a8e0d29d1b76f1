// Contents: the widget properties and notifications every control shares; the control
// factory for templates and Create; buttons, statics and edits.
#include "Controls_p.h"
#include "Dc_p.h"

#include "Resources.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace
{
// A group box as the platform draws it: an etched rectangle whose top line runs through
// the middle of the caption, at the top of the box plus half the caption's height (Qt's
// styles put the caption above the frame, and the frame's top a whole line lower).
class CGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    // The order of painting matters: first the two frame rectangles, then a patch of background
    // over the top line, then the caption on that patch.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        // With a font 16 pixels high, top is 8, so the frame starts at y 8 and its top line passes
        // behind the middle of the caption.
        const int top = metrics.height() / 2;
        const QRect frame = rect().adjusted(0, top, 0, 0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(palette().color(QPalette::Dark));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size. In a box 100
        // wide the dark rectangle, 98 wide, covers x 0 to 98, and the light one, shifted by a
        // pixel, covers 1 to 99. Together they make the etched line and stay inside the widget.
        painter.drawRect(frame.adjusted(0, 0, -2, -2));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
        const QString text = title();
        // Without a caption the top line must stay unbroken, so nothing is cleared.
        if (text.isEmpty())
        {
            return;
        }
        const int indent = metrics.averageCharWidth();
        // The ampersand that marks the mnemonic is not painted, so it is removed before measuring.
        // The 4 extra pixels are the 2 on either side that the text rectangle below takes off
        // again.
        QRect caption(indent, 0,
                      metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 4,
                      metrics.height());
        // A caption too long for the box is cut so that a piece of the top line remains at the
        // right: in a box 100 wide with an indent of 6 it ends at 94.
        caption = caption.intersected(rect().adjusted(0, 0, -indent, 0));
        painter.fillRect(caption, palette().color(QPalette::Window));
        style()->drawItemText(&painter, caption.adjusted(2, 0, -2, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), text, QPalette::WindowText);
    }
};

QWidget* CreateButton(DWORD style, const QString& text, QWidget* parent)
{
    // The button kinds are numbers in the low four bits, not flags, so they are compared after
    // masking. For example, 0x50010003 gives 3, an automatic check box. A kind without its own
    // case becomes a push button.
    switch (style & BS_TYPEMASK)
    {
    case BS_GROUPBOX:
        // A group box gets no connection, so it sends no click command.
        return new CGroupBox(text, parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    {
        auto* box = new QCheckBox(text, parent);
        // The clicked signal comes from the user or from click(), not from setChecked(), so a
        // program that sets the check mark gets no BN_CLICKED. Passing box as the context ends the
        // connection with the widget, which keeps the captured pointer valid.
        QObject::connect(box, &QAbstractButton::clicked, box,
                         [box]() { AfxNotifyCommand(box, BN_CLICKED); });
        return box;
    }
    default:
    {
        auto* button = new QPushButton(text, parent);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        {
            // Qt makes some push button the default when a dialog has none; the
            // property keeps the template's choice for Enter.
            button->setProperty(kDefPushProperty, true);
            button->setDefault(true);
        }
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button]() { AfxNotifyCommand(button, BN_CLICKED); });
        return button;
    }
    }
}

// A frame static: a one-pixel rectangle in its colour (black, grey or white); with
// SS_SUNKEN a sunken edge around it, dark above and left, light below and right. The
// sunken edge lies outside the client area; what the program draws in the client area
// (its device layer, then its bitmap) shows beneath the frame.
class CFrameStatic : public QFrame, public CDeviceLayerHost, public CControlWidget
{
public:
    CFrameStatic(QColor color, bool sunken, QWidget* parent)
        : QFrame(parent), m_color(color), m_bSunken(sunken)
    {
    }

    // The sunken edge takes one pixel on each side: a static of 100 x 50 has a client area of 98 x
    // 48 starting at (1, 1).
    QRect ClientArea() const override { return m_bSunken ? rect().adjusted(1, 1, -1, -1) : rect(); }

    // Both messages answer with the handle held on entry, which for STM_SETIMAGE is the previous
    // bitmap; it has to be read before the new one replaces it. Other image types and other
    // messages give 0 and change nothing.
    LRESULT ControlMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (wParam != IMAGE_BITMAP)
        {
            return 0;
        }
        HBITMAP old = m_hBitmap;
        if (message == STM_SETIMAGE)
        {
            m_hBitmap = reinterpret_cast<HBITMAP>(lParam);
            // The QImage shares the pixel data by reference count, so the picture can still be
            // painted after the CBitmap has let go of it. A null handle clears the picture.
            m_bitmap = m_hBitmap ? AfxGetBitmapImage(m_hBitmap) : QImage();
            update();
        }
        return message == STM_SETIMAGE || message == STM_GETIMAGE ? reinterpret_cast<LRESULT>(old)
                                                                  : 0;
    }

protected:
    // Later layers cover earlier ones: the device layer, the bitmap, the sunken edge and last the
    // frame line, which therefore stays visible over a bitmap that fills the client area.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        QRect client = ClientArea();
        if (!m_layer.isNull())
        {
            painter.setClipRect(client);
            painter.drawImage(client.topLeft(), m_layer);
            painter.setClipping(false);
        }
        if (!m_bitmap.isNull())
        {
            // One bitmap pixel per device pixel, its top left corner on a device pixel.
            // The device painted on: the window's backing store, or the image a grab paints.
            const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
            // The ratio is set on a local copy, so m_bitmap keeps a ratio of 1 and can be painted
            // on a device with another ratio next time.
            QImage image = m_bitmap;
            image.setDevicePixelRatio(ratio);
            // The centred position is worked out in logical units, scaled to device pixels,
            // rounded there and scaled back when drawing. With ratio 1, a client area at x 1 that
            // is 98 wide and a bitmap 95 wide, it is 1 + 1.5 = 2.5, rounded to 3. Without the
            // rounding the bitmap would fall between device pixels and be blurred.
            const qreal x =
                std::round((client.x() + (client.width() - m_bitmap.width() / ratio) / 2) * ratio);
            const qreal y = std::round(
                (client.y() + (client.height() - m_bitmap.height() / ratio) / 2) * ratio);
            // A bitmap larger than the client area gets a negative offset; the clip then shows its
            // middle part and keeps it off the sunken edge.
            painter.setClipRect(client);
            painter.drawImage(QPointF(x / ratio, y / ratio), image);
            painter.setClipping(false);
        }
        QRect r = rect();
        if (m_bSunken)
        {
            painter.setPen(palette().color(QPalette::Dark));
            // QRect's right and bottom corners are its last pixels, so these lines lie inside the
            // widget. The light lines come second and so own the top right and bottom left
            // corners, where the two colours meet.
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        painter.setPen(m_color);
        painter.setBrush(Qt::NoBrush);
        // The rectangle is made one smaller because the pen adds a pixel at the right and bottom;
        // the line then lies on the outermost pixels of the client area.
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }

private:
    QColor m_color;
    bool m_bSunken;
    HBITMAP m_hBitmap = nullptr; // compared only: the pixels are m_bitmap's
    QImage m_bitmap;
};

QWidget* CreateStatic(DWORD style, const QString& text, QWidget* parent)
{
    // The type takes five bits: with four, SS_ETCHEDFRAME (0x12) would read as 2, which is
    // SS_RIGHT. SS_SUNKEN and SS_NOPREFIX lie outside the mask and do not disturb the comparison.
    DWORD type = style & SS_TYPEMASK;
    switch (type)
    {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        return new CFrameStatic(type == SS_BLACKFRAME  ? QColor(Qt::black)
                                : type == SS_GRAYFRAME ? QColor(Qt::gray)
                                                       : QColor(Qt::white),
                                (style & SS_SUNKEN) != 0, parent);
    case SS_ETCHEDFRAME:
    {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(1);
        return frame;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    {
        auto* rect = new QFrame(parent);
        QPalette palette = rect->palette();
        palette.setColor(QPalette::Window, type == SS_BLACKRECT  ? QColor(Qt::black)
                                           : type == SS_GRAYRECT ? QColor(Qt::gray)
                                                                 : QColor(Qt::white));
        rect->setPalette(palette);
        // A plain child widget does not paint its Window colour by itself; without this the
        // palette change would not show.
        rect->setAutoFillBackground(true);
        return rect;
    }
    case SS_ICON:
    {
        auto* label = new QLabel(parent);
        // The text of an icon static is the icon's number, with or without a leading #: "#101" and
        // "101" both give 101. Text that is not a number gives 0. If no icon is found the label
        // stays empty.
        QString name = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
        const QIcon& icon = AfxIconFromHandle(AfxLoadIcon(name.toUInt()));
        if (!icon.isNull())
        {
            label->setPixmap(icon.pixmap(32, 32));
        }
        return label;
    }
    default:
    {
        auto* label = new QLabel(text, parent);
        // Without this QLabel would guess the format, and a text that looks like markup would be
        // shown as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(type != SS_LEFTNOWORDWRAP);
        Qt::Alignment horizontal = type == SS_CENTER  ? Qt::AlignHCenter
                                   : type == SS_RIGHT ? Qt::AlignRight
                                                      : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        return label;
    }
    }
}

QWidget* CreateEdit(DWORD style, DWORD exStyle, const QString& text, QWidget* parent)
{
    // Either style asks for a border; the kind of border is not told apart.
    bool border = (style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE);
    if (style & ES_MULTILINE)
    {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly((style & ES_READONLY) != 0);
        // Either horizontal scrolling style means that long lines run on instead of wrapping at
        // the widget's edge.
        edit->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL))
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
        if (!border)
        {
            edit->setFrameShape(QFrame::NoFrame);
        }
        // Connected after the constructor has set the text, so the initial text sends no
        // EN_CHANGE; later changes do.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit]() { AfxNotifyCommand(edit, EN_CHANGE); });
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_READONLY)
    {
        // A read-only edit has the face of the dialog, not the white of a field to type in.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    // QLineEdit leaves the cursor at the end of its text, which would scroll a long text to its
    // tail.
    edit->setCursorPosition(0);
    edit->setFrame(border);
    if (style & ES_PASSWORD)
    {
        edit->setEchoMode(QLineEdit::Password);
    }
    // The alignment is a number in the low two bits: ES_RIGHT with ES_AUTOHSCROLL and ES_READONLY
    // is 0x0882, which gives 2. The values 0 and 3 both align left.
    DWORD align = style & 0x3;
    edit->setAlignment((align == ES_CENTER  ? Qt::AlignHCenter
                        : align == ES_RIGHT ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                       Qt::AlignVCenter);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit]() { AfxNotifyCommand(edit, EN_CHANGE); });
    return edit;
}
} // namespace

// ---------------------------------------------------------------- shared helpers

QWidget* AfxCreateControlWidget(CControlClass controlClass, DWORD style, DWORD exStyle,
                                const CString& text, QWidget* parent)
{
    QString qtext = ToQString(text);
    switch (controlClass)
    {
    case CControlClass::Button:
        return CreateButton(style, qtext, parent);
    case CControlClass::Static:
        return CreateStatic(style, qtext, parent);
    case CControlClass::Edit:
        return CreateEdit(style, exStyle, qtext, parent);
    case CControlClass::ListBox:
    case CControlClass::ListView:
    case CControlClass::Trackbar:
    {
        // These show no text; their window text is kept as the title.
        QWidget* widget = controlClass == CControlClass::ListBox
                              ? AfxCreateListBoxWidget(style, parent)
                          : controlClass == CControlClass::ListView
                              ? AfxCreateListViewWidget(style, exStyle, parent)
                              : AfxCreateTrackbarWidget(style, parent);
        // AfxGetWidgetText falls back to the window title for widgets it does not know, so the
        // text set here is what it returns.
        widget->setWindowTitle(qtext);
        return widget;
    }
    }
    return new QWidget(parent);
}

void AfxSetWidgetCtrlID(QWidget* widget, int id)
{
    if (widget)
    {
        widget->setProperty(kIdProperty, static_cast<UINT>(id));
    }
}

int AfxGetWidgetCtrlID(const QWidget* widget)
{
    if (!widget)
    {
        return 0;
    }
    QVariant id = widget->property(kIdProperty);
    // A widget without an id and one whose id is 0 look the same here; AfxHasWidgetCtrlID tells
    // them apart.
    return id.isValid() ? id.toInt() : 0;
}

bool AfxHasWidgetCtrlID(const QWidget* widget)
{
    return widget && widget->property(kIdProperty).isValid();
}

// The types tested here and in AfxSetWidgetText must stay the same, or a text that was set could
// not be read back. A null widget gives an empty string.
CString AfxGetWidgetText(const QWidget* widget)
{
    if (!widget)
    {
        return CString();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
    {
        return FromQString(edit->text());
    }
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
    {
        return FromQString(edit->toPlainText());
    }
    if (auto* label = qobject_cast<const QLabel*>(widget))
    {
        return FromQString(label->text());
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
    {
        return FromQString(button->text());
    }
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
    {
        return FromQString(group->title());
    }
    return FromQString(widget->windowTitle());
}

void AfxSetWidgetText(QWidget* widget, const CString& text)
{
    if (!widget)
    {
        return;
    }
    // For an edit whose text really changes, the setter raises textChanged, so the parent's
    // EN_CHANGE handler runs before this function returns. Setting the same text in a single-line
    // edit sends nothing.
    QString s = ToQString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
    {
        // A new text shows from its start, as the platform's edit shows it.
        edit->setText(s);
        edit->setCursorPosition(0);
    }
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
    {
        edit->setPlainText(s);
    }
    else if (auto* label = qobject_cast<QLabel*>(widget))
    {
        label->setText(s);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    {
        button->setText(s);
    }
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
    {
        group->setTitle(s);
    }
    else
    {
        widget->setWindowTitle(s);
    }
}

BOOL AfxIsDefPushButton(const QWidget* widget)
{
    // A widget that never had the property gives an invalid QVariant, which reads as false.
    return widget && widget->property(kDefPushProperty).toBool();
}

CWnd* AfxGetNotifyTarget(QWidget* control)
{
    // The search starts at the parent, so a control with its own window object does not notify
    // itself. Plain Qt widgets in between, which have no window object, are passed over.
    for (QWidget* p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
    {
        if (CWnd* wnd = CWnd::FromWidget(p))
        {
            return wnd;
        }
    }
    return nullptr;
}
// ---------------------------------------------------------------- notifications, messages

CWnd* AfxGetSenderWindow(QWidget* control, CWnd* target)
{
    // A control with its own window object is its own sender. Otherwise the target is asked for
    // the item with that id; id 0 counts as no id, and the sender is then null.
    if (CWnd* wnd = CWnd::FromWidget(control))
    {
        return wnd;
    }
    int id = AfxGetWidgetCtrlID(control);
    return (target && id != 0) ? target->GetDlgItem(id) : nullptr;
}

void AfxNotifyCommand(QWidget* control, UINT code)
{
    CWnd* target = AfxGetNotifyTarget(control);
    if (!target)
    {
        return;
    }
    int id = AfxGetWidgetCtrlID(control);
    CWnd* sender = AfxGetSenderWindow(control, target);
    // The id goes in the low word and the code in the high word: id 0x03E8 with code 0x0300 gives
    // 0x030003E8. Just the low 16 bits of the id survive.
    target->SendMessage(WM_COMMAND, MAKEWPARAM(id, static_cast<int>(code)),
                        reinterpret_cast<LPARAM>(sender));
}

void AfxNotifyParent(QWidget* control, int code)
{
    CWnd* target = AfxGetNotifyTarget(control);
    if (!target)
    {
        return;
    }
    // The header lives on this stack frame, so a handler may use the pointer it gets in lParam
    // during the call but must not keep it. Unlike WM_COMMAND, the id is passed here without being
    // cut to 16 bits.
    NMHDR header{AfxGetSenderWindow(control, target),
                 static_cast<UINT>(AfxGetWidgetCtrlID(control)), code};
    target->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT AfxSendControlMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam,
                              bool* handled)
{
    // CControlWidget is mixed in beside the Qt base class, so dynamic_cast is used to reach it
    // across the hierarchy; a null widget simply fails the cast. The handled flag is separate from
    // the result because 0 is also a valid answer.
    if (auto* control = dynamic_cast<CControlWidget*>(widget))
    {
        *handled = true;
        return control->ControlMessage(message, wParam, lParam);
    }
    *handled = false;
    return 0;
}

LRESULT AfxSendQuery(const CWnd* control, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A query changes nothing in the control; SendMessage is not const only because
    // other messages do.
    return const_cast<CWnd*>(control)->SendMessage(message, wParam, lParam);
}

// ---------------------------------------------------------------- CButton

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, text, style, rect, parent, id))
    {
        return FALSE;
    }
    // CreateWidget makes the button with an empty text, so the caption is put on once the widget
    // exists.
    AfxSetWidgetText(m_pWidget, text);
    return TRUE;
}

QWidget* CButton::CreateWidget(QWidget* parent)
{
    // The kind of button comes from m_dwStyle, which must therefore hold the style before this
    // runs. CreateButton takes no extended style, hence the 0.
    return AfxCreateControlWidget(CControlClass::Button, m_dwStyle, 0, CString(), parent);
}

// ---------------------------------------------------------------- CBitmap, CStatic

struct CBitmapData
{
    QImage m_image; // Format_RGB32: the bitmap's own 0x00RRGGBB words, opaque
};

// Focus belongs to the list, but the items are painted on its viewport. Call this while the
// viewport handles its paint event, since Qt allows a painter on a widget just then, and after the
// items are drawn, so that they do not cover the frame.
void AfxDrawListFocusFrame(QWidget* list, QWidget* viewport)
{
    if (!list->hasFocus())
    {
        return;
    }
    // As the style frames a focused edit: a line of the highlight colour round the
    // visible area, a fainter one inside it.
    QColor outer = list->palette().color(QPalette::Active, QPalette::Highlight);
    QColor inner = outer;
    // An alpha of 96 out of 255 lets about 38 % of the highlight colour through over what is
    // already painted.
    inner.setAlpha(96);
    QPainter painter(viewport);
    const QRect r = viewport->rect();
    painter.setPen(outer);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(inner);
    painter.drawRect(r.adjusted(1, 1, -2, -2));
}

QImage AfxGetBitmapImage(HBITMAP bitmap)
{
    // The returned image shares the pixels with the bitmap; they are copied when one of the two is
    // changed.
    return bitmap ? bitmap->m_image : QImage();
}

CBitmap::CBitmap() = default;

CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // An object that already holds a bitmap refuses a second one and keeps the first; call
    // DeleteObject before creating again.
    if (m_pData || width <= 0 || height <= 0 || planes != 1 || bitsPerPixel != 32)
    {
        return FALSE;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
    {
        return FALSE; // too large to hold
    }
    if (bits)
    {
        const auto* source = static_cast<const DWORD*>(bits);
        for (int y = 0; y < height; ++y)
        {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
            {
                // The source rows follow each other without gaps: with a width of 4, the pixel at
                // x 1, y 2 is number 9. The cast makes the product a size_t, so a large bitmap
                // does not overflow an int. The top byte of the source is ignored and set to
                // opaque: 0x00FF8000 is stored as 0xFFFF8000.
                row[x] = 0xFF000000u | (source[static_cast<size_t>(y) * width + x] & 0x00FFFFFFu);
            }
        }
    }
    else
    {
        image.fill(Qt::black);
    }
    // The member is set after the image is complete, so a failed call leaves the object empty and
    // ready for another try.
    m_pData = std::make_shared<CBitmapData>();
    m_pData->m_image = std::move(image);
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (!m_pData)
    {
        return FALSE;
    }
    // Controls that show the bitmap hold their own QImage and go on painting it.
    m_pData.reset();
    return TRUE;
}

HBITMAP CBitmap::GetSafeHandle() const
{
    // The handle is a bare pointer that keeps nothing alive: it may be used until this object
    // releases its bitmap. It is null while there is no bitmap.
    return m_pData.get();
}

CSize CBitmap::GetSize() const
{
    return m_pData ? CSize(m_pData->m_image.width(), m_pData->m_image.height()) : CSize(0, 0);
}

DWORD CBitmap::GetPixel(int x, int y) const
{
    // Negative coordinates count as outside too. The 0 returned then cannot be told from a black
    // pixel; compare with GetSize where that matters.
    if (!m_pData || !m_pData->m_image.valid(x, y))
    {
        return 0;
    }
    return m_pData->m_image.pixel(x, y) & 0x00FFFFFFu;
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    // The message passes through WindowProc and AfxSendControlMessage to the ControlMessage of the
    // frame widget, which swaps the bitmap and returns the old handle.
    return reinterpret_cast<HBITMAP>(
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(AfxSendQuery(this, STM_GETIMAGE, IMAGE_BITMAP));
}

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = AfxSendControlMessage(m_pWidget, message, wParam, lParam, &handled);
    // A static whose widget is no CControlWidget, such as a text label, leaves handled false, and
    // the message gets the default processing.
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}
