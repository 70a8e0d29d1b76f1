// The Head shape dialog and the cluster dialog's template: every control where the
// template puts it, and the Head shape dialog's Browse paths scripted through the
// modal seam.
#include "CommonDialogs.h"
#include "Controls_p.h"
#include "Dialog.h"
#include "DialogTemplate_p.h"
#include "HeadShapeDlg.h"
#include "ModalSeam.h"
#include "Resource.h"
#include "TestFiles.h"
#include "VelmoraResources.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Position and size are in dialog units, which ExpectLayout turns into pixels. A null text means
// the control's text is not compared, while "" demands an empty one.
struct Expected
{
    const char* kind; // Qt class the control must be
    int id;           // 0 for none
    const char* text;
    int x, y, cx, cy;
};

// The layouts as the design gives them, in template order.
const std::vector<Expected> kHeadShape = {
    {"QGroupBox", 0, "Head", 7, 7, 223, 81},
    {"QLabel", 0, "Name", 11, 25, 20, 8},
    {"QLineEdit", 1010, "", 12, 36, 97, 14},
    {"QLabel", 0, "Filename", 11, 52, 29, 8},
    {"QLineEdit", 1000, "", 12, 63, 160, 14},
    {"QPushButton", 1001, "Browse...", 175, 65, 45, 14},
    {"QPushButton", IDOK, "OK", 244, 7, 50, 14},
    {"QPushButton", IDCANCEL, "Cancel", 244, 23, 50, 14},
    {"QLabel", 0, "Picture", 143, 17, 23, 8},
    {"QFrame", 0, nullptr, 175, 15, 47, 43},
};
// The order counts as much as the numbers, since ExpectLayout pairs each row with the child widget
// at the same index.
const std::vector<Expected> kCluster = {
    {"QLabel", 0, "Name", 7, 18, 20, 8},
    {"QLineEdit", 1010, "", 35, 14, 73, 14},
    {"QLabel", 0, "Color", 7, 38, 17, 8},
    {"QFrame", 1012, nullptr, 36, 35, 15, 12},
    {"QPushButton", 1011, "Change...", 72, 34, 36, 14},
    {"QLabel", 0, "Faces", 7, 58, 20, 8},
    {"QLineEdit", 1005, "", 34, 52, 40, 14},
    {"QPushButton", IDOK, "OK", 160, 7, 50, 14},
    {"QPushButton", IDCANCEL, "Cancel", 160, 24, 50, 14},
};

// Converts dialog units to pixels: div is 4 across and 8 down. With a base width of 7, 50 units
// give 50 * 7 / 4 = 87.5, rounded to 88. Multiplying before dividing, in double, keeps the
// fraction for the rounding.
int Px(int units, int base, int div)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * base / div));
}

// Creates the dialog without running it, then compares the caption, font, size, each child and the
// tab order. An ASSERT in here leaves this function only, so the calling test goes on after it.
void ExpectLayout(UINT templateId, const char* caption, int cx, int cy,
                  const std::vector<Expected>& expected, const std::vector<int>& tabOrder)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(templateId));
    QWidget* window = dlg.GetWidget();
    EXPECT_EQ(window->windowTitle().toStdString(), caption);
    EXPECT_EQ(QFontInfo(window->font()).family().toStdString(), "DejaVu Sans Condensed");
    // The base units come from the font the window really got, so the expected pixels follow the
    // font instead of being fixed numbers.
    CSize base = AfxGetDialogBaseUnits(window->font());
    EXPECT_EQ(window->width(), Px(cx, base.cx, 4));
    EXPECT_EQ(window->height(), Px(cy, base.cy, 8));
    // Only direct children that are widgets count; layouts, timers and other plain objects are
    // passed over. The list keeps the order in which Qt holds the children.
    std::vector<QWidget*> children;
    for (QObject* child : window->children())
    {
        if (auto* w = qobject_cast<QWidget*>(child))
        {
            children.push_back(w);
        }
    }
    // The loop below indexes both lists with one counter, so unequal lengths must stop here.
    ASSERT_EQ(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Expected& e = expected[i];
        // The test for null matters: building a std::string from a null pointer is undefined.
        SCOPED_TRACE(std::to_string(i) + " " + (e.text ? e.text : "(frame)"));
        QWidget* w = children[i];
        // inherits also accepts derived classes, so a platform-specific subclass of QLineEdit
        // still passes as one.
        EXPECT_TRUE(w->inherits(e.kind)) << w->metaObject()->className();
        EXPECT_EQ(AfxGetWidgetCtrlID(w), e.id);
        if (e.text)
        {
            EXPECT_EQ(AfxGetWidgetText(w).str(), e.text);
        }
        int width = Px(e.cx, base.cx, 4);
        auto* label = qobject_cast<QLabel*>(w);
        // A label with a pixmap keeps its template width; one that shows text may be wider.
        if (label && label->pixmap().isNull())
        {
            // A one-line label grows to its text where the stand-in font is wider.
            width = std::max(width, QFontMetrics(label->font()).horizontalAdvance(label->text()));
        }
        EXPECT_EQ(w->geometry(),
                  QRect(Px(e.x, base.cx, 4), Px(e.y, base.cy, 8), width, Px(e.cy, base.cy, 8)));
        // Tells whether the control would show once the window does, so the dialog need not be on
        // screen.
        EXPECT_TRUE(w->isVisibleTo(window));
    }
    EXPECT_EQ(dlg.GetDefID(), IDOK);
    std::vector<int> order;
    // Qt's focus chain is a ring that also holds widgets Tab does not stop at, such as labels. The
    // walk starts at the first expected stop, records only those with a Tab focus policy and ends
    // back at the start. The limit of 20 ends the walk if the ring never returns there.
    QWidget* first = dlg.GetDlgItem(tabOrder.front())->GetWidget();
    QWidget* w = first;
    do
    {
        if (w->focusPolicy() & Qt::TabFocus)
        {
            order.push_back(AfxGetWidgetCtrlID(w));
        }
        w = w->nextInFocusChain();
    } while (w != first && order.size() < 20);
    EXPECT_EQ(order, tabOrder);
}

// Registers the templates and opens the modal seam, through which a queued script plays the user
// while DoModal runs. A script has to be queued before the DoModal it is meant for.
class HeadShapeDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoraRegisterDialogTemplates();
        CModalSeam::Begin();
    }
    void TearDown() override
    {
        // Errors and leftover scripts are collected before End closes the seam. A script still
        // pending means that a dialog the test expected never ran.
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::End();
    }
};

TEST_F(HeadShapeDlgTest, Template130ControlsStandWhereTheTemplatePutsThem)
{
    ExpectLayout(IDD_HEAD_SHAPE, "Head shape selection", 301, 95, kHeadShape,
                 {1010, 1000, 1001, IDOK, IDCANCEL});
}

TEST_F(HeadShapeDlgTest, Template134ControlsStandWhereTheTemplatePutsThem)
{
    ExpectLayout(IDD_CLUSTER, "Vertice cluster", 217, 95, kCluster,
                 {1010, 1011, 1005, IDOK, IDCANCEL});
    // ExpectLayout's dialog is gone by now, so a second one is made to look at the Faces field,
    // which is read-only yet still a tab stop.
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CLUSTER));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1005)->GetWidget())->isReadOnly());
}

// The group box's top line runs through the middle of its caption, as the platform
// draws it: clear of the Picture frame beneath it, and the caption stays readable.
TEST_F(HeadShapeDlgTest, TheGroupBoxTopLineRunsThroughItsCaption)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_HEAD_SHAPE));
    QWidget* window = dlg.GetWidget();
    QWidget* group = nullptr;
    QWidget* picture = nullptr;
    for (QObject* child : window->children())
    {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->inherits("QGroupBox"))
        {
            // QLabel derives from QFrame, so the picture frame is recognised by ruling out the
            // other kinds of control.
            group = w;
        }
        else if (w && w->inherits("QFrame") && !w->inherits("QLabel") &&
                 !w->inherits("QLineEdit") && !w->inherits("QAbstractButton"))
        {
            picture = w;
        }
    }
    ASSERT_NE(group, nullptr);
    ASSERT_NE(picture, nullptr);
    const QImage image = window->grab().toImage();
    // The bottom right corner holds no control, so its pixel gives the dialog's own face colour to
    // compare with.
    const QRgb face = image.pixel(window->width() - 2, window->height() - 2);
    // Down the group's right side, right of the Picture frame: the first line is the top one.
    const int x = group->geometry().right() - 5;
    // Stays -1 when no line is found, which the comparison with the expected height then reports.
    int line = -1;
    for (int y = group->y(); y < group->geometry().bottom(); ++y)
    {
        if (image.pixel(x, y) != face)
        {
            line = y;
            break;
        }
    }
    // Half the font's height below the group's top is the middle of the caption's row.
    const int expected = group->y() + QFontMetrics(group->font()).height() / 2;
    EXPECT_NEAR(line, expected, 1);
    EXPECT_LT(line, picture->y()) << "the line crosses the Picture frame";
    // The line does not run through the caption's letters: the caption's row is broken.
    int across = 0;
    // Only the left quarter is scanned, since the caption stands there. If that is 100 pixels, at
    // most 89 may differ from the face, so at least 11 must be left clear.
    for (int cx = group->x(); cx < group->x() + group->width() / 4; ++cx)
    {
        across += image.pixel(cx, line) != face ? 1 : 0;
    }
    EXPECT_LT(across, group->width() / 4 - 10) << "no gap for the caption";
}

TEST_F(HeadShapeDlgTest, BrowseOpensTheObjFileDialogAndKeepsTheName)
{
    TempDir dir;
    std::string smile = dir.Write("smile.obj", "v 0 0 0\n");
    struct Case
    {
        const char* name;
        // Runs inside the nested script as its last step, after the file dialog's settings have
        // been checked.
        std::function<void(CModalRun&)> file; // the file dialog's answer
        std::string expectedFileName;
    };
    // The answers capture dir and smile by reference, so both have to outlive the loop.
    const Case cases[] = {
        {"a chosen file replaces the file name with its full path",
         [&](CModalRun& run) { EXPECT_TRUE(run.ChoosePath(smile.c_str())); }, smile},
        {"a typed name without extension gets .obj",
         [&](CModalRun& run) { EXPECT_TRUE(run.ChoosePath((dir.path() + "/frown").c_str())); },
         dir.path() + "/frown.obj"},
        {"cancel keeps both fields", [](CModalRun& run) { run.End(IDCANCEL); }, "typed.obj"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CHeadShapeDlg dlg;
        CModalSeam::Queue(
            [&](CModalRun& run)
            {
                run.SetText(1010, "Smile left");
                run.SetText(1000, "typed.obj");
                // The file dialog's script is queued before the click, because Click(1001) opens
                // that dialog modally and comes back only when it has closed.
                run.Nested(
                    [&](CModalRun& file)
                    {
                        CFileDialog* f = file.FileDialog();
                        ASSERT_NE(f, nullptr);
                        EXPECT_TRUE(f->IsOpenDialog());
                        EXPECT_EQ(f->GetDefExt().str(), "obj");
                        // Compared for equality, so no flag demanding an existing file may be set;
                        // the "frown" case relies on that.
                        EXPECT_EQ(f->m_ofn.Flags, OFN_EXPLORER | OFN_ENABLESIZING);
                        // The filter index counts from 1, so this selects the first filter, which
                        // GetFilters returns at 0.
                        EXPECT_EQ(f->m_ofn.nFilterIndex, 1);
                        EXPECT_TRUE(f->m_ofn.lpstrFile.IsEmpty());
                        EXPECT_EQ(f->GetParentWnd(), run.Dialog());
                        ASSERT_EQ(f->GetFilters().size(), 2u);
                        EXPECT_EQ(f->GetFilters()[0].m_text.str(),
                                  "Wavefront polygonal object files (*.obj)");
                        EXPECT_EQ(f->GetFilters()[0].m_patterns.str(), "*.obj");
                        EXPECT_EQ(f->GetFilters()[1].m_text.str(), "All Files (*.*)");
                        EXPECT_EQ(f->GetFilters()[1].m_patterns.str(), "*.*");
                        // Browse exchanged the fields before the file dialog opened.
                        auto* head = static_cast<CHeadShapeDlg*>(run.Dialog());
                        EXPECT_EQ(head->m_name.str(), "Smile left");
                        EXPECT_EQ(head->m_fileName.str(), "typed.obj");
                        c.file(file);
                    });
                run.Click(1001);
                // Read while the dialog is still open, so this checks the field on screen; the
                // members are checked after DoModal.
                EXPECT_EQ(run.GetText(1000).str(), c.expectedFileName);
                EXPECT_EQ(run.GetText(1010).str(), "Smile left");
                run.Click(IDOK);
            });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_fileName.str(), c.expectedFileName);
        EXPECT_EQ(dlg.m_name.str(), "Smile left");
    }
}

TEST_F(HeadShapeDlgTest, OkAndCancelWithoutBrowse)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        int button;
    };
    // None of these names is tidied: dots, leading and trailing spaces and capitals come back as
    // typed, and OK asks for no existing file.
    const Case cases[] = {
        {"a relative path is passed exactly as typed", "heads/../smile", IDOK},
        {"spaces and all", " /tmp/a b.OBJ ", IDOK},
        {"an empty file name is still OK", "", IDOK},
        {"cancel", "x.obj", IDCANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CHeadShapeDlg dlg;
        EXPECT_TRUE(dlg.m_fileName.IsEmpty());
        EXPECT_TRUE(dlg.m_name.IsEmpty());
        // The script captures the case by reference, which holds because DoModal plays it within
        // the same turn of the loop.
        CModalSeam::Queue(
            [&](CModalRun& run)
            {
                EXPECT_EQ(run.GetText(1000).str(), "");
                EXPECT_EQ(run.GetText(1010).str(), "");
                run.SetText(1000, c.fileName);
                run.SetText(1010, "name");
                run.Click(c.button);
            });
        EXPECT_EQ(dlg.DoModal(), c.button);
        if (c.button == IDOK)
        {
            EXPECT_EQ(dlg.m_fileName.str(), c.fileName);
            EXPECT_EQ(dlg.m_name.str(), "name");
        }
        else
        {
            // The script had typed "x.obj", so an empty member shows that Cancel does not copy the
            // fields.
            EXPECT_TRUE(dlg.m_fileName.IsEmpty());
        }
    }
    // Four cases ran one dialog each and opened no other, so four records are expected.
    std::vector<CModalRecord> records = CModalSeam::Take();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].m_templateId, IDD_HEAD_SHAPE);
}
} // namespace
