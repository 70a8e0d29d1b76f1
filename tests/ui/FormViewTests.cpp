// The main form view in the real frame: its controls and head window where template 101
// puts them, the initial update (fitting the frame, the head, the image list), scrolling,
// and the commands Face shape, Head, Disp, Center and the two New buttons.
#include "FormViewFixture.h"

#include "CommonDialogs.h"
#include "Locales.h"

#include <QToolTip>

#include <clocale>

using namespace form_view_test;

// The expected places are computed, not written down in pixels: the table holds the template's
// dialog units and each row is mapped with the base units of the form's font. The same numbers
// therefore hold for whatever font the machine has, as long as the form and the test measure the
// same one.
TEST_F(FormViewTest, ControlsAndTheHeadWindowStandWhereTheTemplatePutsThem)
{
    const CDialogTemplate* form = AfxFindDialogTemplate(IDD_VELMORA_FORM);
    ASSERT_NE(form, nullptr);
    const CSize base = AfxGetDialogBaseUnits(AfxGetDialogFont(*form));
    QWidget* content = m_pView->GetClientWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(FormSize().cx, FormSize().cy));
    struct Case
    {
        int id; // 0: a static, found by its text
        const char* text;
        int x, y, cx, cy;
    };
    const Case cases[] = {
        {0, "Blend shapes", 547, 12, 44, 8},        {IDC_NEW_BLEND_SHAPE, "New...", 618, 7, 25, 14},
        {0, "Clusters", 545, 311, 26, 8},           {IDC_NEW_CLUSTER, "New...", 618, 308, 25, 14},
        {IDC_CLUSTER_LIST, "", 547, 327, 96, 64},   {IDC_BLEND_LIST, "", 547, 26, 96, 81},
        {IDC_WEIGHT_SLIDER0, "", 547, 124, 81, 15}, {IDC_WEIGHT_SLIDER1, "", 547, 143, 81, 15},
        {IDC_WEIGHT_SLIDER2, "", 547, 164, 81, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id ? std::to_string(c.id) : std::string(c.text));
        QWidget* widget = nullptr;
        if (c.id)
        {
            widget = Control(static_cast<UINT>(c.id));
        }
        else
        {
            // Statics share no usable id, so the label is looked up by its caption among all
            // labels below the form. A caption that is not found leaves widget null, and the
            // ASSERT after the branch ends the test before the pointer is used.
            for (QLabel* label : content->findChildren<QLabel*>())
            {
                if (label->text() == QString::fromUtf8(c.text))
                {
                    widget = label;
                }
            }
        }
        ASSERT_NE(widget, nullptr);
        // Dialog units are quarters of the base width and eighths of the base height. With base
        // units of 8 by 16, the "Blend shapes" label at 547, 12 would land at 547 * 8 / 4 = 1094
        // and 12 * 16 / 8 = 24 pixels.
        const CRect r = AfxMapDialogRect(base, c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(widget->parentWidget(), content);
        int width = r.Width();
        if (auto* label = qobject_cast<QLabel*>(widget))
        {
            // A one-line label grows to its text where the stand-in font is wider.
            width = std::max(width, QFontMetrics(label->font()).horizontalAdvance(label->text()));
        }
        EXPECT_EQ(widget->geometry(), QRect(r.left, r.top, width, r.Height()));
        // Labels were already matched by their text, and the lists and sliders have an empty text
        // in the table, so the push buttons are the ones whose caption is still to be checked.
        if (auto* button = qobject_cast<QPushButton*>(widget))
        {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        }
    }
    // The members are attached to their controls.
    EXPECT_EQ(m_pView->m_weightSlider0.GetWidget(), Control(IDC_WEIGHT_SLIDER0));
    EXPECT_EQ(m_pView->m_weightSlider1.GetWidget(), Control(IDC_WEIGHT_SLIDER1));
    EXPECT_EQ(m_pView->m_weightSlider2.GetWidget(), Control(IDC_WEIGHT_SLIDER2));
    EXPECT_EQ(m_pView->m_blendList.GetWidget(), Control(IDC_BLEND_LIST));
    EXPECT_EQ(m_pView->m_clusterList.GetWidget(), Control(IDC_CLUSTER_LIST));
    EXPECT_NE(qobject_cast<QSlider*>(Control(IDC_WEIGHT_SLIDER0)), nullptr);
    EXPECT_NE(qobject_cast<QListWidget*>(Control(IDC_BLEND_LIST)), nullptr);

    // The head window: child 157 of the form, 10 pixels in, 15 down, 155 short of the
    // right edge and 15 short of the bottom, under the controls where they meet.
    CSelWnd& head = m_pView->m_selWnd;
    ASSERT_TRUE(head.IsWindow());
    EXPECT_EQ(head.GetDlgCtrlID(), static_cast<int>(IDC_SEL_WINDOW));
    EXPECT_EQ(head.GetParent(), m_pView);
    EXPECT_EQ(head.GetWidget()->parentWidget(), content);
    // The width is the right edge, 155 short of the form's, less the 10 pixels on the left. A form
    // of 1000 by 600 pixels would give a head window of 835 by 570.
    EXPECT_EQ(head.GetWidget()->geometry(),
              QRect(10, 15, FormSize().cx - 155 - 10, FormSize().cy - 15 - 15));
    // Its window text is the template's; assistive technologies know it as the head view.
    EXPECT_EQ(head.GetWidget()->windowTitle(), QStringLiteral("Sel window"));
    EXPECT_EQ(head.GetWidget()->accessibleName(), QStringLiteral("Head view"));
    // Qt stacks sibling widgets in the order of their parent's child list, the first at the
    // bottom. Were the head window later in the list, it would cover the controls it overlaps and
    // take their clicks.
    EXPECT_EQ(content->children().indexOf(head.GetWidget()), 0) << "lowest of the form's children";
    EXPECT_TRUE(head.IsWindowVisible());
    EXPECT_EQ(m_pView->GetDlgItem(IDC_SEL_WINDOW), &head);
}

// Nothing is triggered here: SetUp has already opened the frame through File New, so the test only
// looks at what the initial update left behind.
TEST_F(FormViewTest, InitialUpdateFitsTheFrameHandsOverTheHeadAndBuildsTheImageList)
{
    CSelWnd& head = m_pView->m_selWnd;
    EXPECT_EQ(ClientSize(), QSize(FormSize().cx, FormSize().cy));
    EXPECT_FALSE(Area()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(Area()->verticalScrollBar()->isVisible());

    // The head is centred on its box and the camera framed on its height.
    EXPECT_EQ(head.m_pMesh, theApp.m_pHeadMesh);
    CVector3 min, max;
    // The box is read from the mesh the application holds, so it shows the vertices after loading.
    // The camera check below follows from it: the head is 2 units high, and half of that times -15
    // gives -15, where ResetModel had left -80.
    theApp.m_pHeadMesh->GetBoundingBox(min, max);
    EXPECT_FLOAT_EQ(min.x + max.x, 0.0f);
    EXPECT_FLOAT_EQ(g_translation.z, -15.0f);

    CImageList* list = m_pView->m_pImageList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_pView->m_clusterList.GetImageList(LVSIL_SMALL), list);
    ASSERT_EQ(list->GetImageCount(), 2);
    EXPECT_EQ(list->GetIconSize().cx, 32);
    EXPECT_EQ(list->GetIconSize().cy, 32);
    // Image 0 is the plain red square (132), image 1 the one with the yellow halo (131).
    for (int i = 0; i < 2; ++i)
    {
        // The icon is rendered to a 32 by 32 image so that single pixels can be tested: the middle
        // must be red, and the corner must be transparent, which shows that the mask was applied
        // when the bitmap was added.
        QImage image = AfxGetImageListIcon(*list, i).pixmap(32, 32).toImage();
        ASSERT_FALSE(image.isNull());
        QColor centre = image.pixelColor(16, 16);
        EXPECT_GT(centre.red(), 150) << i;
        EXPECT_LT(centre.green(), 60) << i;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "masked surroundings, image " << i;
        bool yellow = false;
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                QColor c = image.pixelColor(x, y);
                // One yellow pixel anywhere is enough. The alpha test keeps masked pixels out of
                // the search, since their colour is not seen even if it is still stored in the
                // image.
                yellow =
                    yellow || (c.alpha() > 0 && c.red() > 200 && c.green() > 200 && c.blue() < 100);
            }
        }
        EXPECT_EQ(yellow, i == 1) << "image " << i;
    }
}

// The model belongs to the application and the window state to the view. The test fills the first,
// spoils the second, and then expects File New to set the view up again without touching the
// shapes, clusters, weights or head.
TEST_F(FormViewTest, FileNewFitsTheFrameAgainAndKeepsTheModel)
{
    // A blend shape through the form's New button, a cluster through its other one.
    std::string raised = m_files.Write("raised.obj", kHeadRaisedObj);
    QueueHeadShape(raised, IDOK, "raise");
    Click(Control(IDC_NEW_BLEND_SHAPE));
    Click(Control(IDC_NEW_CLUSTER));
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 1);
    ASSERT_EQ(theApp.m_clusters.GetSize(), 1);
    theApp.m_blendWeights[0] = 0.5f;
    CMesh* headBefore = theApp.m_pHeadMesh;
    QWidget* slider = m_pView->m_weightSlider0.GetWidget();

    // From here the state is spoiled on purpose: a frame too small for the form, a view without
    // its mesh and a camera out of place. Each would otherwise already have the value expected
    // after the command, and the checks would pass even if File New did nothing.
    m_pFrame->ResizeClientTo(500, 300);
    CImageList* earlier = m_pView->m_pImageList;
    // The handle is taken before the command because File New replaces the list, after which the
    // earlier pointer must not be followed. Keeping the shared handle lets the test ask later
    // whether a CImageList still stands behind it.
    auto earlierImages = AfxShareImageList(earlier->GetSafeHandle());
    m_pView->m_selWnd.m_pMesh = nullptr;
    g_translation = CVector3(1.0f, 2.0f, -3.0f);

    Command(ID_FILE_NEW);
    EXPECT_EQ(ClientSize(), QSize(FormSize().cx, FormSize().cy));
    EXPECT_EQ(m_pView->GetScrollPosition().x, 0);
    EXPECT_EQ(m_pView->m_selWnd.m_pMesh, headBefore);
    EXPECT_FLOAT_EQ(g_translation.z, -15.0f);
    EXPECT_EQ(theApp.m_pHeadMesh, headBefore);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 1);
    EXPECT_EQ(theApp.m_clusters.GetSize(), 1);
    EXPECT_EQ(theApp.m_blendWeights[0], 0.5f);
    EXPECT_EQ(m_pView->m_blendList.GetCount(), 1);
    EXPECT_EQ(m_pView->m_clusterList.GetItemCount(), 1);
    EXPECT_EQ(m_pView->m_weightSlider0.GetWidget(), slider) << "attachments stay";

    CImageList* fresh = m_pView->m_pImageList;
    // The new list is not compared with the earlier pointer, as a fresh object may be given the
    // address of a released one. The lookup by handle below tells the two apart reliably.
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(CImageList::FromHandle(earlierImages.get()), nullptr)
        << "the earlier list is released";
    EXPECT_EQ(m_pView->m_clusterList.GetImageList(LVSIL_SMALL), fresh);
    EXPECT_EQ(fresh->GetImageCount(), 2);
}

// The view owns its image list, so closing the documents, which destroys the view, must release
// the list as well. The handle is fetched first because m_pView cannot be used after the close.
// TearDown closes everything a second time, which must do no harm.
TEST_F(FormViewTest, DestroyingTheViewReleasesItsImageList)
{
    auto images = AfxShareImageList(m_pView->m_pImageList->GetSafeHandle());
    theApp.CloseAllDocumentsAndTemplates();
    EXPECT_EQ(CImageList::FromHandle(images.get()), nullptr);
}

// OnHScroll serves two sources: a null third argument means the form's own scroll bar, and a
// slider means a weight. The test sends both kinds and checks that neither has the effect of the
// other. The steps build on one another, so their order matters.
TEST_F(FormViewTest, AFrameSmallerThanTheFormScrollsIt)
{
    QRect headRect = m_pView->m_selWnd.GetWidget()->geometry();
    m_pFrame->ResizeClientTo(600, 400);
    // The scroll area works out its bars while events are handled, so their visibility and range
    // are read only after the queue has been run.
    QApplication::processEvents();
    QScrollBar* bar = Area()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(Area()->verticalScrollBar()->isVisible());
    // The bar's range is the part of the form that does not fit. A form 1000 pixels wide in a
    // viewport of 600 could be scrolled by 400.
    EXPECT_EQ(bar->maximum(), FormSize().cx - Area()->viewport()->width());
    EXPECT_EQ(m_pView->m_selWnd.GetWidget()->geometry(), headRect) << "nothing in the form resizes";

    // The form's own bar: its own action moves it once, a message moves it too.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_pView->GetScrollPosition().x, bar->singleStep());
    m_pView->OnHScroll(SB_LINERIGHT, 0, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 2 * bar->singleStep());
    // One page back from two single steps would go below zero, so the position has to stop at 0.
    m_pView->OnHScroll(SB_PAGELEFT, 0, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 0);
    m_pView->OnHScroll(SB_THUMBTRACK, 30, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 30);
    // Scrolling moves the form's content the other way: at position 30 its left edge lies 30
    // pixels to the left of the viewport, while the vertical offset stays 0.
    EXPECT_EQ(m_pView->GetClientWidget()->mapTo(Area()->viewport(), QPoint(0, 0)), QPoint(-30, 0));

    // A slider's drag sets its weight and leaves the form where it is.
    m_pView->OnHScroll(SB_THUMBTRACK, 40, &m_pView->m_weightSlider0);
    // The slider position is a percentage, so 40 becomes a weight of 0.4. The form must still be
    // at 30, where the previous message left it.
    EXPECT_FLOAT_EQ(theApp.m_blendWeights[0], 0.4f);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 30);
    m_pView->OnHScroll(SB_RIGHT, 0, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, bar->maximum());
    // By now the form's bar has been moved by line, page, thumb and end messages. Only slot 0 may
    // differ from zero, and its 0.4 came from the slider.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(theApp.m_blendWeights[k], k == 0 ? 0.4f : 0.0f)
            << "the form's bar sets no weight";
    }

    // Fitted again, the bars go.
    m_pView->ResizeParentToFit(FALSE);
    QApplication::processEvents();
    EXPECT_EQ(ClientSize(), QSize(FormSize().cx, FormSize().cy));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(Area()->verticalScrollBar()->isVisible());
    // Shrink-only never grows the frame.
    m_pFrame->ResizeClientTo(700, 500);
    // With TRUE the frame may only get smaller. At 700 by 500 it is already smaller than the form,
    // so it must stay as it is, unlike the call with FALSE above, which enlarged it.
    m_pView->ResizeParentToFit(TRUE);
    EXPECT_EQ(ClientSize(), QSize(700, 500));
}

// OK replaces the head even when the new file cannot be read, in which case no head is left;
// Cancel leaves the head, the profile and the status bar alone. Both ways into the dialog, the
// menu command and the dialog bar's button, must behave alike.
TEST_F(FormViewTest, FaceShapeReplacesTheHeadOnlyWhenTheDialogEndsWithOk)
{
    std::string other = m_files.Write("other.obj", kOtherHeadObj);
    std::string missing = m_files.File("missing.obj");
    struct Case
    {
        const char* name;
        UINT command;
        std::string fileName;
        int button;
        int vertices; // of the new head; -1: the head stays, 0: no head
        std::string status;
    };
    // The rows run in this order on one application, and each starts with the head the row before
    // it left. Any negative count marks a cancelled dialog: -1 with a head present, -2 after the
    // unreadable file has left none. The empty status of those rows is not compared.
    const Case cases[] = {
        {"cancel keeps everything", ID_FACE_SHAPE, other, IDCANCEL, -1, ""},
        {"a readable file", ID_FACE_SHAPE, other, IDOK, 12, "Ready"},
        {"the dialog bar's Head button alike", IDC_HEAD, m_headPath, IDOK, 8, "Ready"},
        {"a file that cannot be read", ID_FACE_SHAPE, missing, IDOK, 0,
         "No head: " + missing + ": the file does not exist"},
        {"cancel keeps no head", IDC_HEAD, other, IDCANCEL, -2, ""},
        // Every "No head" text alike: no full stop in the status bar.
        {"an empty name", IDC_HEAD, "", IDOK, 0, "No head: no OBJ file was named"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This pointer is only compared, and only in the cancelled rows. After an OK the mesh it
        // names may be gone, so it must not be followed.
        CMesh* before = theApp.m_pHeadMesh;
        // The default "<absent>" is a text the test never stores, so a missing entry can be told
        // from one stored as empty, which the last row needs.
        CString profileBefore = CProfile::GetProfileString("System", "FaceShapeName", "<absent>");
        // A known marker in the pane shows whether the command wrote there: after Cancel it must
        // still be there, after OK the status of the row must have replaced it.
        m_pFrame->SetMessageText("before");
        QueueHeadShape(c.fileName, c.button, "ignored");
        if (c.command == IDC_HEAD)
        {
            Click(m_pFrame->m_wndDlgBar.GetDlgItem(IDC_HEAD)->GetWidget());
        }
        else
        {
            Command(c.command);
        }
        // Exactly one dialog must have run. Taking the record also empties it, so the next row
        // counts from zero.
        ASSERT_EQ(CModalSeam::Take().size(), 1u);
        CSelWnd& head = m_pView->m_selWnd;
        EXPECT_EQ(head.m_pMesh, theApp.m_pHeadMesh) << "never a released mesh";
        if (c.vertices < 0)
        {
            EXPECT_EQ(theApp.m_pHeadMesh, before);
            EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", "<absent>"),
                      profileBefore);
            EXPECT_EQ(MessagePane(), CString("before"));
            continue;
        }
        // The name goes into the profile whether or not the file could be read: the row with the
        // missing file expects its path here, although the application's own head path is empty
        // afterwards.
        EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", "<absent>"),
                  CString(c.fileName.c_str()))
            << "the name as entered";
        EXPECT_EQ(std::string(MessagePane().GetString()), c.status);
        EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "no message box";
        EXPECT_EQ(theApp.m_headPath, c.vertices == 0 ? CString() : CString(c.fileName))
            << "what a cluster file names";
        if (c.vertices == 0)
        {
            EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
            continue;
        }
        ASSERT_NE(theApp.m_pHeadMesh, nullptr);
        EXPECT_EQ(theApp.m_pHeadMesh->m_nVertices, c.vertices);
        CVector3 min, max;
        theApp.m_pHeadMesh->GetBoundingBox(min, max);
        EXPECT_FLOAT_EQ(min.y + max.y, 0.0f) << "centred";
        // The camera distance is half the head's height times 15. The head of 12 vertices is 6
        // units high and gives 3 * -15 = -45; the first head, 2 units high, gives -15.
        EXPECT_FLOAT_EQ(g_translation.z, (max.y - min.y) / 2.0f * -15.0f);
        head.Render();
    }
}

// Loading the head and remembering its name are separate results: when only the second fails, the
// user keeps the new head and is told in one box both what was not done and why.
TEST_F(FormViewTest, FaceShapeTellsWhenTheChoiceCannotBeStored)
{
    std::string other = m_files.Write("other.obj", kOtherHeadObj);
    // A folder below a regular file can never be created.
    std::string blocker = m_files.Write("not-a-folder", "");
    CProfile::SetFolder((blocker + "/profile").c_str());
    QueueHeadShape(other, IDOK, "ignored");
    Command(ID_FACE_SHAPE);
    // The working folder is put back before the first check, because a failed ASSERT leaves the
    // test at once.
    CProfile::SetFolder(m_profile.path().c_str());
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    ASSERT_NE(theApp.m_pHeadMesh, nullptr) << "the head is loaded all the same";
    EXPECT_EQ(theApp.m_pHeadMesh->m_nVertices, 12);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].m_text.Find("could not be stored for the next start"), -1);
    EXPECT_NE(boxes[0].m_text.Find("the settings folder cannot be created"), -1)
        << boxes[0].m_text.GetString();
}

// The section and key are spelled in another case than the program uses, with spaces around the
// equals sign. The program must find that entry and change its value alone. Adding a second entry
// or rewriting the file would alter the comment, the CRLF line ends or the other section, and the
// byte comparison would fail.
TEST_F(FormViewTest, FaceShapeStoresThePathInAHandWrittenProfileAndKeepsTheRest)
{
    std::string other = m_files.Write("other.obj", kOtherHeadObj);
    std::string ini = CProfile::GetFilePath().GetString();
    const std::string before = "; my settings, by hand\r\n[system]\r\nfaceshapename = /old.obj"
                               "\r\n[Recent File List]\r\nFile1=/heads/a,b.doc\r\n";
    // Write takes a name inside the temporary folder, so the path is cut down to what follows its
    // last slash. This replaces the profile that SetUp filled, without going through CProfile, so
    // the command has to work from the file as it now stands.
    m_profile.Write(ini.substr(ini.rfind('/') + 1), before);
    QueueHeadShape(other, IDOK, "ignored");
    Command(ID_FACE_SHAPE);
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "no warning";
    EXPECT_EQ(ReadWholeFile(ini), "; my settings, by hand\r\n[system]\r\nfaceshapename = " + other +
                                      "\r\n[Recent File List]\r\nFile1=/heads/a,b.doc\r\n");
}

// A file with faults still loads as far as possible, so the status bar is what tells the user that
// something was left out. The rows cover heads and blend shapes, one problem and several, and
// files that leave no face to draw.
TEST_F(FormViewTest, WhatTheReaderSkippedShowsInTheStatusBar)
{
    // The head without its sixth vertex: the second quad names a vertex that is not there.
    std::string holed = m_files.Write("holed.obj", "v -2 -1 0\nv -0.2 -1 0\nv -0.2 1 0\n"
                                                   "v -2 1 0\nv 0.2 -1 0\nv 2 1 0\nv 0.2 1 0\n"
                                                   "vn 0 0 1\nf 1//1 2//1 3//1 4//1\n"
                                                   "f 5//1 6//1 7//1 8//1\n");
    std::string flat = m_files.Write("flat.obj", "v 0 0 0\nv 1 0 0\n");
    std::string lone = m_files.Write("lone.obj", "v 0 0 0\nf 1 2 3\nf 1 3 2\n");
    std::string raised = m_files.Write("raised.obj", kHeadRaisedObj);
    std::string named = kHeadRaisedObj;
    named.replace(named.find("vn 0 0 1"), 8, "vn 0 0 one");
    std::string odd = m_files.Write("odd.obj", named);
    struct Case
    {
        const char* name;
        UINT command; // ID_FACE_SHAPE, or IDC_NEW_BLEND_SHAPE with the head above
        std::string file;
        std::string status;
        int blendShapes; // registered afterwards
    };
    // The blend shape counts add up from row to row: the shape with the replaced number makes 1,
    // the clean one 2, and the refused one leaves 2. The heads come first, while no shape is
    // registered yet.
    const Case cases[] = {
        {"a head with a face skipped", ID_FACE_SHAPE, holed,
         "\"holed.obj\": 1 problem while reading, on line 10: face skipped: corner 4 has vertex "
         "index 8 (vertices are numbered 1 to 7)",
         0},
        {"a head without faces", ID_FACE_SHAPE, flat,
         "\"flat.obj\" has no faces: the head view shows nothing", 0},
        {"a head whose faces were all skipped", ID_FACE_SHAPE, lone,
         "\"lone.obj\" has no faces: the head view shows nothing; 2 problems while reading; "
         "the first, on line 2: face skipped: corner 2 has vertex index 2 (the file has 1 "
         "vertex)",
         0},
        {"a clean head", ID_FACE_SHAPE, m_headPath, "Ready", 0},
        {"a blend shape with a number replaced", IDC_NEW_BLEND_SHAPE, odd,
         "\"odd.obj\": 1 problem while reading, on line 9: 'one' is not a number; read as 0", 1},
        {"a clean blend shape", IDC_NEW_BLEND_SHAPE, raised, "Ready", 2},
        // Refused for its counts, in a box; the status bar still tells what was skipped.
        {"a blend shape with a face skipped", IDC_NEW_BLEND_SHAPE, holed,
         "\"holed.obj\": 1 problem while reading, on line 10: face skipped: corner 4 has vertex "
         "index 8 (vertices are numbered 1 to 7)",
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pFrame->SetMessageText("before");
        QueueHeadShape(c.file, IDOK, "shape");
        if (c.command == ID_FACE_SHAPE)
        {
            Command(ID_FACE_SHAPE);
        }
        else
        {
            Click(Control(IDC_NEW_BLEND_SHAPE));
        }
        EXPECT_EQ(std::string(MessagePane().GetString()), c.status);
        EXPECT_EQ(theApp.m_blendShapes.GetSize(), c.blendShapes);
        std::vector<CMessageBoxRecord> boxes = CMessageBoxSeam::Take();
        // The file with the skipped face occurs twice, first as a head with no shapes registered
        // and last as a blend shape with two. Testing the count as well as the file picks out the
        // last row, the only one that may show a box.
        EXPECT_EQ(boxes.size(), c.blendShapes == 2 && c.file == holed ? 1u : 0u)
            << "only the refusal of a blend shape shows a box";
        // The blend shape rows need the head of 8 vertices, as a shape with another count is
        // refused. Each faulty head is therefore replaced before the next row, through one more
        // run of the dialog.
        if (c.command == ID_FACE_SHAPE && c.file != m_headPath)
        {
            // Back to the head for the blend shapes.
            QueueHeadShape(m_headPath, IDOK);
            Command(ID_FACE_SHAPE);
        }
    }
    // The runs were not taken inside the loop, so they add up: seven rows, and three returns to
    // the first head after the three faulty ones.
    EXPECT_EQ(CModalSeam::Take().size(), 10u);
}

TEST_F(FormViewTest, ASampleHeadWithVertexLinesDeletedIsNotTakenSilently)
{
    // A hundred "v" lines gone from the middle: every face that names the vertices past
    // them is skipped, and the status bar says how many and which came first.
    std::string text = ReadWholeFile(std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj");
    // The search starts an eighth into the text to land within the vertex lines, and it finds the
    // line break in front of one. The loop then moves end forward over 100 line breaks.
    size_t at = text.find("\nv ", text.size() / 8);
    ASSERT_NE(at, std::string::npos);
    size_t end = at;
    for (int i = 0; i < 100; ++i)
    {
        end = text.find('\n', end + 1);
    }
    // The cut runs from the break before the first removed line up to, but not including, the
    // break after the last. One break remains, so the lines on either side do not run together.
    text.erase(at, end - at);
    std::string path = m_files.Write("head-100.obj", text);
    // A reader of the test's own supplies the expected count, line and message, so no numbers of
    // the sample head are fixed here. It must outlive the checks, because first refers to an
    // element of its list.
    CObjReader reader;
    reader.Load(path.c_str());
    // More than one problem is required because the text expected below is the plural form, with
    // "the first, on line" in it.
    ASSERT_GT(reader.m_nProblems, 1);
    const CMeshProblem& first = reader.m_problems.front();

    QueueHeadShape(path, IDOK);
    Command(ID_FACE_SHAPE);
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    EXPECT_EQ(std::string(MessagePane().GetString()),
              "\"head-100.obj\": " + std::to_string(reader.m_nProblems) +
                  " problems while reading; the first, on line " + std::to_string(first.m_nLine) +
                  ": " + first.m_message.str());
    EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "no box";
    EXPECT_EQ(CModalSeam::Take().size(), 1u);
}

// A shape's deltas are stored per vertex, so they fit only a head with the same number of
// vertices. On another head the shape must stay registered with its weight but have no effect, and
// it must work again when a fitting head returns.
TEST_F(FormViewTest, BlendShapesOfAnotherVertexCountDoNotMoveTheHead)
{
    std::string raised = m_files.Write("raised.obj", kHeadRaisedObj);
    QueueHeadShape(raised, IDOK, "raise");
    Click(Control(IDC_NEW_BLEND_SHAPE));
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 1);
    ASSERT_EQ(theApp.m_blendVertexCounts[0], 8);
    // At full weight the movement equals the stored delta, so the expected position needs no
    // scaling.
    theApp.m_blendWeights[0] = 1.0f;
    // Both centred on their boxes: vertex 0 lies 0.5 in front, the others 0.5 behind.
    EXPECT_FLOAT_EQ(theApp.m_blendVertexDeltas[0][0].z, 0.5f);
    // In the raised file z runs from 0 to 1, so centring takes 0.5 off: vertex 0 goes from 1 to
    // 0.5 and the others from 0 to -0.5. The head itself is flat at z 0, which makes these values
    // the deltas.
    EXPECT_FLOAT_EQ(theApp.m_blendVertexDeltas[0][1].z, -0.5f);

    struct Step
    {
        const char* name;
        std::string head;
        int vertices;
        bool moved; // by the blend shape made for the first head
        const char* status;
    };
    const Step steps[] = {
        {"a head of 12 vertices", m_files.Write("other.obj", kOtherHeadObj), 12, false,
         "1 blend shape was made for a head of another vertex count and does not move this one"},
        {"the head of 8 vertices again", m_headPath, 8, true, "Ready"},
    };
    CSelWnd& head = m_pView->m_selWnd;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        QueueHeadShape(step.head, IDOK);
        Command(ID_FACE_SHAPE);
        ASSERT_NE(head.m_pMesh, nullptr);
        ASSERT_EQ(head.m_pMesh->m_nVertices, step.vertices);
        EXPECT_EQ(std::string(MessagePane().GetString()), step.status);
        ASSERT_EQ(theApp.m_blendShapes.GetSize(), 1) << "the blend shape stays";
        EXPECT_EQ(theApp.m_blendWeights[0], 1.0f) << "with its weight";
        EXPECT_NE(theApp.m_blendVertexDeltas[0], nullptr);
        // The checks on counts, weights and messages come before this line, so they also run on a
        // machine without an OpenGL context.
        VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
        head.Render();
        // The feedback probe and the draw work on whichever context is current, so the head
        // window's must be made current first.
        wglMakeCurrent(head.m_hDC, head.m_hRC);
        std::vector<CVector3> drawn = FeedbackVertices([&] { head.m_pMesh->DrawLit(); });
        // Each quad has 4 vertices and is sent as 2 triangles of 3 corners: 12 vertices make 3
        // quads and 18 corners, 8 vertices make 12.
        ASSERT_EQ(drawn.size(), static_cast<size_t>(step.vertices / 4 * 6))
            << "two triangles a quad";
        for (int v = 0; v < step.vertices; ++v)
        {
            SCOPED_TRACE(v);
            CVector3 rest = head.m_pMesh->GetVertex(v);
            // The delta is read only when the shape applies. Its array was made for 8 vertices, so
            // indexing it with the 12 of the other head would run past its end.
            float expectedZ = rest.z + (step.moved ? theApp.m_blendVertexDeltas[0][v].z : 0.0f);
            int seen = 0;
            for (const CVector3& p : drawn)
            {
                // The shape moves vertices along z alone, so x and y still identify the vertex
                // among the drawn corners. A corner on the diagonal of a quad turns up twice, once
                // per triangle, and both must have the expected depth.
                if (std::fabs(p.x - rest.x) < 1e-4f && std::fabs(p.y - rest.y) < 1e-4f)
                {
                    ++seen;
                    EXPECT_NEAR(p.z, expectedZ, 1e-4);
                }
            }
            // Without this count a vertex that was never drawn would pass unnoticed, since the
            // loop above would simply find nothing to compare.
            EXPECT_GT(seen, 0);
        }
    }
}

// The view's flag and the application's display mode run opposite ways: lit is 1 and 0, wireframe
// is 0 and 1. The test follows both through two clicks, together with the OpenGL state that has to
// match them.
TEST_F(FormViewTest, DispSwitchesTheDrawingModeAndTwiceReturnsIt)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    ASSERT_EQ(head.m_bLit, 1);
    ASSERT_EQ(theApp.GetDisplayMode(), 0);
    CUpdateCounter updates;
    head.GetNativeWindow()->installEventFilter(&updates);
    QWidget* disp = m_pFrame->m_wndDlgBar.GetDlgItem(IDC_DISP)->GetWidget();
    Click(disp);
    EXPECT_EQ(head.m_bLit, 0) << "the first Disp gives the wireframe";
    EXPECT_EQ(theApp.GetDisplayMode(), 1);
    // glIsEnabled answers for the current context, so the head window's is made current before
    // each query.
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // A repaint request arrives as an event, so the event loop has to run before the filter can
    // count it.
    EXPECT_TRUE(PumpUntil([&] { return updates.m_nUpdates > 0; }));
    Click(disp);
    EXPECT_EQ(head.m_bLit, 1);
    EXPECT_EQ(theApp.GetDisplayMode(), 0);
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // OpenGL returns two values for the polygon mode, one for front and one for back faces, so the
    // array needs room for both.
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    head.GetNativeWindow()->removeEventFilter(&updates);
}

TEST_F(FormViewTest, CenterFramesTheHeadAndWithoutOneOnlyRepaints)
{
    CSelWnd& head = m_pView->m_selWnd;
    CUpdateCounter updates;
    head.GetNativeWindow()->installEventFilter(&updates);
    QWidget* center = m_pFrame->m_wndDlgBar.GetDlgItem(IDC_CENTER)->GetWidget();

    g_rotation = CVector3(30.0f, 40.0f, 0.0f);
    g_translation = CVector3(1.0f, 2.0f, -40.0f);
    Click(center);
    EXPECT_FLOAT_EQ(g_rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(g_rotation.y, 0.0f);
    EXPECT_FLOAT_EQ(g_translation.x, 0.0f);
    EXPECT_FLOAT_EQ(g_translation.z, -15.0f);
    EXPECT_TRUE(PumpUntil([&] { return updates.m_nUpdates > 0; }));

    // OK with an empty name leaves the application without a head, which sets up the second half
    // of the test.
    QueueHeadShape("", IDOK);
    Command(ID_FACE_SHAPE);
    ASSERT_EQ(head.m_pMesh, nullptr);
    g_rotation = CVector3(30.0f, 40.0f, 0.0f);
    g_translation = CVector3(1.0f, 2.0f, -40.0f);
    // The condition is never true, so this pumps events until its limit of 50 is reached. That
    // lets repaints caused by the change of head arrive before the counter is cleared; otherwise
    // one of them could be taken for the repaint of Center.
    PumpUntil([] { return false; }, 50);
    updates.m_nUpdates = 0;
    Click(center);
    // With no head there is no height to frame, so the rotation and the distance set above must
    // survive the click.
    EXPECT_FLOAT_EQ(g_rotation.x, 30.0f);
    EXPECT_FLOAT_EQ(g_translation.z, -40.0f);
    EXPECT_TRUE(PumpUntil([&] { return updates.m_nUpdates > 0; })) << "it repaints";
    head.GetNativeWindow()->removeEventFilter(&updates);
}

// Whether an item is enabled depends on whether a handler for its command is found, so the test
// compares menus, toolbar and dialog bar with the commands that have one. It ends by pressing the
// form's two buttons to see that they arrive.
TEST_F(FormViewTest, CommandsOfTheViewAreEnabledAndUnhandledOnesAreNot)
{
    for (LPCTSTR popup : {"&File", "&Edit", "P&roperties", "&View", "&Help"})
    {
        QMenu* menu = m_pFrame->FindPopup(popup);
        ASSERT_NE(menu, nullptr);
        // Opening a menu emits this signal, so emitting it brings each popup into the state the
        // user would see without showing it on screen.
        emit menu->aboutToShow();
    }
    m_pFrame->UpdateCommandUI();
    struct Case
    {
        UINT id;
        bool enabled;
    };
    const Case items[] = {
        {ID_FACE_SHAPE, true},  {ID_OPENGL_INFO, true}, {ID_APP_ABOUT, true},
        {ID_EDIT_UNDO, false},  {ID_EDIT_CUT, false},   {ID_EDIT_COPY, false},
        {ID_EDIT_PASTE, false}, {ID_FILE_NEW, true},    {ID_FILE_SAVE, true},
    };
    for (const Case& c : items)
    {
        ASSERT_NE(m_pFrame->FindMenuAction(c.id), nullptr) << c.id;
        EXPECT_EQ(m_pFrame->FindMenuAction(c.id)->isEnabled(), c.enabled) << c.id;
    }
    for (int i = 0; i < m_pFrame->m_wndToolBar.GetCount(); ++i)
    {
        UINT id = m_pFrame->m_wndToolBar.GetItemID(i);
        // Toolbar items for which no action is returned are passed over, as they have no state to
        // check.
        if (QAction* action = m_pFrame->m_wndToolBar.GetButtonAction(i))
        {
            bool handled = id != ID_EDIT_CUT && id != ID_EDIT_COPY && id != ID_EDIT_PASTE &&
                           id != ID_FILE_PRINT;
            EXPECT_EQ(action->isEnabled(), handled) << id;
        }
    }
    for (UINT id : {IDC_HEAD, IDC_DISP, IDC_CENTER})
    {
        EXPECT_TRUE(m_pFrame->m_wndDlgBar.GetDlgItem(static_cast<int>(id))->IsWindowEnabled())
            << id;
    }
    // The form's New buttons reach the view directly: each runs its list's command.
    CModalSeam::Queue([](CModalRun& run) { run.Click(IDCANCEL); });
    Click(Control(IDC_NEW_BLEND_SHAPE));
    auto runs = CModalSeam::Take();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].m_templateId, IDD_HEAD_SHAPE);
    // The cancelled dialog must leave no entry behind. The cluster button opens no dialog and adds
    // its entry at once, so no modal run is queued for it.
    EXPECT_EQ(m_pView->m_blendList.GetCount(), 0);
    Click(Control(IDC_NEW_CLUSTER));
    ASSERT_EQ(m_pView->m_clusterList.GetItemCount(), 1);
    EXPECT_EQ(m_pView->m_clusterList.GetItemText(0, 0), CString("<New>"));
}

namespace form_view_test
{
// Folders are remembered per kind of file: the two cluster commands share one, the mixed head
// export and Browse... share the OBJ one, and Save As and Open share the document one. The calls
// at the end form a sequence in which each expectation depends on the paths picked before it.
TEST_F(FormViewTest, EveryFileDialogStartsInTheFolderLastUsedForItsKindElseTheHeads)
{
    // SetUp reads the head directly into the application, so the path that a load through the
    // dialog would have recorded is filled in by hand.
    theApp.m_headPath = m_headPath.c_str();
    auto folderOf = [](const std::string& path) { return CString(path.substr(0, path.rfind('/')).c_str()); };
    const CString headFolder = folderOf(m_headPath);
    TempDir clusters, mixes, documents;
    Click(Control(IDC_NEW_CLUSTER)); // Export Clusters needs one

    // Opens a file dialog through open; it must start in expected; chosen (when not
    // empty) is the path the user then picks, else the dialog is cancelled.
    auto dialog = [&](const char* name, const std::function<void()>& open,
                      const CString& expected, const std::string& chosen = "")
    {
        SCOPED_TRACE(name);
        // This text equals no folder, so if no file dialog opens the final comparison fails and
        // says so.
        CString started = "(no file dialog)";
        auto file = [&started, chosen](CModalRun& run)
        {
            ASSERT_NE(run.FileDialog(), nullptr);
            started = run.FileDialog()->m_ofn.lpstrInitialDir;
            // A path the dialog does not accept ends in Cancel too, so the modal run is brought to
            // an end in either case.
            if (chosen.empty() || !run.ChoosePath(chosen.c_str()))
            {
                run.End(IDCANCEL);
            }
        };
        if (std::string(name) == "Browse...")
        {
            CModalSeam::Queue(
                [&](CModalRun& run)
                {
                    // The handler for the inner dialog has to be in place before the click,
                    // because Browse... runs the file dialog to its end before the click returns.
                    // The outer dialog is then cancelled, so the head stays as it was.
                    run.Nested(file);
                    run.Click(IDC_SHAPE_BROWSE);
                    run.Click(IDCANCEL);
                });
        }
        else
        {
            CModalSeam::Queue(file);
        }
        open();
        // A handler left over would mean that a dialog did not open, and it would then answer the
        // next one in its place. The records are dropped afterwards so that each call starts with
        // none.
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::Take();
        CMessageBoxSeam::Take();
        EXPECT_EQ(started, expected);
    };
    auto command = [this](UINT id) { return [this, id] { Command(id); }; };
    const auto exportClusters = command(ID_FILE_EXPORT_CLUSTERS);
    const auto importClusters = command(ID_FILE_IMPORT_CLUSTERS);
    const auto exportMix = command(ID_FILE_EXPORT_MIXED_HEAD);
    const auto saveAs = command(ID_FILE_SAVE_AS);
    const auto open = command(ID_FILE_OPEN);
    const auto browse = command(IDC_HEAD); // the Head shape dialog's Browse...

    // Nothing used yet: every dialog starts in the head's folder.
    dialog("Export Clusters", exportClusters, headFolder);
    dialog("Import Clusters", importClusters, headFolder);
    dialog("Export Mixed Head", exportMix, headFolder);
    dialog("Save As", saveAs, headFolder);
    dialog("Open", open, headFolder);
    dialog("Browse...", browse, headFolder);

    // A folder used for a kind of file is where that kind's dialogs start next, and only
    // theirs.
    const std::string clusterFile = clusters.File("clusters.json");
    // The expectation is for this opening, and the picked file takes effect from the next one. So
    // the head's folder is still expected here, and the picked folder in the import that follows.
    dialog("Export Clusters", exportClusters, headFolder, clusterFile);
    dialog("Import Clusters", importClusters, folderOf(clusterFile));
    dialog("Export Clusters", exportClusters, folderOf(clusterFile));
    dialog("Export Mixed Head", exportMix, headFolder, mixes.File("mix.obj"));
    // The folder of the mixed head now wins over the head's own, although Browse... has not picked
    // a file itself.
    dialog("Browse...", browse, folderOf(mixes.File("mix.obj")));
    dialog("Export Mixed Head", exportMix, folderOf(mixes.File("mix.obj")));
    dialog("Save As", saveAs, headFolder, documents.File("notes.velmora"));
    dialog("Open", open, folderOf(documents.File("notes.velmora")));
    // OBJ and document folders have been chosen since the last cluster dialog, and the cluster
    // folder must have outlasted both.
    dialog("Import Clusters", importClusters, folderOf(clusterFile));
}
} // namespace form_view_test

namespace form_view_test
{
// The tip combines the slot's shape name with its weight at two decimals, or says that the slot is
// empty. It has to follow the state at the moment it is asked for, whichever way the weight was
// set.
TEST_F(FormViewTest, EachWeightSliderTipNamesItsSlotsBlendShapeAndTheWeightItDrives)
{
    const UINT ids[3] = {IDC_WEIGHT_SLIDER0, IDC_WEIGHT_SLIDER1, IDC_WEIGHT_SLIDER2};
    auto tips = [&]
    {
        std::vector<std::string> texts;
        for (UINT id : ids)
        {
            texts.push_back(m_pView->GetDlgItem(static_cast<int>(id))->GetToolTipText().str());
        }
        return texts;
    };
    EXPECT_EQ(tips(), (std::vector<std::string>(3, "no blend shape")));

    for (const char* name : {"Jaw open", "Smile"})
    {
        auto* shape = new BlendShape;
        shape->m_name = name;
        shape->m_fileName = m_headPath.c_str();
        shape->m_pTargetMesh = ReadMesh(m_headPath);
        // Once added, the shape belongs to the application, so the test does not release it. The
        // shapes fill slots 0 and 1 in the order of the names, which leaves the third slider
        // without one.
        ASSERT_GE(theApp.AddBlendShape(shape), 0);
    }
    // Dragged to 65: the tip follows the weight, with a point in every locale.
    m_pView->OnHScroll(SB_THUMBTRACK, 65, &m_pView->m_weightSlider0);
    CDecimalCommaLocale comma;
    ASSERT_FALSE(comma.Name().empty());
    ASSERT_NE(std::setlocale(LC_ALL, comma.Name().c_str()), nullptr);
    EXPECT_EQ(tips(), (std::vector<std::string>{"Jaw open: 0.65", "Smile: 0.00", "no blend shape"}));
    // The locale applies to the whole process, so it is set back to "C" as soon as the tips have
    // been read under the decimal comma.
    std::setlocale(LC_ALL, "C");

    // What the pointer resting on the slider shows.
    QWidget* slider = Control(IDC_WEIGHT_SLIDER1);
    // The weight is set behind the slider's back, without a scroll message. The tip can read 1.00
    // only if its text is made from the stored weight when the pointer asks for it.
    theApp.m_blendWeights[1] = 1.0f;
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), slider->mapToGlobal(QPoint(4, 4)));
    // sendEvent delivers at once, so the tip can be read on the next line without running the
    // event loop. It is hidden afterwards so that it does not stay on screen into the next test.
    QApplication::sendEvent(slider, &help);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Smile: 1.00"));
    QToolTip::hideText();
}
} // namespace form_view_test
