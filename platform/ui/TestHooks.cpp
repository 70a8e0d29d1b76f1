/*
 * Lets an outside test follow the running program through two text files, each switched on by an
 * environment variable that names it. One receives the place of every numbered control whenever a
 * top-level window is shown, moved or resized; the other receives the status texts. Without the
 * variables nothing is written.
 */
#include "TestHooks.h"

#include "Controls_p.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace
{
QString EnvFile(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give an empty path, which callers take as switched
    // off.
    return value && *value ? QString::fromLocal8Bit(value) : QString();
}

void Append(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
    {
        file.write(text.toUtf8());
    }
}

// Writes a window's block once the events that moved it have settled.
class CWidgetMapWriter : public QObject
{
public:
    explicit CWidgetMapWriter(QString path) : m_path(std::move(path)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
        {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // A window already waiting for its block is skipped, so a burst of moves and resizes gives
        // one block.
        if (!widget || !widget->isWindow() || m_pending.contains(widget))
        {
            return false;
        }
        m_pending.insert(widget);
        QPointer<QWidget> guard(widget);
        QTimer::singleShot(0, this,
                           [this, guard, widget]()
                           {
                               // The window may have been destroyed before the timer fires. The
                               // raw pointer serves only as the key to remove; the window itself
                               // is reached through guard, which is null by then.
                               m_pending.remove(widget);
                               if (guard && guard->isVisible())
                               {
                                   Write(guard);
                               }
                           });
        return false;
    }

private:
    void Write(QWidget* window)
    {
        QString block;
        QTextStream out(&block);
        out << "window " << Qt::hex << window->winId() << Qt::dec << ' '
            << window->windowTitle().replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        for (QWidget* child : window->findChildren<QWidget*>())
        {
            int id = AfxGetWidgetCtrlID(child);
            if (id == 0)
            {
                continue;
            }
            QPoint at = child->mapTo(window, QPoint(0, 0));
            // A visible control 1001 of 75 x 23 at (10, 20) in the window gives "1001 10 20 75 23
            // 1".
            out << id << ' ' << at.x() << ' ' << at.y() << ' ' << child->width() << ' '
                << child->height() << ' ' << (child->isVisible() ? 1 : 0) << '\n';
        }
        out << "end\n";
        out.flush();
        Append(m_path, block);
    }

    QString m_path;
    QSet<QWidget*> m_pending;
};
} // namespace

void AfxInstallTestHooks()
{
    static bool installed = false;
    QString path = EnvFile("VELMORA_WIDGET_MAP");
    if (installed || path.isEmpty() || !qApp)
    {
        return;
    }
    // Set only once the filter really goes in, so a call made before the application object exists
    // can be repeated later.
    installed = true;
    auto* writer = new CWidgetMapWriter(path);
    writer->setParent(qApp);
    qApp->installEventFilter(writer);
}

void AfxLogStatusText(const CString& text)
{
    // Read once, at the first call; changing the variable later has no effect.
    static const QString path = EnvFile("VELMORA_STATUS_LOG");
    if (path.isEmpty())
    {
        return;
    }
    QString line = ToQString(text);
    // Line breaks become spaces so that each status text takes exactly one line of the log.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Append(path, line + QLatin1Char('\n'));
}
