// Dialogs from templates: placement in pixels from dialog units, the font, tab order,
// data exchange, the keys and buttons that end a dialog, command routing, and the modal
// seam that scripts every run; the file and colour dialogs behind the same seam.
#include "CommonDialogs_p.h"
#include "Controls_p.h"
#include "Dialog.h"
#include "DialogTemplate_p.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Runs dialogs without a user and checks what they leave behind. A test registers a template,
// queues a lambda with CModalSeam and calls DoModal, which hands the lambda a CModalRun to type,
// click or end the dialog with. Results are then read from the dialog's members, the seam's
// records and errors, and the recorded message boxes. The seam and the recording are shared state,
// so a Begin needs its End: the fixture sees to that, while plain tests do it themselves. The last
// test starts no seam and drives the real file dialog from a timer.
constexpr UINT kTestDialog = 9001;
constexpr UINT kNoDefaultDialog = 9002;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A small dialog with every kind of control the application's templates use.
CDialogTemplate TestTemplate()
{
    // Sizes and positions here are dialog units, not pixels: x and width count quarters of the
    // horizontal base unit, y and height eighths of the vertical one.
    CDialogTemplate t;
    t.m_caption = "Test dialog";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 201;
    t.m_cy = 97;
    t.m_style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // The order of the items matters: the tests expect child widgets and tab stops in this order.
    // Edit 1010 stands before 1000 on purpose of the checks, so a tab order sorted by id would
    // fail.
    t.m_items = {
        {CControlClass::Button, IDC_STATIC, "Group", 7, 7, 120, 80, kChild | BS_GROUPBOX},
        {CControlClass::Static, IDC_STATIC, "Name", 11, 25, 20, 8, kChild | SS_LEFT | WS_GROUP},
        {CControlClass::Edit, 1010, "", 12, 36, 97, 14,
         kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {CControlClass::Edit, 1000, "", 12, 63, 60, 14,
         kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {CControlClass::Button, 1001, "Browse...", 75, 65, 45, 14, kChild | WS_TABSTOP},
        {CControlClass::Static, 1012, "", 36, 52, 15, 9, kChild | SS_BLACKFRAME | SS_SUNKEN},
        {CControlClass::Button, IDOK, "OK", 144, 7, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {CControlClass::Button, IDCANCEL, "Cancel", 144, 23, 50, 14, kChild | WS_TABSTOP},
        {CControlClass::ListBox, 1016, "", 130, 40, 60, 30,
         kChild | LBS_SORT | WS_VSCROLL | WS_BORDER},
        {CControlClass::Trackbar, 1017, "Slider1", 130, 75, 60, 15,
         kChild | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP},
    };
    return t;
}

// The same dialog without a default push button.
CDialogTemplate NoDefaultTemplate()
{
    CDialogTemplate t = TestTemplate();
    for (CDialogItemTemplate& item : t.m_items)
    {
        // Clearing the bit leaves OK a plain push button with the same id and place, so the two
        // templates differ in nothing but the default button.
        if (item.m_id == IDOK)
        {
            item.m_style &= ~BS_DEFPUSHBUTTON;
        }
    }
    return t;
}

// Records the clicks on button 1001 and exchanges two edit fields, so a test can see both command
// routing and data exchange from outside.
class CTestDlg : public CDialog
{
public:
    explicit CTestDlg(UINT id = kTestDialog) : CDialog(id) {}

    BOOL OnCmdMsg(UINT id, int code) override
    {
        // Any code for 1001 is reported as handled, but just CN_COMMAND is recorded, so other
        // notifications for the button cannot inflate the count. The remaining ids, OK and Cancel
        // among them, must go on to CDialog or those buttons would not end the dialog.
        if (id == 1001)
        {
            if (code == CN_COMMAND)
            {
                m_commands.push_back(id);
            }
            return TRUE;
        }
        return CDialog::OnCmdMsg(id, code);
    }

    CString m_name;
    CString m_fileName;
    std::vector<UINT> m_commands;

protected:
    // The same two calls serve both directions: members to fields when the dialog opens, fields to
    // members when OK ends it. The ids must match the edits in TestTemplate.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1000, m_fileName);
        DDX_Text(pDX, 1010, m_name);
    }
};

// Gives null when the dialog has no item with that id.
QWidget* Control(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    return item ? item->GetWidget() : nullptr;
}

// Puts the seam and the message box recording around a test. TearDown also acts as a check: a test
// that provokes seam errors has to take them itself, and a script left in the queue fails the test
// that queued it.
class DialogLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AfxRegisterDialogTemplate(kTestDialog, TestTemplate());
        AfxRegisterDialogTemplate(kNoDefaultDialog, NoDefaultTemplate());
        CModalSeam::Begin();
        CMessageBoxSeam::BeginRecording();
    }
    void TearDown() override
    {
        // Errors and the pending count are read before End closes the seam.
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
    }
};

TEST_F(DialogLayerTest, TemplateFontIsTheCondensedSansAtEightPointsWithTheDialogBaseUnits)
{
    QFont font = AfxMapDialogFont("MS Sans Serif", 8);
    // QFontInfo describes the font that was really matched, while QFont just repeats the request,
    // so this fails if the condensed family is not installed.
    QFontInfo info(font);
    EXPECT_EQ(info.family().toStdString(), "DejaVu Sans Condensed");
    EXPECT_EQ(font.pointSize(), 8);
    EXPECT_EQ(AfxGetDialogBaseUnits(font).cx, 6);
    EXPECT_EQ(AfxGetDialogBaseUnits(font).cy, 13);
    // Base units the framework's way, worked out here independently.
    QFontMetrics metrics(font);
    // The horizontal unit is the average width of the 52 letters, rounded in integer steps. With a
    // sum of 300, 300 / 26 is 11, plus 1 is 12, halved is 6; the exact average is about 5.77.
    int sum = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
    {
        sum += metrics.horizontalAdvance(QLatin1Char(c));
    }
    for (char c = 'a'; c <= 'z'; ++c)
    {
        sum += metrics.horizontalAdvance(QLatin1Char(c));
    }
    CSize base = AfxGetDialogBaseUnits(font);
    EXPECT_EQ(base.cx, (sum / 26 + 1) / 2);
    EXPECT_EQ(base.cy, metrics.height());
    EXPECT_GT(base.cx, 3);
    EXPECT_GT(base.cy, 8);
}

TEST_F(DialogLayerTest, ControlsStandWhereTheTemplatePutsThem)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kTestDialog));
    QWidget* window = dlg.GetWidget();
    CSize base = AfxGetDialogBaseUnits(window->font());
    // Scales one coordinate and rounds halves away from zero. With base units of 6 by 13, the
    // width 201 gives 201 * 6 / 4 = 301.5, so 302 pixels, and the height 97 gives 97 * 13 / 8 =
    // 157.625, so 158. Truncating would be one pixel short in both.
    auto px = [](int units, int base, int div)
    { return static_cast<int>(std::lround(static_cast<double>(units) * base / div)); };
    EXPECT_EQ(window->width(), px(201, base.cx, 4));
    EXPECT_EQ(window->height(), px(97, base.cy, 8));
    EXPECT_EQ(window->windowTitle().toStdString(), "Test dialog");

    std::vector<QWidget*> children;
    // A widget's children can include objects that are not widgets, so these are filtered out
    // before children are paired with template items by index.
    for (QObject* child : window->children())
    {
        if (auto* w = qobject_cast<QWidget*>(child))
        {
            children.push_back(w);
        }
    }
    CDialogTemplate t = TestTemplate();
    // This has to be fatal, because the loop below uses the template's index on the children.
    ASSERT_EQ(children.size(), t.m_items.size());
    for (size_t i = 0; i < t.m_items.size(); ++i)
    {
        const CDialogItemTemplate& item = t.m_items[i];
        SCOPED_TRACE("item " + std::to_string(i) + " " + item.m_text.str());
        QRect g = children[i]->geometry();
        EXPECT_EQ(g.x(), px(item.m_x, base.cx, 4));
        EXPECT_EQ(g.y(), px(item.m_y, base.cy, 8));
        EXPECT_EQ(g.width(), px(item.m_cx, base.cx, 4));
        EXPECT_EQ(g.height(), px(item.m_cy, base.cy, 8));
        // Items with IDC_STATIC carry no usable id of their own: their widgets report 0.
        EXPECT_EQ(AfxGetWidgetCtrlID(children[i]), item.m_id == IDC_STATIC ? 0 : item.m_id);
        EXPECT_EQ(children[i]->font().family(), window->font().family());
        if (item.m_id != IDC_STATIC)
        {
            EXPECT_EQ(AfxGetWidgetText(children[i]).str(), item.m_text.str());
        }
    }
}

TEST_F(DialogLayerTest, TabWalksTheTabStopsInTemplateOrder)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kTestDialog));
    std::vector<int> order;
    QWidget* first = Control(dlg, 1010);
    QWidget* w = first;
    // The focus chain is a ring, so the walk starts at 1010 and stops when it comes round to it
    // again. The body runs before the test, since at the start w and first are the same. The limit
    // of 20 collected stops ends the walk if the ring never leads back to the first edit.
    do
    {
        // The chain also holds widgets that Tab passes by. Testing the bit keeps policies that
        // include Tab among others and drops ClickFocus.
        if (w->focusPolicy() & Qt::TabFocus)
        {
            order.push_back(AfxGetWidgetCtrlID(w));
        }
        w = w->nextInFocusChain();
    } while (w != first && order.size() < 20);
    // The list box is no tab stop: a click focuses it, Tab passes it by.
    EXPECT_EQ(order, (std::vector<int>{1010, 1000, 1001, IDOK, IDCANCEL, 1017}));
    EXPECT_EQ(Control(dlg, 1016)->focusPolicy(), Qt::ClickFocus);
}

TEST_F(DialogLayerTest, OkExchangesTheFieldsAndCancelLeavesTheMembers)
{
    // One way to end the dialog: the action that ends it, the result DoModal must return, and what
    // m_name must hold afterwards.
    struct Case
    {
        const char* name;
        std::function<void(CModalRun&)> end;
        int result;
        const char* expectedName;
    };
    const Case cases[] = {
        {"OK button", [](CModalRun& run) { run.Click(IDOK); }, IDOK, "typed"},
        {"Enter in an edit clicks the default button",
         [](CModalRun& run) { run.PressKey(Qt::Key_Return); }, IDOK, "typed"},
        {"Cancel button", [](CModalRun& run) { run.Click(IDCANCEL); }, IDCANCEL, "before"},
        {"Escape", [](CModalRun& run) { run.PressKey(Qt::Key_Escape); }, IDCANCEL, "before"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestDlg dlg;
        dlg.m_name = "before";
        // Capturing c by reference is fine here, as the script runs inside the DoModal call below,
        // within the same turn of the loop.
        CModalSeam::Queue(
            [&c](CModalRun& run)
            {
                // OnInitDialog moved the member into the field, and the first tab stop has the
                // focus.
                EXPECT_EQ(run.GetText(1010).str(), "before");
                // The group box and the label come earlier in the template but are no tab stops,
                // so focus lands on 1010.
                EXPECT_EQ(AfxGetWidgetCtrlID(run.Dialog()->GetWidget()->focusWidget()), 1010);
                run.SetText(1010, "typed");
                c.end(run);
            });
        EXPECT_EQ(dlg.DoModal(), c.result);
        // The field holds "typed" in all four cases. OK and Enter copy it into the member; Cancel
        // and Escape skip the copy, so "before" survives.
        EXPECT_EQ(dlg.m_name.str(), c.expectedName);
        EXPECT_FALSE(dlg.GetWidget()) << "the window is gone after DoModal";
    }
}

// Covers the two cases where Enter does not go to a default button: there is none, which counts as
// IDOK, or another button has the focus, which is clicked instead.
TEST_F(DialogLayerTest, EnterWithoutDefaultButtonIsOkAndOnAFocusedButtonClicksIt)
{
    CTestDlg noDefault(kNoDefaultDialog);
    CModalSeam::Queue([](CModalRun& run) { run.PressKey(Qt::Key_Return); });
    EXPECT_EQ(noDefault.DoModal(), IDOK);

    CTestDlg dlg;
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            // OK is still the default button in this template, so a result of IDCANCEL shows that
            // the focused button wins over it.
            run.Dialog()->GetDlgItem(IDCANCEL)->SetFocus();
            run.PressKey(Qt::Key_Return);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogLayerTest, ButtonClicksReachTheDialogsCommandHandling)
{
    CTestDlg dlg;
    CModalSeam::Queue(
        [&dlg](CModalRun& run)
        {
            EXPECT_EQ(run.Dialog()->GetDefID(), IDOK);
            run.Click(1001);
            run.Click(1001);
            // Button 1001 must not close the dialog. The commands are compared straight after the
            // clicks, so Click has to deliver them before it returns.
            EXPECT_FALSE(run.Ended());
            EXPECT_EQ(dlg.m_commands, (std::vector<UINT>{1001, 1001}));
            run.Click(IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetDefID(), 0) << "no window, no default button";
}

// Three runs that could hang a test: no script queued, a script that returns without ending the
// dialog, and an id with no template. The first two come back as IDCANCEL with one error apiece;
// the third returns -1 and leaves neither error nor record.
TEST_F(DialogLayerTest, SeamNeverBlocks)
{
    CTestDlg unscripted;
    EXPECT_EQ(unscripted.DoModal(), IDCANCEL);
    // Taking the errors also empties the list, so the next run can again expect exactly one, and
    // TearDown finds none.
    std::vector<CString> errors = CModalSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].str().find("no script"), std::string::npos);

    CTestDlg leftOpen;
    CModalSeam::Queue([](CModalRun& run) { run.SetText(1010, "x"); });
    EXPECT_EQ(leftOpen.DoModal(), IDCANCEL);
    errors = CModalSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].str().find("left it open"), std::string::npos);

    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);

    std::vector<CModalRecord> records = CModalSeam::Take();
    // Two records for three DoModal calls: the dialog without a template never got as far as a
    // run.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_templateId, kTestDialog);
    EXPECT_EQ(records[0].m_caption.str(), "Test dialog");
    EXPECT_EQ(records[1].m_result, IDCANCEL);
}

TEST_F(DialogLayerTest, NestedScriptsAnswerTheDialogsOpenedInsideARun)
{
    // A dialog whose button opens a colour picker and then a file dialog.
    class CPickerDlg : public CTestDlg
    {
    public:
        BOOL OnCmdMsg(UINT id, int code) override
        {
            // Takes the click before CTestDlg can record it. Both inner dialogs run inside this
            // handler, so the outer DoModal is still in progress while they open and close.
            if (id == 1001 && code == CN_COMMAND)
            {
                CColorDialog color(0x00FF0000);
                if (color.DoModal() == IDOK)
                {
                    m_color = color.GetColor();
                }
                CFileDialog file(TRUE, "obj");
                m_fileResult = file.DoModal();
                return TRUE;
            }
            return CTestDlg::OnCmdMsg(id, code);
        }
        COLORREF m_color = 0;
        // Starts at 0, which is not IDCANCEL, so the check fails if the file dialog never ran.
        int m_fileResult = 0;
    };
    CPickerDlg dlg;
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            // Nested scripts are answered last in, first out. The file script is given first and
            // the colour script second, yet the colour dialog opens first and gets the second one.
            // Swapping the two calls would hand each script the wrong dialog.
            run.Nested([](CModalRun& file) { file.End(IDCANCEL); });
            run.Nested(
                [](CModalRun& color)
                {
                    EXPECT_EQ(color.ColorDialog()->GetColor(), 0x00FF0000u);
                    color.ChooseColor(RGB(1, 2, 3));
                });
            run.Click(1001);
            run.Click(IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_color, RGB(1, 2, 3));
    EXPECT_EQ(dlg.m_fileResult, IDCANCEL);
    std::vector<CModalRecord> records = CModalSeam::Take();
    ASSERT_EQ(records.size(), 3u);
    // Records stand in the order the dialogs opened, so the outer one comes first although it ends
    // last.
    EXPECT_EQ(records[0].m_kind, CModalRecord::Kind::Dialog);
    EXPECT_EQ(records[1].m_kind, CModalRecord::Kind::ColorDialog);
    EXPECT_EQ(records[2].m_kind, CModalRecord::Kind::FileDialog);
}

TEST(FileFilterTest, FrameworkFiltersBecomeQtNameFilters)
{
    // The string is a list of text and pattern pairs split by bars, closed by a double bar. A text
    // that already shows its pattern does not get it twice, and *.* turns into *, which in Qt also
    // matches names without a dot.
    std::vector<CFileFilter> filters =
        AfxParseFileFilter("Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].m_text.str(), "Wavefront polygonal object files (*.obj)");
    EXPECT_EQ(filters[1].m_patterns.str(), "*.*");
    QStringList qt = AfxQtNameFilters(filters);
    EXPECT_EQ(qt, (QStringList{"Wavefront polygonal object files (*.obj)", "All Files (*)"}));

    // Here the texts show no patterns, so they are appended, with the semicolon between patterns
    // turned into a space. A single closing bar is enough and adds no empty filter.
    EXPECT_EQ(AfxQtNameFilters(AfxParseFileFilter("Meshes|*.obj;*.OBJ|Text|*.txt|")),
              (QStringList{"Meshes (*.obj *.OBJ)", "Text (*.txt)"}));
    EXPECT_TRUE(AfxParseFileFilter(nullptr).empty());
}

// Feeds names straight to AcceptTypedName, so no dialog is run and the modal seam is not needed.
// Just the message boxes are recorded, since the must-exist and overwrite checks ask through them.
TEST(FileDialogTest, TypedNamesAsTheDialogTakesThem)
{
    TempDir dir;
    std::string existing = dir.Write("head.obj", "v 0 0 0\n");
    dir.Write("notes.txt", "");
    CMessageBoxSeam::BeginRecording();
    struct Case
    {
        const char* name;
        BOOL open;
        DWORD flags;
        std::string typed;
        int answer; // to a question the dialog asks, 0 for none
        bool accepted;
        std::string path;
        const char* message; // part of the message shown, or null for none
    };
    const std::string d = dir.path();
    // A refused name leaves the path empty. "head" becomes head.obj through the default extension
    // before the existence checks, which is why it meets the file written above.
    const Case cases[] = {
        {"relative name gets the default extension", TRUE, OFN_EXPLORER, "smile", 0, true,
         d + "/smile.obj", nullptr},
        {"an extension of its own is kept", TRUE, OFN_EXPLORER, "notes.txt", 0, true,
         d + "/notes.txt", nullptr},
        {"absolute path, missing file accepted", TRUE, OFN_EXPLORER, d + "/sub/none", 0, true,
         d + "/sub/none.obj", nullptr},
        {"file must exist", TRUE, OFN_FILEMUSTEXIST, "none", 0, false, "", "File not found"},
        {"path must exist", TRUE, OFN_PATHMUSTEXIST, "sub/none", 0, false, "",
         "Path does not exist"},
        {"existing file passes the must-exist check", TRUE, OFN_FILEMUSTEXIST, "head", 0, true,
         existing, nullptr},
        {"save over a file: answered no", FALSE, OFN_OVERWRITEPROMPT, "head", IDNO, false, "",
         "already exists"},
        {"save over a file: answered yes", FALSE, OFN_OVERWRITEPROMPT, "head", IDYES, true,
         existing, "already exists"},
        {"a folder opens instead", TRUE, OFN_EXPLORER, ".", 0, false, "", nullptr},
        {"an empty name does nothing", TRUE, OFN_EXPLORER, "", 0, false, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFileDialog dlg(c.open, "obj", nullptr, c.flags, "Objects (*.obj)|*.obj||");
        // The structure holds a bare pointer, so it points into d, which outlives the dialogs of
        // the loop.
        dlg.m_ofn.lpstrInitialDir = d.c_str();
        // An answer is queued just for the overwrite questions; the other cases expect no
        // question.
        if (c.answer)
        {
            CMessageBoxSeam::QueueAnswer(c.answer);
        }
        EXPECT_EQ(dlg.AcceptTypedName(c.typed.c_str()) != FALSE, c.accepted);
        EXPECT_EQ(dlg.GetPathName().str(), c.path);
        // Taking the boxes in each turn keeps one case's message out of the next.
        std::vector<CMessageBoxRecord> boxes = CMessageBoxSeam::Take();
        if (c.message)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].m_text.str().find(c.message), std::string::npos)
                << boxes[0].m_text.str();
        }
        else
        {
            EXPECT_TRUE(boxes.empty());
        }
    }
    CMessageBoxSeam::EndRecording();
}

TEST(FileDialogTest, PathPartsAndTheCallersChoicesAreKept)
{
    CModalSeam::Begin();
    CFileDialog dlg(TRUE, "obj", nullptr, OFN_EXPLORER | OFN_ENABLESIZING,
                    "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||");
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            CFileDialog* file = run.FileDialog();
            // A failed ASSERT inside a script returns from the lambda alone; the test goes on
            // after DoModal.
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(file->IsOpenDialog());
            EXPECT_EQ(file->m_ofn.Flags, OFN_EXPLORER | OFN_ENABLESIZING);
            EXPECT_EQ(file->GetDefExt().str(), "obj");
            EXPECT_EQ(file->GetFilters().size(), 2u);
            // The dot in the folder a.b must not pass for an extension: the name smile has none,
            // so .obj is added.
            EXPECT_TRUE(run.ChoosePath("/tmp/a.b/smile"));
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName().str(), "/tmp/a.b/smile.obj");
    EXPECT_EQ(dlg.GetFileName().str(), "smile.obj");
    EXPECT_EQ(dlg.GetFileExt().str(), "obj");
    EXPECT_EQ(dlg.GetFileTitle().str(), "smile");
    EXPECT_TRUE(CModalSeam::TakeErrors().empty());
    CModalSeam::End();
}

TEST(ColorDialogTest, InitialColourAndResult)
{
    CModalSeam::Begin();
    // A COLORREF keeps red in the lowest byte and blue in the third, so this value is pure blue.
    CColorDialog picked(0x00FF0000);
    EXPECT_EQ(picked.m_cc.Flags & CC_RGBINIT, CC_RGBINIT);
    CModalSeam::Queue([](CModalRun& run) { run.ChooseColor(RGB(10, 20, 30)); });
    EXPECT_EQ(picked.DoModal(), IDOK);
    EXPECT_EQ(picked.GetColor(), RGB(10, 20, 30));
    // Choosing a colour changes GetColor but not the initial colour.
    EXPECT_EQ(picked.GetInitialColor(), 0x00FF0000u);

    CColorDialog cancelled(RGB(1, 1, 1));
    CModalSeam::Queue([](CModalRun& run) { run.End(IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // After a cancel GetColor still gives the colour the dialog started with.
    EXPECT_EQ(cancelled.GetColor(), RGB(1, 1, 1));
    EXPECT_TRUE(CModalSeam::TakeErrors().empty());
    CModalSeam::End();
}
} // namespace

// The dialog names types by the file name: it never reads the files it lists, since a
// read of some (/proc/kmsg) never returns.
TEST(FileDialogTest, TheListedFilesAreNeverRead)
{
    TempDir dir;
    // A PNG by its content, of no type by its name.
    const std::string named = dir.Write("picture", std::string("\x89PNG\r\n\x1a\n", 8));
    QString type;
    bool found = false;
    // The real dialog, in its own modal loop.
    QTimer::singleShot(
        100,
        [&]()
        {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->iconProvider())
            {
                found = true;
                type = dialog->iconProvider()->type(QFileInfo(QString::fromStdString(named)));
            }
            // Rejecting stands outside the icon provider check, so DoModal returns even when there
            // is no provider to ask.
            if (dialog)
            {
                dialog->reject();
            }
        });
    CFileDialog dlg(FALSE, "doc", nullptr, OFN_EXPLORER, nullptr);
    dlg.m_ofn.lpstrInitialDir = dir.path().c_str();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_TRUE(found);
    // Reading the content would give the PNG type. The expected text comes from the same database,
    // so the comparison does not depend on the language of the descriptions.
    EXPECT_EQ(type, QMimeDatabase().mimeTypeForName("application/octet-stream").comment());
}
