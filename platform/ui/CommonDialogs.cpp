/*
 * Runs the file and colour dialogs and turns filters, flags and typed names into what Qt's dialogs
 * take. DoModal first offers the run to the modal seam and builds a Qt dialog only when the seam
 * declines. Accepting the file dialog passes its names through CheckPath before Qt's own checks,
 * and DoModal then copies the names kept by the dialog into the path members. AcceptTypedName
 * reaches the same members without a Qt dialog, so it asks CheckPath for the checks Qt would have
 * made. The name getters are computed from m_pathName on each call.
 */
#include "CommonDialogs_p.h"

#include "Dc_p.h"
#include "MessageBox.h"
#include "ModalGuard_p.h"
#include "ModalSeam.h"
#include "QtText_p.h"
#include "WinApp.h"
#include "Wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QWidget>

#include <functional>

namespace
{
// Tries the given window, then the main window, then whatever window Qt has active, which may be
// null. window() climbs from a child control to the top-level widget that holds it.
QWidget* DialogParent(CWnd* parentWnd)
{
    if (parentWnd && parentWnd->GetWidget())
    {
        return parentWnd->GetWidget()->window();
    }
    if (CWnd* mainWnd = AfxGetMainWnd(); mainWnd && mainWnd->GetWidget())
    {
        return mainWnd->GetWidget()->window();
    }
    return QApplication::activeWindow();
}

// Turns "*.obj; *.*" into "*.obj" and "*": spaces around a pattern are trimmed and empty parts are
// dropped.
QStringList QtPatterns(const CString& patterns)
{
    QStringList result;
    for (const QString& part : ToQString(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    {
        QString p = part.trimmed();
        if (p == QLatin1String("*.*"))
        {
            p = QStringLiteral("*");
        }
        if (!p.isEmpty())
        {
            result << p;
        }
    }
    return result;
}

// Names a file's type and icon by its name alone. Qt's own provider reads the start of
// every file it lists to tell its type, and a read of some files never returns
// (/proc/kmsg): typing "/proc/" into the dialog then froze the program.
class CFileTypeByName : public QFileIconProvider
{
public:
    // Overriding one icon() overload hides the other in C++, so this one is forwarded to keep both
    // callable through this class.
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
        {
            return QFileIconProvider::icon(QFileIconProvider::Folder);
        }
        const QMimeType mime = ByName(info);
        // An icon theme may lack the exact type, so the lookup goes from the exact icon to the
        // generic one and then to Qt's plain file icon.
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
        {
            themed = QIcon::fromTheme(mime.genericIconName());
        }
        return themed.isNull() ? QFileIconProvider::icon(QFileIconProvider::File) : themed;
    }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QFileIconProvider::type(info) : ByName(info).comment();
    }

private:
    static QMimeType ByName(const QFileInfo& info)
    {
        // MatchExtension makes Qt decide by the file name only; the default match mode may open
        // the file and read its content.
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

// Declared ahead because the dialog class calls it from an inline method. With withQtChecks false
// only the folder is checked, as the Qt dialog itself makes the other checks; with true the
// must-exist and overwrite checks run here too.
bool CheckPath(const QString& path, DWORD flags, BOOL open, CWnd* parent, const CString& caption,
               bool withQtChecks);

// The Qt dialog with the path checks that Qt's own modes do not make.
class CQtFileDialog : public QFileDialog
{
public:
    CQtFileDialog(QWidget* parent, const QString& caption,
                  std::function<bool(const QString&)> check)
        : QFileDialog(parent, caption), m_check(std::move(check))
    {
        setOption(QFileDialog::DontUseNativeDialog);
        static CFileTypeByName types; // outlives every dialog and its model
        setIconProvider(&types);
    }

    // Returning without calling the base method keeps the dialog open, so the user can correct the
    // name after the message.
    void accept() override
    {
        const QStringList files = Chosen();
        const bool several = fileMode() == QFileDialog::ExistingFiles;
        for (const QString& file : files)
        {
            // A folder is not a choice: Qt's accept() enters it and leaves the dialog open, so the
            // file checks do not apply.
            if (QFileInfo(file).isDir())
            {
                continue;
            }
            // Qt checks a typed name that its list could not select only in its one-file
            // modes; with several names such a name would be dropped without a word.
            if (several && !QFileInfo::exists(file))
            {
                // The flag is passed whatever the caller's flags were, so a missing name is
                // reported in this mode even without OFN_FILEMUSTEXIST. A missing folder gives the
                // path message, a missing file the file message.
                CheckPath(file, OFN_FILEMUSTEXIST, TRUE, m_pParentWnd, m_caption, true);
                return;
            }
            if (!m_check(file))
            {
                return;
            }
        }
        // Kept for DoModal, which reads it after exec() returns; selectedFiles() could lack a
        // typed name that the list has not found.
        m_chosen = files;
        QFileDialog::accept();
    }

    // What the dialog was accepted with: in the several-files mode every name typed in the
    // file name field (as Qt's own field splits them, "a.obj" "b.obj"), whether or not the
    // list has found it yet; else the files Qt selected.
    QStringList Chosen() const
    {
        if (fileMode() != QFileDialog::ExistingFiles)
        {
            return selectedFiles();
        }
        // This is the object name of the field in Qt's own dialog. A native dialog has no such
        // child, so this relies on DontUseNativeDialog; without the field the method falls back to
        // Qt's selection.
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit ? edit->text().trimmed() : QString();
        if (text.isEmpty())
        {
            return selectedFiles();
        }
        QStringList names;
        // Without quotes the whole text is one name, so a name with spaces such as "my part.obj"
        // is not split.
        if (!text.contains(QLatin1Char('"')))
        {
            names.append(text);
        }
        else
        {
            // Splitting at the quotes puts the quoted names at odd positions: "a.obj" "b.obj"
            // gives an empty part, a.obj, a space, b.obj and an empty part, so the loop takes
            // parts 1 and 3.
            const QStringList tokens = text.split(QLatin1Char('"'));
            for (qsizetype i = 1; i < tokens.size(); i += 2)
            {
                if (!tokens[i].isEmpty())
                {
                    names.append(tokens[i]);
                }
            }
        }
        const QDir folder = directory();
        QStringList files;
        for (QString name : names)
        {
            // With the suffix "obj", "part" becomes "part.obj", while "part.v2" has a dot and
            // stays. An existing folder is left alone so that it can still be entered.
            if (!defaultSuffix().isEmpty() && !QFileInfo(folder, name).isDir() &&
                !QFileInfo(name).fileName().contains(QLatin1Char('.')))
            {
                name += QLatin1Char('.') + defaultSuffix();
            }
            // absoluteFilePath leaves an absolute name as it is and puts a relative one under the
            // folder shown; cleanPath then resolves "." and "..".
            files.append(QDir::cleanPath(folder.absoluteFilePath(name)));
        }
        return files;
    }

    const QStringList& Accepted() const { return m_chosen; }

    CWnd* m_pParentWnd = nullptr;
    CString m_caption;

private:
    std::function<bool(const QString&)> m_check;
    QStringList m_chosen;
};

// The framework's checks on a chosen path; their messages as its dialog shows them.
bool CheckPath(const QString& path, DWORD flags, BOOL open, CWnd* parent, const CString& caption,
               bool withQtChecks)
{
    // The result tells whether the path may be accepted; a false result has already been explained
    // to the user or is the user's own No.
    QFileInfo info(path);
    CString shown = FromQString(QDir::toNativeSeparators(path));
    // info.dir() is the folder that holds the file, not the file itself. OFN_FILEMUSTEXIST implies
    // this check, and with neither flag set a missing folder passes.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !info.dir().exists())
    {
        AfxShowMessageBox(parent, shown + "\nPath does not exist.\nCheck the path and try again.",
                          caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!withQtChecks)
    {
        return true;
    }
    if (open && (flags & OFN_FILEMUSTEXIST) && !info.exists())
    {
        AfxShowMessageBox(parent, shown + "\nFile not found.\nCheck the file name and try again.",
                          caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!open && (flags & OFN_OVERWRITEPROMPT) && info.exists())
    {
        // Any answer but Yes refuses the path, so the caller does not go on to accept it.
        return AfxShowMessageBox(parent, shown + " already exists.\nDo you want to replace it?",
                                 caption, MB_YESNO | MB_ICONWARNING) == IDYES;
    }
    return true;
}
} // namespace

// "A|*.a|B|*.b||" gives two entries. The parts are read in pairs, so a last text without patterns
// is dropped, and a null filter gives an empty list.
std::vector<CFileFilter> AfxParseFileFilter(LPCTSTR filter)
{
    std::vector<CFileFilter> filters;
    if (!filter)
    {
        return filters;
    }
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        if (parts[i].isEmpty())
        {
            break; // "||" ends the list
        }
        filters.push_back(CFileFilter{FromQString(parts[i]), FromQString(parts[i + 1])});
    }
    return filters;
}

// The entries keep the order and count of filters, which DoModal relies on to convert between
// nFilterIndex and a position here.
QStringList AfxQtNameFilters(const std::vector<CFileFilter>& filters)
{
    QStringList result;
    for (const CFileFilter& filter : filters)
    {
        QStringList patterns = QtPatterns(filter.m_patterns);
        QString text = ToQString(filter.m_text).trimmed();
        // Qt reads the patterns from the text's last parentheses, so a text that
        // already shows them in the framework's form has them replaced by Qt's.
        int open = text.lastIndexOf(QLatin1Char('('));
        // "All Files (*.*)" with the pattern "*.*" is cut to "All Files" and becomes "All Files
        // (*)".
        if (open >= 0 && text.endsWith(QLatin1Char(')')))
        {
            text = text.left(open).trimmed();
        }
        result << QStringLiteral("%1 (%2)").arg(text, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

// ---------------------------------------------------------------- CFileDialog

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parentWnd)
    : m_bOpenFileDialog(openFileDialog), m_defExt(defExt), m_filters(AfxParseFileFilter(filter)),
      m_pParentWnd(parentWnd)
{
    // Flags and nFilterIndex have no initializers in the structure, so they must be set here
    // before DoModal reads them.
    m_ofn.Flags = flags;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = CString(fileName);
}

CString CFileDialog::GetCaption() const
{
    if (!m_ofn.lpstrTitle.IsEmpty())
    {
        return m_ofn.lpstrTitle;
    }
    return m_bOpenFileDialog ? CString("Open") : CString("Save As");
}

CString CFileDialog::GetFileName() const
{
    return FromQString(QFileInfo(ToQString(m_pathName)).fileName());
}

// Takes what follows the last dot, without the dot: "a.tar.gz" gives "gz", and a name without a
// dot gives an empty string.
CString CFileDialog::GetFileExt() const
{
    QString name = QFileInfo(ToQString(m_pathName)).fileName();
    int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? CString() : FromQString(name.mid(dot + 1));
}

// The counterpart of GetFileExt: it cuts at the same last dot, so "a.tar.gz" gives "a.tar".
CString CFileDialog::GetFileTitle() const
{
    QString name = QFileInfo(ToQString(m_pathName)).fileName();
    int dot = name.lastIndexOf(QLatin1Char('.'));
    return FromQString(dot < 0 ? name : name.left(dot));
}

BOOL CFileDialog::AcceptTypedName(const CString& typed)
{
    QString name = ToQString(typed);
    if (name.isEmpty())
    {
        return FALSE; // OK with no name does nothing
    }
    QString folder =
        m_ofn.lpstrInitialDir.IsEmpty() ? QDir::currentPath() : ToQString(m_ofn.lpstrInitialDir);
    QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    // Tested before the extension is added; otherwise a folder "models" would be taken as the file
    // "models.obj".
    if (QFileInfo(path).isDir())
    {
        return FALSE; // the dialog opens the folder instead
    }
    if (!m_defExt.IsEmpty() && QFileInfo(path).suffix().isEmpty())
    {
        path += QLatin1Char('.') + ToQString(m_defExt);
    }
    // The path is checked with its extension added, so the must-exist and overwrite questions
    // concern the file that would really be used.
    if (!CheckPath(path, m_ofn.Flags, m_bOpenFileDialog, m_pParentWnd, GetCaption(), true))
    {
        return FALSE;
    }
    m_pathName = FromQString(path);
    m_pathNames.assign(1, m_pathName);
    // No check box exists on this route, so the preference comes from the flag that would have set
    // its initial state.
    m_bReadOnly = (m_ofn.Flags & OFN_READONLY) != 0;
    return TRUE;
}

BOOL CFileDialog::AcceptTypedNames(const std::vector<CString>& typed)
{
    std::vector<CString> paths;
    for (const CString& name : typed)
    {
        if (!AcceptTypedName(name))
        {
            return FALSE;
        }
        // Collected in a local list because each AcceptTypedName call replaces m_pathNames with
        // its single path; the full list is put back after the loop.
        paths.push_back(m_pathName);
    }
    if (paths.empty() || (paths.size() > 1 && !(m_ofn.Flags & OFN_ALLOWMULTISELECT)))
    {
        return FALSE;
    }
    m_pathNames = paths;
    m_pathName = paths.front();
    return TRUE;
}

int CFileDialog::DoModal()
{
    CModalRun run(this);
    // When the seam takes the run, its result is final and nothing below executes.
    if (CModalSeam::Run(run))
    {
        return run.Result();
    }
    DWORD flags = m_ofn.Flags;
    BOOL open = m_bOpenFileDialog;
    CWnd* parentWnd = m_pParentWnd;
    CString caption = GetCaption();
    // The check holds copies of the flags, parent pointer and caption, and passes false because
    // the file mode and the overwrite option set below leave the other checks to Qt.
    CQtFileDialog dialog(DialogParent(m_pParentWnd), ToQString(caption),
                         [flags, open, parentWnd, caption](const QString& path)
                         { return CheckPath(path, flags, open, parentWnd, caption, false); });
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Several files take precedence over must-exist. Saving always gets AnyFile, since the name to
    // save under need not exist yet.
    dialog.setFileMode(open && (flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                       : open && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
    QStringList nameFilters = AfxQtNameFilters(m_filters);
    if (!nameFilters.isEmpty())
    {
        dialog.setNameFilters(nameFilters);
        // The index is 1-based: 0 becomes 1, and 5 with two filters becomes 2. The clamp needs at
        // least one filter, which the test above ensures.
        int index = std::clamp(m_ofn.nFilterIndex, 1, static_cast<int>(nameFilters.size()));
        dialog.selectNameFilter(nameFilters[index - 1]);
    }
    if (!m_defExt.IsEmpty())
    {
        dialog.setDefaultSuffix(ToQString(m_defExt));
    }
    if (!m_ofn.lpstrInitialDir.IsEmpty())
    {
        dialog.setDirectory(ToQString(m_ofn.lpstrInitialDir));
    }
    if (!m_ofn.lpstrFile.IsEmpty())
    {
        // Comes after setDirectory because a file name with a full path moves the dialog to its
        // own folder, which should win over the initial one.
        dialog.selectFile(ToQString(m_ofn.lpstrFile));
    }
    QCheckBox* readOnly = nullptr;
    if (open && !(flags & OFN_HIDEREADONLY))
    {
        // Qt's own dialog lays itself out in a grid, and the box gets a new row across all its
        // columns. If the layout is another kind, no box is added and the preference ends up
        // FALSE.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        {
            readOnly = new QCheckBox(QStringLiteral("Open as &read-only"), &dialog);
            readOnly->setChecked((flags & OFN_READONLY) != 0);
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    AfxFitDialogToScreen(&dialog);
    // Declared after the dialog, so it is destroyed first, while the dialog still exists.
    CIconifyGuard guard(&dialog);
    // Must be set before exec(), as accept() uses both for the message about a missing file.
    dialog.m_pParentWnd = parentWnd;
    dialog.m_caption = caption;
    // An empty list counts as cancelled, so front() below has an element. On cancel the paths,
    // read-only state and filter index keep their earlier values.
    if (dialog.exec() != QDialog::Accepted || dialog.Accepted().isEmpty())
    {
        return IDCANCEL;
    }
    m_pathNames.clear();
    for (const QString& file : dialog.Accepted())
    {
        m_pathNames.push_back(FromQString(file));
    }
    m_pathName = m_pathNames.front();
    m_bReadOnly = readOnly && readOnly->isChecked();
    // Back to the 1-based index: position 0 gives 1. If the selected filter is not in the list, as
    // when no filters were given, indexOf returns -1 and the old index stays.
    int chosen = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter()));
    m_ofn.nFilterIndex = chosen >= 0 ? chosen + 1 : m_ofn.nFilterIndex;
    return IDOK;
}

// ---------------------------------------------------------------- CColorDialog

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parentWnd)
    : m_initial(initial), m_pParentWnd(parentWnd)
{
    m_cc.rgbResult = initial;
    m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
}

int CColorDialog::DoModal()
{
    CModalRun run(this);
    if (CModalSeam::Run(run))
    {
        return run.Result();
    }
    // Starts from rgbResult rather than m_initial, so a colour given to SetCurrentColor before the
    // run is the one shown.
    QColorDialog dialog(ColorFromCOLORREF(m_cc.rgbResult), DialogParent(m_pParentWnd));
    dialog.setWindowTitle(QStringLiteral("Color"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    AfxFitDialogToScreen(&dialog);
    CIconifyGuard guard(&dialog);
    if (dialog.exec() != QDialog::Accepted)
    {
        // rgbResult is untouched here, so GetColor() still returns the colour the dialog started
        // with.
        return IDCANCEL;
    }
    m_cc.rgbResult = COLORREFFromColor(dialog.selectedColor());
    return IDOK;
}
