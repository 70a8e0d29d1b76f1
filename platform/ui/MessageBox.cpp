/*
 * Shows message boxes through QMessageBox, and keeps the application title and string table that
 * supply their words. Both AfxMessageBox overloads end in AfxShowMessageBox, which has three ways
 * out: recording, which notes the call and returns an answer with no box made; the modal seam,
 * which hands a built box to a script; or the box's own loop. Recording is tested first, so it
 * wins when the seam is active too.
 */
#include "MessageBox.h"

#include "ModalGuard_p.h"
#include "ModalSeam.h"
#include "QtText_p.h"
#include "WinApp.h"
#include "Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <map>

namespace
{
bool g_recording = false;
std::deque<int> g_answers;
std::vector<CMessageBoxRecord> g_records;
CString g_appName;
// Holds the caller's pointers, not copies: the texts given to AfxSetStringTable must outlive their
// use here.
std::map<UINT, const char*> g_strings;

QMessageBox::StandardButtons ButtonsFor(UINT type)
{
    // The low four bits pick the button set: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124,
    // which masks to 4 and gives Yes and No.
    switch (type & 0x0F)
    {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::StandardButton StandardButtonFor(int result)
{
    switch (result)
    {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    // No box built here has this button, so looking it up yields null and the press is refused.
    default:
        return QMessageBox::NoButton;
    }
}

int ResultFor(int button)
{
    switch (button)
    {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}
} // namespace

void CMessageBoxSeam::BeginRecording()
{
    g_recording = true;
    g_answers.clear();
    g_records.clear();
}

// The records stay, so Take still works after recording has ended; unused answers are dropped.
void CMessageBoxSeam::EndRecording()
{
    g_recording = false;
    g_answers.clear();
}

// Queue after BeginRecording, which clears what was queued before it.
void CMessageBoxSeam::QueueAnswer(int answer)
{
    g_answers.push_back(answer);
}

std::vector<CMessageBoxRecord> CMessageBoxSeam::Take()
{
    std::vector<CMessageBoxRecord> taken;
    taken.swap(g_records);
    return taken;
}

const std::vector<CMessageBoxRecord>& CMessageBoxSeam::Records()
{
    return g_records;
}

void AfxSetAppName(const CString& name)
{
    g_appName = name;
}

CString AfxGetAppName()
{
    if (!g_appName.IsEmpty())
    {
        return g_appName;
    }
    return AfxLoadString(57344);
}

int AfxShowMessageBox(CWnd* owner, LPCTSTR text, LPCTSTR caption, UINT type, LPCTSTR details)
{
    // A null caption gets the application's title; an empty one stays empty.
    CString title = caption ? CString(caption) : AfxGetAppName();
    if (g_recording)
    {
        g_records.push_back(CMessageBoxRecord{CString(text), title, type, CString(details)});
        if (!g_answers.empty())
        {
            // Returned as queued, with no check that the box has such a button.
            int answer = g_answers.front();
            g_answers.pop_front();
            return answer;
        }
        UINT buttons = type & 0x0F;
        return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
    }
    QWidget* parent = owner ? owner->GetWidget() : QApplication::activeWindow();
    if (!parent && AfxGetMainWnd())
    {
        // No window is active just after a dialog closed: the box is the main window's
        // all the same, as the framework's owner rule makes it.
        parent = AfxGetMainWnd()->GetWidget();
    }
    if (parent)
    {
        parent = parent->window();
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Icons are numbers, not flags: MB_ICONWARNING, 0x30, equals the error and question values
    // combined, so the whole digit is compared.
    switch (type & 0xF0)
    {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox box(icon, ToQString(title), ToQString(text), ButtonsFor(type), parent);
    if (details && *details)
    {
        box.setDetailedText(ToQString(details));
    }
    if ((type & 0xF00) == MB_DEFBUTTON2)
    {
        UINT buttons = type & 0x0F;
        // The second button is Cancel for OK/Cancel, but No for both Yes/No and Yes/No/Cancel.
        box.setDefaultButton(buttons == MB_OKCANCEL ? QMessageBox::Cancel : QMessageBox::No);
    }
    if (CModalSeam::IsActive())
    {
        CModalRun run(CString(text ? text : ""), title,
                      [&box](int result)
                      {
                          QAbstractButton* button = box.button(StandardButtonFor(result));
                          if (!button)
                          {
                              return false;
                          }
                          button->click();
                          return true;
                      });
        run.SetModalLoop(
            [&box, &run]()
            {
                CIconifyGuard guard(&box);
                int result = ResultFor(box.exec());
                // A script's Click has already set the result by the time exec returns; exec's
                // answer counts when the box was closed some other way.
                if (!run.Ended())
                {
                    run.SetCommonResult(result);
                }
            });
        CModalSeam::Run(run);
        return run.Result();
    }
    CIconifyGuard guard(&box);
    return ResultFor(box.exec());
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT /*helpId*/)
{
    return AfxShowMessageBox(nullptr, text, nullptr, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT /*helpId*/)
{
    return AfxShowMessageBox(nullptr, AfxLoadString(stringId), nullptr, type);
}

void AfxSetStringTable(const CStringTableEntry* entries, int count)
{
    g_strings.clear();
    // A repeated id keeps its last text.
    for (int i = 0; i < count; ++i)
    {
        g_strings[entries[i].m_id] = entries[i].m_text;
    }
}

BOOL AfxLoadString(UINT id, CString& text)
{
    auto it = g_strings.find(id);
    if (it == g_strings.end())
    {
        text.Empty();
        return FALSE;
    }
    text = it->second;
    return TRUE;
}

// An unknown id gives an empty string, which looks the same as an entry with empty text; the BOOL
// overload tells them apart.
CString AfxLoadString(UINT id)
{
    CString text;
    AfxLoadString(id, text);
    return text;
}
