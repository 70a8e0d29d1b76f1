// The main form view's OpenGL... box and the status bar's feedback while faces are
// picked.
#include "FormViewFixture.h"

using namespace form_view_test;

// The expected text comes from the head window's own context: GetGLInfo fills the four strings
// first, then the command runs and its recorded box is compared with them. Nothing is hard-coded,
// so the test holds for whatever driver the display offers.
TEST_F(FormViewTest, OpenGLInfoListsTheFourIdentificationStrings)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    CString vendor, renderer, version, extensions;
    // glGetString and its like answer for the current context, so the test binds the head window's
    // one around its query. It unbinds it before the command, which therefore has to find its
    // context by itself.
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    head.GetGLInfo(vendor, renderer, version, extensions);
    wglMakeCurrent(nullptr, nullptr);
    // Kept to show at the end that a command which merely reports leaves the head object in place.
    CMesh* headMesh = theApp.m_pHeadMesh;
    Command(ID_OPENGL_INFO);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    const CString& text = boxes[0].m_text;
    EXPECT_EQ(boxes[0].m_caption, CString("OpenGL"));
    // Find returns the position of the match: 0 means the text starts with the vendor line, while
    // the other two lines may stand anywhere but must be there, hence the test against -1.
    EXPECT_EQ(text.Find("Vendor: " + vendor + "\n"), 0) << text.GetString();
    EXPECT_NE(text.Find("Renderer: " + renderer + "\n"), -1);
    EXPECT_NE(text.Find("Version: " + version + "\n"), -1);
    // The extensions one a line, in the details.
    std::string list;
    // The driver gives one string with blanks between the names, often with one at its end.
    // Skipping empty parts turns "a b " into "a\nb" without an empty last line, and the count
    // below is taken in the same way.
    for (const QString& name :
         QString::fromUtf8(extensions.GetString()).split(' ', Qt::SkipEmptyParts))
    {
        list += (list.empty() ? "" : "\n") + name.toStdString();
    }
    EXPECT_EQ(boxes[0].m_details.str(), list);
    // The count alone: the details button says Show or Hide by itself.
    const int count =
        QString::fromUtf8(extensions.GetString()).split(' ', Qt::SkipEmptyParts).size();
    // The whole text is compared, so a further sentence after the number of extensions would fail
    // here although the Find checks above would pass.
    EXPECT_EQ(std::string(text.GetString()),
              "Vendor: " + std::string(vendor.GetString()) +
                  "\nRenderer: " + std::string(renderer.GetString()) + "\nVersion: " +
                  std::string(version.GetString()) + "\n\nExtensions: " + std::to_string(count));
    EXPECT_EQ(theApp.m_pHeadMesh, headMesh) << "nothing changes";
    EXPECT_EQ(head.m_bLit, 1);
}

// Recorded boxes have no size, so this test lets a real QMessageBox open, measures it closed and
// expanded from inside its modal loop, and judges the sizes after the command has returned.
TEST_F(FormViewTest, OpenGLInfoFitsOnASmallScreenAndItsExtensionsScroll)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    // While recording is on, a box ends up as a record for Take; it is switched off for this
    // command so that QApplication has an active modal widget to find.
    CMessageBoxSeam::EndRecording();
    QSize collapsed;
    QSize expanded;
    int scrollRange = -1;
    // Queued before the command because Command does not return until the box is closed. For the
    // same reason the lambda may capture the locals by reference: they outlive its run.
    CModalSeam::QueueInLoop(
        [&](CModalRun& run)
        {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            collapsed = box->frameGeometry().size();
            for (QAbstractButton* button : box->buttons())
            {
                // Qt gives its details button the action role and OK the accept role, so the role
                // picks the right button whatever its text says at the moment.
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                {
                    button->click(); // Show Details...
                }
            }
            // The box takes its new size through layout events; without handling them the second
            // measurement could still be the collapsed one.
            QApplication::processEvents();
            expanded = box->frameGeometry().size();
            if (auto* details = box->findChild<QTextEdit*>())
            {
                // A scroll bar's maximum is above 0 just when the text is higher than its view.
                // Had no text edit been found, the -1 from above would stay and fail the check at
                // the end.
                scrollRange = details->verticalScrollBar()->maximum();
            }
            // Closes the box, which ends the modal loop and lets Command return.
            run.Click(IDOK);
        },
        50);
    Command(ID_OPENGL_INFO);
    CMessageBoxSeam::BeginRecording();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    // 1024 x 768, less a title bar and a panel.
    for (const QSize& size : {collapsed, expanded})
    {
        EXPECT_LE(size.height(), 640) << size.width() << " x " << size.height();
        EXPECT_LE(size.width(), 1000);
    }
    EXPECT_GT(scrollRange, 0) << "the extension list scrolls";
}

TEST_F(FormViewTest, OpenGLInfoWithoutAContextSaysThereIsNone)
{
    // SetUp has already opened a frame whose head window may have a context. It is closed, and a
    // second one is opened with context creation made to fail.
    theApp.CloseAllDocumentsAndTemplates();
    CMessageBoxSeam::Take();
    // Armed before OpenFrame, since the head window makes its context while the frame opens;
    // OpenFrame also points m_pFrame and m_pView at the new objects.
    GLFailNext(EGLFailure::CreateContext);
    OpenFrame();
    ASSERT_EQ(m_pView->m_selWnd.m_hRC, nullptr);
    CMessageBoxSeam::Take(); // the head window's own report
    Command(ID_OPENGL_INFO);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].m_text.Find("no OpenGL context"), -1) << boxes[0].m_text.GetString();
}

TEST_F(FormViewTest, EachPickedFaceShowsTheClusterAndItsFaceCount)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    head.Render(); // the face rectangles of this view
    ASSERT_EQ(head.m_nFaceRects, 2);
    // The midpoint of a face's rectangle, in the window's client coordinates: left 10 and right 50
    // give x 30. The two quads lie side by side, so the middle of one is outside the other.
    auto centre = [&](int f)
    {
        const RECT& r = head.m_faceRects[f];
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // A known text, put there so that the next check sees a change made by the mouse move and by
    // nothing before it.
    m_pFrame->SetMessageText("Ready");
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_EQ(MessagePane(), CString(kNoClusterText)) << "no current cluster, no pick";
    head.OnMouseMove(0, centre(0));

    Click(Control(IDC_NEW_CLUSTER));
    auto* cluster = static_cast<Cluster*>(theApp.m_clusters[0]);
    cluster->m_name = "lips";
    theApp.SetCurrentCluster(cluster);
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_EQ(MessagePane(), CString("Cluster lips: 1 face"));
    // Without this reset a second pick that wrote "1 face" again could not be told from one that
    // wrote nothing.
    m_pFrame->SetMessageText("Ready");
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_EQ(MessagePane(), CString("Ready")) << "a face already in the cluster adds nothing";
    // Shift with the left button down picks as well, and the second face turns the wording from
    // "face" to "faces".
    head.OnMouseMove(MK_SHIFT | MK_LBUTTON, centre(1));
    EXPECT_EQ(MessagePane(), CString("Cluster lips: 2 faces"));
    EXPECT_EQ(cluster->m_faces.GetSize(), 2);
}

// Three stages share one cluster: a rename while the pane shows its feedback updates the text, a
// menu prompt replaces it, and a rename after that must not bring it back.
TEST_F(FormViewTest, PickFeedbackNamesTheClusterAsItIsNowAndGivesWayAfterAMenu)
{
    CSelWnd& head = m_pView->m_selWnd;
    ASSERT_NE(head.m_hRC, nullptr);
    head.Render();
    ASSERT_EQ(head.m_nFaceRects, 2);
    const RECT& r = head.m_faceRects[0];
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);

    Click(Control(IDC_NEW_CLUSTER));
    auto* cluster = static_cast<Cluster*>(theApp.m_clusters[0]);
    theApp.SetCurrentCluster(cluster);
    head.OnMouseMove(MK_SHIFT, centre);
    EXPECT_EQ(MessagePane(), CString("Cluster <New>: 1 face"));

    // Renamed in its dialog: the feedback follows.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            run.SetText(IDC_CLUSTER_NAME, "lips");
            run.Click(IDOK);
        });
    auto* items = qobject_cast<QListWidget*>(Control(IDC_CLUSTER_LIST));
    ASSERT_NE(items, nullptr);
    // visualItemRect answers in viewport coordinates, which is why the mouse events below go to
    // the viewport and not to the list widget itself.
    const QPoint at = items->visualItemRect(items->item(0)).center();
    auto doubleClick = [&]()
    {
        const QPointF local(at);
        const QPointF global = items->viewport()->mapToGlobal(local);
        // The order in which Qt delivers a double click: the second press arrives as
        // MouseButtonDblClick, between two releases.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        {
            // The event carries the buttons still held after it, so a release has none.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, local, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(items->viewport(), &event);
        }
    };
    // The rename dialog runs inside this call and takes the steps queued above; when it returns,
    // the dialog is closed.
    doubleClick();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(cluster->m_name, CString("lips"));
    EXPECT_EQ(MessagePane(), CString("Cluster lips: 1 face"));

    // A prompt shown over it ends with the idle text, as every prompt does.
    QAction* item2 = m_pFrame->FindMenuAction(ID_VIEW_TOOLBAR);
    ASSERT_NE(item2, nullptr);
    // Sends the action's status tip to the main window, as pointing at the menu item does.
    item2->showStatusText(m_pFrame->GetMainWindow());
    EXPECT_EQ(MessagePane(), CString("Show or hide the toolbar"));
    // An empty tip is how Qt says that no item is pointed at any more; the frame answers it with
    // its idle text.
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(m_pFrame->GetMainWindow(), &none);
    EXPECT_EQ(MessagePane(), CString("Ready"));

    // Renaming again while the pane shows something else leaves the pane alone.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            run.SetText(IDC_CLUSTER_NAME, "brow");
            run.Click(IDOK);
        });
    // The pane now holds "Ready" and not the cluster's feedback, so this rename has nothing there
    // to correct.
    doubleClick();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(MessagePane(), CString("Ready"));
}
