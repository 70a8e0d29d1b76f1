// Without the modal seam DoModal runs the real Qt dialogs: a modal loop that Escape and
// Enter end, a file dialog set up from the caller's filter, extension and flags, and a
// colour picker opened on the initial colour. A timer plays the user, and a deadline
// closes whatever is left open so that no run can hang.
#include "CommonDialogs.h"
#include "Controls_p.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "EventPump.h"
#include "ModalSeam.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// The id under which SetUp registers the template and from which CNameDlg is built.
constexpr UINT kRealDialog = 9101;

// Calls act on the first modal widget that shows up; rejects it after the deadline.
void WhenModal(std::function<void(QWidget*)> act, bool* acted)
{
    // The timer has no parent, so each way out of the handler stops it and schedules its deletion.
    auto* poll = new QTimer;
    // Shared, because the handler's captured copies are constant while the count has to grow from
    // tick to tick.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, tries, act, acted]()
                     {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal && modal->isVisible())
                         {
                             // Stopped before act runs, because act may run an event loop of its
                             // own, in which another tick would call it again.
                             poll->stop();
                             poll->deleteLater();
                             *acted = true;
                             act(modal);
                             return;
                         }
                         // At one tick every 10 ms this gives up after about five seconds. acted
                         // stays false then, so the caller's check of it reports the failure.
                         if (++*tries > 500)
                         {
                             poll->stop();
                             poll->deleteLater();
                             // No active modal widget was found, so every visible top-level dialog
                             // is rejected instead, which lets a waiting DoModal return.
                             for (QWidget* w : QApplication::topLevelWidgets())
                             {
                                 if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                                 {
                                     d->reject();
                                 }
                             }
                         }
                     });
    // Returns at once; the ticks come when an event loop runs. So WhenModal has to be called
    // before DoModal, and whatever act and acted refer to must live until DoModal returns.
    poll->start(10);
}

// Makes sure that the real dialogs will run and registers a small template with an edit, OK and
// Cancel. The file and colour tests need just the first part.
class RealDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the seam active DoModal would not open the real dialogs that these tests wait for.
        ASSERT_FALSE(CModalSeam::IsActive());
        CDialogTemplate t;
        t.m_caption = "Real";
        t.m_fontName = "MS Sans Serif";
        t.m_cx = 150;
        t.m_cy = 60;
        t.m_style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        // OK is the default button, which is what lets Enter in the edit end the dialog with IDOK.
        t.m_items = {
            {CControlClass::Edit, 1010, "", 7, 7, 80, 14, kChild | WS_BORDER | ES_AUTOHSCROLL},
            {CControlClass::Button, IDOK, "OK", 95, 7, 50, 14, kChild | BS_DEFPUSHBUTTON},
            {CControlClass::Button, IDCANCEL, "Cancel", 95, 24, 50, 14, kChild},
        };
        AfxRegisterDialogTemplate(kRealDialog, t);
    }
};

// A dialog with one text field, to show whether its contents are copied back to the member when it
// closes.
class CNameDlg : public CDialog
{
public:
    CNameDlg() : CDialog(kRealDialog) {}
    CString m_name;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1010, m_name); }
};

TEST_F(RealDialogTest, ModalLoopEndsWithEscapeOrEnter)
{
    struct Case
    {
        Qt::Key key;
        int result;
        const char* name;
    };
    // Both cases type the same text. Escape leaves m_name empty, because a cancelled dialog does
    // not copy its fields back; Enter returns IDOK and m_name becomes "typed".
    for (Case c : {Case{Qt::Key_Escape, IDCANCEL, ""}, Case{Qt::Key_Return, IDOK, "typed"}})
    {
        CNameDlg dlg;
        bool acted = false;
        WhenModal(
            [&](QWidget* modal)
            {
                EXPECT_EQ(modal, dlg.GetWidget());
                auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1010)->GetWidget());
                edit->setText("typed");
                // The key goes to the edit, not to a button, so the dialog has to pick it up from
                // the focused field.
                QTest::keyClick(edit, c.key);
            },
            &acted);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(acted);
        EXPECT_EQ(dlg.m_name.str(), c.name);
    }
}

TEST_F(RealDialogTest, FileDialogTakesTheCallersFilterExtensionAndFlags)
{
    TempDir dir;
    // The filter is a list of description and pattern pairs separated by bars. No
    // OFN_FILEMUSTEXIST is given, so the dialog is expected to accept names of files that do not
    // exist.
    CFileDialog file(TRUE, "obj", nullptr, OFN_EXPLORER | OFN_ENABLESIZING,
                     "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||");
    file.m_ofn.lpstrInitialDir = dir.path().c_str();
    bool acted = false;
    WhenModal(
        [&](QWidget* modal)
        {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
            // The pattern *.* becomes * for Qt, where *.* would leave out names without a dot.
            EXPECT_EQ(dialog->nameFilters(),
                      (QStringList{"Wavefront polygonal object files (*.obj)", "All Files (*)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), "Wavefront polygonal object files (*.obj)");
            EXPECT_EQ(dialog->defaultSuffix(), "obj");
            auto* readOnly = dialog->findChild<QCheckBox*>();
            ASSERT_NE(readOnly, nullptr) << "no OFN_HIDEREADONLY: the read-only box shows";
            readOnly->setChecked(true);
            // The name Qt gives the file name field inside its own, non-native dialog.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // Typed without an extension; the default suffix turns it into smile.obj in the
            // result.
            name->setText("smile");
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        },
        &acted);
    EXPECT_EQ(file.DoModal(), IDOK);
    EXPECT_TRUE(acted);
    EXPECT_EQ(file.GetPathName().str(), dir.path() + "/smile.obj");
    EXPECT_TRUE(file.GetReadOnlyPref());
}

TEST_F(RealDialogTest, FileDialogFiltersMatchNamesInAnyCase)
{
    TempDir dir;
    // Three names match *.obj in different cases. "obj" has no dot and must not match, but it has
    // to appear under all files. Having both head.obj and HEAD.OBJ takes a case-sensitive file
    // system.
    for (const char* name : {"head.obj", "HEAD.OBJ", "Smile.Obj", "notes.txt", "obj"})
    {
        dir.Write(name, "v 0 0 0\n");
    }
    CFileDialog file(TRUE, "obj", nullptr, OFN_EXPLORER | OFN_ENABLESIZING,
                     "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||");
    file.m_ofn.lpstrInitialDir = dir.path().c_str();
    QStringList underObj;
    QStringList underAll;
    bool acted = false;
    WhenModal(
        [&](QWidget* modal)
        {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            // The model reads the folder in the background, so this waits up to two seconds for
            // the expected number of rows. If it is not reached, the names found so far are
            // returned and the comparison fails.
            auto listed = [&](int count)
            {
                QModelIndex root = model->index(QString::fromStdString(dir.path()));
                PumpUntil([&] { return model->rowCount(root) == count; }, 2000);
                QStringList names;
                for (int row = 0; row < model->rowCount(root); ++row)
                {
                    names << model->index(row, 0, root).data().toString();
                }
                // The sort is case-sensitive, so capitals come first: HEAD.OBJ, Smile.Obj,
                // head.obj.
                names.sort();
                return names;
            };
            underObj = listed(3);
            dialog->selectNameFilter(dialog->nameFilters().at(1));
            underAll = listed(5);
            dialog->selectNameFilter(dialog->nameFilters().at(0));
            // Going back to the first filter has to narrow the list again from five names to
            // three.
            EXPECT_EQ(listed(3).size(), 3);
            static_cast<QDialog*>(dialog)->reject();
        },
        &acted);
    EXPECT_EQ(file.DoModal(), IDCANCEL);
    EXPECT_TRUE(acted);
    EXPECT_EQ(underObj, (QStringList{"HEAD.OBJ", "Smile.Obj", "head.obj"}));
    EXPECT_EQ(underAll, (QStringList{"HEAD.OBJ", "Smile.Obj", "head.obj", "notes.txt", "obj"}));
}

TEST_F(RealDialogTest, ColourPickerOpensOnTheInitialColour)
{
    // A COLORREF keeps blue in its high byte, so 0x00FF0000 is pure blue and the picker should
    // open on QColor(0, 0, 255).
    CColorDialog color(0x00FF0000);
    bool acted = false;
    WhenModal(
        [&](QWidget* modal)
        {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->currentColor(), QColor(0, 0, 255));
            dialog->setCurrentColor(QColor(0, 128, 0));
            dialog->accept();
        },
        &acted);
    EXPECT_EQ(color.DoModal(), IDOK);
    EXPECT_TRUE(acted);
    EXPECT_EQ(color.GetColor(), RGB(0, 128, 0));
}
} // namespace

// With several files allowed, every name typed in the file name field is taken, also one
// in another folder that the dialog's list has not found (Qt would take only the names its
// list could select), and a name that does not exist is refused with a message instead of
// being dropped without a word.
TEST_F(RealDialogTest, SeveralTypedFilesAreTakenAllAndAMissingOneIsRefused)
{
    TempDir dir;
    TempDir other;
    dir.Write("a.obj", "v 0 0 0\n");
    dir.Write("b.obj", "v 0 0 0\n");
    // Write returns the full path, which is typed below as it is, since the file is not in the
    // dialog's folder.
    const std::string elsewhere = other.Write("far.obj", "v 0 0 0\n");
    CFileDialog file(TRUE, "obj", nullptr,
                     OFN_EXPLORER | OFN_ENABLESIZING | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                     "Wavefront polygonal object files (*.obj)|*.obj||");
    file.m_ofn.lpstrInitialDir = dir.path().c_str();
    bool acted = false;
    bool boxSeen = false;
    QString boxText;
    bool stillOpen = false;
    WhenModal(
        [&](QWidget* modal)
        {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // As while a user types: with the field focused the dialog leaves its text as typed.
            dialog->activateWindow();
            // Focus is awaited, not assumed, because it may arrive only after events have been
            // processed.
            name->setFocus();
            PumpUntil([&] { return name->hasFocus(); }, 2000);
            ASSERT_TRUE(name->hasFocus());
            // The box that refuses the missing name comes up inside accept(); a second
            // watcher answers it.
            WhenModal(
                [&](QWidget* box)
                {
                    // WhenModal has already set boxSeen to true; this replaces it with whether the
                    // modal widget really is a box other than the file dialog.
                    boxSeen = box != dialog;
                    // Collects the text of all labels, so the checks do not depend on which one
                    // holds the message.
                    for (QLabel* label : box->findChildren<QLabel*>())
                    {
                        boxText += label->text();
                    }
                    static_cast<QDialog*>(box)->accept();
                },
                &boxSeen);
            // One existing and one missing name: the whole entry is refused, and a.obj is not
            // taken alone.
            name->setText(QStringLiteral("\"a.obj\" \"missing.obj\""));
            // Does not return until the second watcher has closed the message box, so the
            // visibility read next is the state after the refusal.
            static_cast<QDialog*>(dialog)->accept();
            stillOpen = dialog->isVisible();
            // The message box took the focus, so it is brought back to the field before the second
            // entry is typed.
            dialog->activateWindow();
            name->setFocus();
            PumpUntil([&] { return name->hasFocus(); }, 2000);
            ASSERT_TRUE(name->hasFocus());
            // Three forms at once: a plain name, a full path into another folder, and a name
            // without its extension, which is completed to a.obj.
            name->setText(QString::fromStdString("\"b.obj\" \"" + elsewhere + "\" \"a\""));
            static_cast<QDialog*>(dialog)->accept();
        },
        &acted);
    EXPECT_EQ(file.DoModal(), IDOK);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(boxText.contains("missing.obj")) << boxText.toStdString();
    EXPECT_TRUE(boxText.contains("File not found")) << boxText.toStdString();
    EXPECT_TRUE(stillOpen);
    std::vector<std::string> chosen;
    for (const CString& path : file.GetPathNames())
    {
        chosen.push_back(path.str());
    }
    // The paths come back in the order in which they were typed, not sorted.
    EXPECT_EQ(chosen, (std::vector<std::string>{dir.File("b.obj"), elsewhere, dir.File("a.obj")}));
}
