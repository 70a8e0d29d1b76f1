// The OpenGL window: pixel formats and contexts over Qt, each set-up failure and its
// message, the projection after a resize, and what reaches the screen (the frame and
// the overlay box drawn over it).
#include "GLTestSupport.h"

#include "Dc.h"
#include "GLContext.h"
#include "GLContext_p.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "OpenGLWnd.h"
#include "WinApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Clears to a colour of its own and counts what the window asks of it.
class CTestGLWnd : public COpenGLWnd
{
public:
    // Makes no GL calls of its own, because the set-up failure test expects this to be called once
    // even when no context could be made.
    void InitGL(int cx, int cy) override
    {
        ++m_nInitCalls;
        m_initSize = CSize(cx, cy);
        m_bCurrentAtInit = QOpenGLContext::currentContext() != nullptr;
    }
    // The counter goes up before any drawing, so m_nRenders counts calls, not frames seen on the
    // screen. Tests save its value and wait for it to grow.
    void Render() override
    {
        ++m_nRenders;
        // Tests also call Render directly, outside a paint, so it makes the window's context
        // current itself instead of relying on the caller.
        wglMakeCurrent(m_hDC, m_hRC);
        glClearColor(m_clear[0], m_clear[1], m_clear[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        SwapBuffers(m_hDC);
    }

    int m_nInitCalls = 0;
    CSize m_initSize;
    // Starts false, so a test that finds it true knows InitGL ran while a context was current.
    bool m_bCurrentAtInit = false;
    int m_nRenders = 0;
    // Red, green and blue as glClearColor takes them; alpha is fixed at 1 in Render. Tests change
    // one element at a time, so blue {0, 0, 1} becomes cyan {0, 1, 1} when the green is set to 1.
    float m_clear[3] = {0.0f, 0.0f, 1.0f};
};

// Paints as the head view does: the frame, then the overlay.
class COverlayGLWnd : public CTestGLWnd
{
public:
    // The paint DC lives until the method returns, so both calls fall inside one paint bracket.
    // The overlay has to come second, or the frame's clear would be what ends up on top.
    void OnPaint() override
    {
        CPaintDC dc(this);
        Render();
        DrawOverlay();
    }
};

// A surface window with no pixel format yet, for the stand-ins on their own.
class CSurfaceWnd : public CWnd
{
public:
    // This answer is what sets the class apart from a plain CWnd, for which the tests expect
    // ChoosePixelFormat to return 0.
    EWndSurface GetSurfaceKind() const override { return EWndSurface::OpenGL; }
};

// The baseline request that the tests edit one field at a time. The fields not set here stay zero,
// which means no alpha bits and the main plane as the layer type; the format test compares the
// chosen alpha bits with that zero.
PIXELFORMATDESCRIPTOR WindowDescriptor()
{
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 16;
    pfd.cDepthBits = 16;
    return pfd;
}

// The size matters to the tests: InitGL must be given 320 by 240, and the first projection must
// have the aspect 320 / 240.
const RECT kChildRect{0, 0, 320, 240};

class OpenGLWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Failures queued with GLFailNext and the quit request outlive a single test, so they are
        // cleared before and after each one. A leftover failure would otherwise hit the next
        // window that is created.
        GLClearFailures();
        AfxResetQuitRequest();
        // The context failure box carries this name as its caption, so the expected captions in
        // the failure table must match it.
        AfxSetAppName("Velmora test");
        CMessageBoxSeam::BeginRecording();
        // Throws away whatever was recorded earlier, so that a later check for an empty list
        // speaks of this test alone.
        CMessageBoxSeam::Take();
    }
    void TearDown() override
    {
        GLClearFailures();
        AfxResetQuitRequest();
        CMessageBoxSeam::EndRecording();
    }

    // Creates the view as a visible child of a shown frame and waits for its first frame.
    template <typename TWnd> void ShowInFrame(TWnd& wnd, int width = 320, int height = 240)
    {
        // A failed ASSERT in this helper leaves only the helper, not the calling test, which then
        // goes on with a window that may not be ready.
        ASSERT_TRUE(m_frame.CreateFrame(width, height));
        ASSERT_TRUE(wnd.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE,
                               RECT{0, 0, width, height}, &m_frame, 157));
        ASSERT_TRUE(PumpUntil([&] { return wnd.GetNativeWindow()->isExposed(); }));
        // Exposure alone does not prove a paint took place, so the wait goes on until the render
        // counter moves. This is why TWnd must have an m_nRenders member.
        ASSERT_TRUE(PumpUntil([&] { return wnd.m_nRenders > 0; }));
        // Gives late repaints time to arrive, so that they are less likely to be counted against a
        // value of m_nRenders the test saves afterwards.
        PumpFor(50);
    }

    // As a fixture member the frame outlives the windows declared inside a test body, so the child
    // views go before their parent does.
    CHostFrame m_frame;
};

// Builds the matrix gluPerspective defines, in OpenGL's column-major order, so that it can be
// compared element by element with what glGetDoublev returns. For a 10 degree field, aspect 2,
// near 1 and far 2000, f is about 11.43, m[0] about 5.715, m[10] is 2001 / -1999 and m[14] is 4000
// / -1999.
std::vector<double> PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar)
{
    // The field of view comes in degrees and the formula needs half of it in radians, hence 360
    // and not 180.
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    std::vector<double> m(16, 0.0);
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0;
    m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return m;
}

// Reads the state of whichever context is current, so the caller must have made the window's
// context current first. The 10 degree field and the near plane at 1 are fixed here; only the
// aspect and the far plane vary.
void ExpectProjection(int cx, int cy, double aspect, double zFar)
{
    // Starts from values no viewport can have, so a query that writes nothing fails the checks
    // instead of passing by chance.
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], cx);
    EXPECT_EQ(viewport[3], cy);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    std::vector<double> expected = PerspectiveMatrix(10.0, aspect, 1.0, zFar);
    for (int i = 0; i < 16; ++i)
    {
        // The tolerance is relative for elements above 1 and absolute below. An element of 11.43
        // may be off by about 0.000114, one that should be zero by 0.00001.
        EXPECT_NEAR(m[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i])))
            << "element " << i;
    }
    // A resize must switch back to the modelview matrix when it is done, or later matrix calls in
    // drawing code would alter the projection instead.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}
// Runs an application's message loop; a loop still running after ms is ended from outside.
struct CLoopRun
{
    int m_nCode;
    bool m_bStillRunning;
};

// Run blocks, so the guard timer has to be started before it. If the loop ends by itself the guard
// is stopped and the flag stays false; otherwise the timer sets the flag and asks Qt to exit.
CLoopRun RunMessageLoop(int ms)
{
    bool stillRunning = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout,
                     [&]()
                     {
                         stillRunning = true;
                         // The code 7 differs from the 0 and 3 the tests expect from a real quit,
                         // so an ending forced by the guard is not mistaken for one.
                         QCoreApplication::exit(7);
                     });
    guard.start(ms);
    CWinApp app;
    const int code = app.Run();
    guard.stop();
    return {code, stillRunning};
}
} // namespace

TEST_F(OpenGLWndTest, PixelFormatStandInsAnswerAsTheDescriptorAsks)
{
    CSurfaceWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "surface", WS_CHILD, RECT{0, 0, 64, 64}, nullptr, 1));
    HDC hdc = wnd.GetSafeHdc();

    struct Row
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*edit)(PIXELFORMATDESCRIPTOR&);
        bool chosen;
        bool needsPalette;
    };
    const Row rows[] = {
        {"the window's own descriptor", [](PIXELFORMATDESCRIPTOR&) {}, true, false},
        {"no OpenGL support", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags = PFD_DOUBLEBUFFER; }, false,
         false},
        {"wrong size", [](PIXELFORMATDESCRIPTOR& p) { p.nSize = 20; }, false, false},
        {"wrong version", [](PIXELFORMATDESCRIPTOR& p) { p.nVersion = 2; }, false, false},
        {"bitmap target", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags |= PFD_DRAW_TO_BITMAP; }, false,
         false},
        {"overlay plane", [](PIXELFORMATDESCRIPTOR& p) { p.iLayerType = PFD_OVERLAY_PLANE; }, false,
         false},
        {"unknown pixel type", [](PIXELFORMATDESCRIPTOR& p) { p.iPixelType = 7; }, false, false},
        {"colour index", [](PIXELFORMATDESCRIPTOR& p) { p.iPixelType = PFD_TYPE_COLORINDEX; }, true,
         true},
        {"256 colours", [](PIXELFORMATDESCRIPTOR& p) { p.cColorBits = 8; }, true, true},
        {"with alpha", [](PIXELFORMATDESCRIPTOR& p) { p.cAlphaBits = 8; }, true, false},
    };
    for (const Row& row : rows)
    {
        // A fresh descriptor for each row keeps one row's edit from leaking into the next.
        PIXELFORMATDESCRIPTOR pfd = WindowDescriptor();
        row.edit(pfd);
        int format = ChoosePixelFormat(hdc, &pfd);
        EXPECT_EQ(format != 0, row.chosen) << row.name;
        // Zero means no format was found, so there is nothing to describe. For rows that expect a
        // format, the check above has already reported it.
        if (format == 0)
        {
            continue;
        }
        PIXELFORMATDESCRIPTOR chosen = {};
        ASSERT_GT(DescribePixelFormat(hdc, format, sizeof chosen, &chosen), 0) << row.name;
        // Two different requests lead to a palette: colour index pixels, and RGBA pixels with only
        // 8 colour bits.
        EXPECT_EQ((chosen.dwFlags & PFD_NEED_PALETTE) != 0, row.needsPalette) << row.name;
        EXPECT_TRUE(chosen.dwFlags & PFD_SUPPORT_OPENGL) << row.name;
        if (!row.needsPalette)
        {
            EXPECT_TRUE(chosen.dwFlags & PFD_DOUBLEBUFFER) << row.name;
            // More colour bits than the 16 asked for are fine, but alpha must match exactly: 0 for
            // the window's own descriptor, 8 for the row that asks for it.
            EXPECT_GE(chosen.cColorBits, pfd.cColorBits) << row.name;
            EXPECT_GE(chosen.cDepthBits, 16) << row.name;
            EXPECT_EQ(chosen.cAlphaBits, pfd.cAlphaBits) << row.name;
            EXPECT_EQ(chosen.iPixelType, PFD_TYPE_RGBA) << row.name;
        }
    }

    // A window that is no OpenGL surface has no formats at all.
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_CHILD, RECT{0, 0, 10, 10}, nullptr, 2));
    PIXELFORMATDESCRIPTOR pfd = WindowDescriptor();
    EXPECT_EQ(ChoosePixelFormat(plain.GetSafeHdc(), &pfd), 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
    // Format numbers start at 1, so 0 is not a format that can be described.
    EXPECT_EQ(DescribePixelFormat(hdc, 0, sizeof pfd, &pfd), 0);
}

TEST_F(OpenGLWndTest, SetPixelFormatOnceThenAContextWithTheFixedFunctionPipeline)
{
    CSurfaceWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "surface", WS_CHILD, RECT{0, 0, 64, 64}, nullptr, 1));
    HDC hdc = wnd.GetSafeHdc();
    PIXELFORMATDESCRIPTOR pfd = WindowDescriptor();

    EXPECT_EQ(wglCreateContext(hdc), nullptr) << "no context before a pixel format";

    PIXELFORMATDESCRIPTOR palette = WindowDescriptor();
    palette.iPixelType = PFD_TYPE_COLORINDEX;
    // Choosing succeeds here, as the previous test shows; it is setting the palette format that
    // must be refused.
    EXPECT_FALSE(SetPixelFormat(hdc, ChoosePixelFormat(hdc, &palette), &palette))
        << "a palette format cannot be had";
    EXPECT_FALSE(SetPixelFormat(hdc, 0, &pfd));
    // DescribePixelFormat returns the highest format number, even without a buffer to fill, so
    // adding 1 gives the first number out of range.
    EXPECT_FALSE(SetPixelFormat(hdc, DescribePixelFormat(hdc, 1, 0, nullptr) + 1, &pfd));
    // The refused attempts must leave the window without a format. One that stuck would make the
    // proper call below fail, since a format can be set only once.
    EXPECT_EQ(GetPixelFormat(hdc), 0);

    int format = ChoosePixelFormat(hdc, &pfd);
    ASSERT_TRUE(SetPixelFormat(hdc, format, &pfd));
    EXPECT_EQ(GetPixelFormat(hdc), format);
    EXPECT_TRUE(SetPixelFormat(hdc, format, &pfd)) << "the same format again";
    // Asking for alpha leads to a different format number from the one already set, which is what
    // makes this call a change and not a repeat.
    PIXELFORMATDESCRIPTOR alpha = WindowDescriptor();
    alpha.cAlphaBits = 8;
    EXPECT_FALSE(SetPixelFormat(hdc, ChoosePixelFormat(hdc, &alpha), &alpha))
        << "another format once one is set";

    HGLRC rc = wglCreateContext(hdc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(hdc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    QSurfaceFormat got = GLGetQtContext(rc)->format();
    EXPECT_GE(got.depthBufferSize(), 16);
    EXPECT_EQ(got.swapBehavior(), QSurfaceFormat::DoubleBuffer);

    // Fixed-function calls are accepted.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // The loop above emptied the error flags, since glGetError hands them out one at a time.
    // Whatever is reported at the end therefore comes from the calls below, which a core profile
    // context would reject.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(10.0f, 0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glPopMatrix();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Releasing must show in both layers: Qt has no current context any more, and the wgl
    // functions report none either.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_FALSE(wglDeleteContext(nullptr));
}

TEST_F(OpenGLWndTest, AWarmUpLeavesNothingBehindAndTheViewsContextAsItIs)
{
    // The warm-up's own silence must end with it: a warning afterwards reaches the
    // handler that was there before.
    static int warnings = 0;
    // The handler is a plain function pointer and cannot capture, so the count is static. It is
    // set back here because a static keeps its value if the test is run again in the same process.
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&)
                               { warnings += type == QtWarningMsg ? 1 : 0; });
    const qsizetype windows = QGuiApplication::allWindows().size();
    GLWarmUp();
    qWarning("after the warm-up");
    // The handler is process-wide, so the earlier one goes back before any check is made. A count
    // of exactly 1 means that the warm-up's own warnings stayed silent and that this handler was
    // in place again afterwards.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(QGuiApplication::allWindows().size(), windows) << "no surface left";
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());

    // A view made afterwards draws, and a warm-up while its context is current leaves it.
    CTestGLWnd wnd;
    ShowInFrame(wnd);
    ASSERT_TRUE(wglMakeCurrent(wnd.m_hDC, wnd.m_hRC));
    // Kept for comparison: the warm-up may need a context of its own, but it has to leave this one
    // current for Qt and for wgl alike.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    GLWarmUp();
    EXPECT_EQ(QOpenGLContext::currentContext(), current);
    EXPECT_EQ(wglGetCurrentContext(), wnd.m_hRC);
    const int renders = wnd.m_nRenders;
    wnd.m_clear[0] = 1.0f;
    wnd.Invalidate(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return wnd.m_nRenders > renders; }));
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

TEST_F(OpenGLWndTest, CreationSetsUpTheContextAndCallsInitGLOnce)
{
    CTestGLWnd wnd;
    // The window is neither shown nor pumped, so everything checked below must have happened
    // inside Create.
    ASSERT_TRUE(wnd.Create(nullptr, "Sel window", WS_CHILD, kChildRect, nullptr, 157));
    EXPECT_NE(wnd.m_hDC, nullptr);
    EXPECT_NE(wnd.m_hRC, nullptr);
    EXPECT_EQ(wnd.m_nInitCalls, 1);
    EXPECT_TRUE(wnd.m_bCurrentAtInit);
    EXPECT_EQ(wnd.m_initSize.cx, 320);
    EXPECT_EQ(wnd.m_initSize.cy, 240);
    // The context stays current after Create, and the projection check below depends on it.
    EXPECT_EQ(wglGetCurrentContext(), wnd.m_hRC);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
    EXPECT_FALSE(AfxQuitRequested());
    // Creation ends with the size of the client area.
    ExpectProjection(320, 240, 320.0 / 240.0, 2000.0);

    CString vendor, renderer, version, extensions;
    wnd.GetGLInfo(vendor, renderer, version, extensions);
    EXPECT_FALSE(vendor.IsEmpty());
    EXPECT_FALSE(renderer.IsEmpty());
    EXPECT_FALSE(version.IsEmpty());
    EXPECT_FALSE(extensions.IsEmpty());

    wnd.DestroyWindow();
    EXPECT_EQ(wnd.m_hDC, nullptr);
    EXPECT_EQ(wnd.m_hRC, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST_F(OpenGLWndTest, EachSetUpFailureShowsItsOwnMessage)
{
    // One row per failure, with its boxes in the order they open, each as text and caption. The
    // three pixel-format failures show a box of their own, then the context box, and request a
    // quit; a context failure alone shows one box and requests none.
    struct Row
    {
        const char* name;
        EGLFailure failure;
        std::vector<std::pair<std::string, std::string>> boxes;
        bool quit;
    };
    const std::string kNoContext = "Can't create OpenGL drawing context";
    const Row rows[] = {
        {"no pixel format chosen",
         EGLFailure::ChoosePixelFormat,
         {{"ChoosePixelFormat failed", "Error"}, {kNoContext, "Velmora test"}},
         true},
        {"chosen format needs a palette",
         EGLFailure::NeedsPalette,
         {{"Needs palette", "Error"}, {kNoContext, "Velmora test"}},
         true},
        {"pixel format not set",
         EGLFailure::SetPixelFormat,
         {{"SetPixelFormat failed", "Error"}, {kNoContext, "Velmora test"}},
         true},
        {"no context", EGLFailure::CreateContext, {{kNoContext, "Velmora test"}}, false},
    };
    // Each box runs its real modal loop and waits there until the user presses OK, a
    // while after it opened: the quit that a pixel-format failure posts must not close
    // the next box by itself.
    CMessageBoxSeam::EndRecording();
    // Recording is switched off first so that the boxes really open; from here on the modal seam
    // plays the user.
    CModalSeam::Begin();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Without this, the quit left by an earlier row would still be set in the last row, which
        // expects none.
        AfxResetQuitRequest();
        for (size_t i = 0; i < row.boxes.size(); ++i)
        {
            // Create does not return until its boxes are closed, so the clicks have to be queued
            // beforehand, one for each box the row expects.
            CModalSeam::QueueInLoop(
                [](CModalRun& run)
                {
                    EXPECT_TRUE(run.IsMessageBox());
                    run.Click(IDOK);
                },
                60);
        }
        GLFailNext(row.failure);
        CTestGLWnd wnd;
        EXPECT_TRUE(wnd.Create(nullptr, "Sel window", WS_CHILD, kChildRect, nullptr, 157))
            << "the window exists all the same";
        EXPECT_TRUE(wnd.IsWindow());
        EXPECT_EQ(wnd.m_hRC, nullptr);
        EXPECT_NE(wnd.m_hDC, nullptr);
        // InitGL is still called without a context, so overrides cannot take one for granted.
        EXPECT_EQ(wnd.m_nInitCalls, 1);

        for (const CString& error : CModalSeam::TakeErrors())
        {
            ADD_FAILURE() << error.GetString();
        }
        // A click left over would mean that fewer boxes opened than the row lists.
        EXPECT_EQ(CModalSeam::Pending(), 0);
        std::vector<CModalRecord> boxes = CModalSeam::Take();
        // Fatal on purpose: the loop below indexes both lists with the same counter.
        ASSERT_EQ(boxes.size(), row.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            EXPECT_EQ(boxes[i].m_kind, CModalRecord::Kind::MessageBox);
            EXPECT_EQ(std::string(boxes[i].m_text), row.boxes[i].first);
            EXPECT_EQ(std::string(boxes[i].m_caption), row.boxes[i].second);
            EXPECT_EQ(boxes[i].m_result, IDOK) << "the user closed it";
        }
        // Starts at -1 so that the expected exit code of 0 must have been written by the call.
        int code = -1;
        EXPECT_EQ(AfxQuitRequested(&code) != FALSE, row.quit);
        if (row.quit)
        {
            EXPECT_EQ(code, 0);
        }

        // Painting and resizing without a context do nothing harmful.
        wnd.OnSize(SIZE_RESTORED, 100, 0);
        wnd.Render();
        wnd.DestroyWindow();
        EXPECT_EQ(wnd.m_hDC, nullptr);
        EXPECT_EQ(wnd.m_hRC, nullptr);
    }
    CModalSeam::End();
}

TEST_F(OpenGLWndTest, APixelFormatFailureEndsTheApplication)
{
    // The failure comes during start-up, before the message loop turns: the loop then
    // returns at once with the quit's code instead of running on.
    CMessageBoxSeam::EndRecording();
    CModalSeam::Begin();
    for (int i = 0; i < 2; ++i)
    {
        // Two clicks are needed: one for the pixel-format box and one for the context box that
        // follows it.
        CModalSeam::QueueInLoop([](CModalRun& run) { run.Click(IDOK); }, 30);
    }
    GLFailNext(EGLFailure::ChoosePixelFormat);
    CTestGLWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "Sel window", WS_CHILD, kChildRect, nullptr, 157));
    EXPECT_EQ(CModalSeam::Take().size(), 2u);

    // The quit was requested during Create, before this loop exists, so it has to survive until
    // the loop starts. The 2000 ms guard keeps a lost quit from hanging the test.
    const CLoopRun run = RunMessageLoop(2000);
    EXPECT_EQ(run.m_nCode, 0);
    EXPECT_FALSE(run.m_bStillRunning) << "the message loop ran on after the quit";
    wnd.DestroyWindow();
    for (const CString& error : CModalSeam::TakeErrors())
    {
        ADD_FAILURE() << error.GetString();
    }
    CModalSeam::End();
}

TEST_F(OpenGLWndTest, AQuitPostedDuringAModalLoopEndsTheMessageLoopAfterIt)
{
    // Inside the running message loop: the quit comes while a box is open. That box
    // and one opened after it wait for their user; the message loop ends once they
    // are closed, with the quit's code.
    CMessageBoxSeam::EndRecording();
    CModalSeam::Begin();
    // The quit is posted while the first box is open, and events are pumped before the click so
    // that the quit has a chance to close the box wrongly. An IDOK result then shows that the
    // click closed it.
    CModalSeam::QueueInLoop(
        [](CModalRun& run)
        {
            PostQuitMessage(3);
            PumpFor(40);
            run.Click(IDOK);
        },
        10);
    CModalSeam::QueueInLoop([](CModalRun& run) { run.Click(IDOK); }, 60);
    bool boxesClosed = false;
    // The zero timer fires only once the message loop turns, so both boxes open nested inside Run.
    // Each AfxMessageBox call blocks until its box closes, which is why boxesClosed turns true
    // only after the second one.
    QTimer::singleShot(0,
                       [&]()
                       {
                           AfxMessageBox("first");
                           AfxMessageBox("opened after the quit");
                           boxesClosed = true;
                       });
    const CLoopRun run = RunMessageLoop(3000);
    EXPECT_EQ(run.m_nCode, 3);
    EXPECT_TRUE(boxesClosed);
    EXPECT_FALSE(run.m_bStillRunning);
    for (const CString& error : CModalSeam::TakeErrors())
    {
        ADD_FAILURE() << error.GetString();
    }
    std::vector<CModalRecord> boxes = CModalSeam::Take();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].m_result, IDOK);
    EXPECT_EQ(boxes[1].m_result, IDOK);
    CModalSeam::End();
}

TEST_F(OpenGLWndTest, ResizeSetsViewportAndPerspective)
{
    CTestGLWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "Sel window", WS_CHILD, kChildRect, nullptr, 157));

    // OnSize is called directly, with no real resize behind it. The context is still current from
    // Create, so the projection can be read straight away.
    wnd.OnSize(SIZE_RESTORED, 400, 200);
    ExpectProjection(400, 200, 2.0, 2000.0);

    // A height of zero must count as 1, which gives an aspect of 300 / 1 = 300 instead of a
    // division by zero.
    wnd.OnSize(SIZE_RESTORED, 300, 0);
    ExpectProjection(300, 1, 300.0, 2000.0);

    // A real resize of the embedded surface reaches OnSize too.
    wnd.GetWidget()->resize(250, 125);
    wnd.GetWidget()->show();
    ASSERT_TRUE(PumpUntil([&] { return wnd.GetNativeWindow()->width() == 250; }));
    PumpFor(30);
    // Events were pumped in between, and they may have changed which context is current, so it is
    // set again before the state is read.
    wglMakeCurrent(wnd.m_hDC, wnd.m_hRC);
    ExpectProjection(250, 125, 2.0, 2000.0);
}

TEST_F(OpenGLWndTest, FramesReachTheScreenAndTheBasePaintDrawsNoOverlay)
{
    CTestGLWnd wnd;
    ShowInFrame(wnd);
    // The point (60, 17) lies where the overlay box would be and (300, 200) lies well outside it,
    // so blue at both means that no box was drawn.
    EXPECT_TRUE(ScreenShows(m_frame, wnd,
                            [](const QImage& shot)
                            {
                                return NearColor(shot.pixelColor(60, 17), 0, 0, 255) &&
                                       NearColor(shot.pixelColor(300, 200), 0, 0, 255);
                            }))
        << "the frame, and no box over it";

    // An invalidation repaints; a frame rendered outside a paint is shown at once.
    wnd.m_clear[0] = 1.0f;
    wnd.m_clear[2] = 0.0f;
    EXPECT_TRUE(ScreenShows(m_frame, wnd, PixelIs(100, 100, 255, 0, 0)));
    // Red plus green makes yellow, a colour no earlier frame had, so a stale frame cannot satisfy
    // the check.
    wnd.m_clear[1] = 1.0f;
    EXPECT_TRUE(ScreenShowsAfter(
        m_frame, wnd.GetNativeWindow(), [&] { wnd.Render(); }, PixelIs(100, 100, 255, 255, 0)));
}

TEST_F(OpenGLWndTest, OverlayBoxIsVisibleOverTheFrame)
{
    COverlayGLWnd wnd;
    ShowInFrame(wnd);
    // The box covers x 1..130 and y 5..29.
    struct Probe
    {
        int x, y;
        bool inBox;
    };
    // Opposite corners of the box are paired with neighbours one pixel outside, so a box shifted
    // or resized by a single pixel fails. With its origin at (1, 5) and a size of 130 by 25, the
    // last pixel inside is (130, 29).
    const Probe probes[] = {{60, 17, true}, {1, 5, true},     {130, 29, true},  {0, 5, false},
                            {1, 4, false},  {131, 29, false}, {130, 30, false}, {200, 100, false}};
    auto boxOver = [&](int r, int g, int b)
    {
        // The returned check outlives this call, so it copies the colour. The probes can be held
        // by reference because they live as long as the test.
        return [=, &probes](const QImage& shot)
        {
            for (const Probe& p : probes)
            {
                QColor c = shot.pixelColor(p.x, p.y);
                // Box pixels must match the grey exactly, while the frame around them gets
                // NearColor's default tolerance.
                if (p.inBox ? !NearColor(c, 51, 51, 51, 0) : !NearColor(c, r, g, b))
                {
                    return false;
                }
            }
            return true;
        };
    };
    QImage shot;
    EXPECT_TRUE(ScreenShows(m_frame, wnd, boxOver(0, 0, 255), &shot));
    // ScreenShows only says whether some shot matched as a whole; going through the saved shot
    // again names the probe that is wrong.
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        QColor c = shot.pixelColor(p.x, p.y);
        EXPECT_TRUE(p.inBox ? NearColor(c, 51, 51, 51, 0) : NearColor(c, 0, 0, 255))
            << c.name().toStdString();
    }

    // The frame under the box changes with every paint; the box stays on top.
    wnd.m_clear[1] = 1.0f;
    EXPECT_TRUE(ScreenShows(m_frame, wnd, boxOver(0, 255, 255)));
}

TEST_F(OpenGLWndTest, OverlayTextIsDrawnInYellowInsideTheBox)
{
    COverlayGLWnd wnd;
    // Set before the window is shown, so that the first paint already has the text to draw.
    wnd.m_overlayText = "OVERLAY";
    ShowInFrame(wnd);
    EXPECT_TRUE(ScreenShows(
        m_frame, wnd,
        [](const QImage& shot)
        {
            int yellow = 0;
            for (int y = 5; y < 30; ++y)
            {
                for (int x = 1; x < 131; ++x)
                {
                    QColor c = shot.pixelColor(x, y);
                    // Smoothed glyph edges blend with the grey, so yellowish pixels are counted
                    // instead of testing fixed points. Neither the box grey of 51 nor the blue
                    // frame passes the test for red and green above 150.
                    yellow += (c.red() > 150 && c.green() > 150 && c.blue() < 100) ? 1 : 0;
                }
            }
            return yellow > 10;
        }));
}

TEST_F(OpenGLWndTest, DrawingOutsideAPaintSchedulesAFrameThatShowsIt)
{
    // This class does not override OnPaint, and the base paint draws no overlay, so the grey found
    // at the end can come only from the direct call below.
    CTestGLWnd wnd;
    ShowInFrame(wnd);
    int before = wnd.m_nRenders;
    wnd.DrawOverlay(); // outside any paint bracket
    EXPECT_TRUE(PumpUntil([&] { return wnd.m_nRenders > before; }));
    EXPECT_TRUE(ScreenShowsAfter(
        m_frame, wnd.GetNativeWindow(), [] {}, PixelIs(60, 17, 51, 51, 51, 0)));
}

TEST_F(OpenGLWndTest, EachChangeOfTheDeviceLayerReachesTheNextFrame)
{
    CTestGLWnd wnd;
    ShowInFrame(wnd);
    struct Step
    {
        int x, y, cx, cy;
        COLORREF color;
        int probeX, probeY;
    };
    // The second step repaints the same rectangle in another colour, so an update that is noticed
    // only for new areas would fail. The third draws elsewhere and leaves the green one alone for
    // the final check.
    const Step steps[] = {{1, 5, 130, 25, RGB(200, 0, 0), 60, 17},
                          {1, 5, 130, 25, RGB(0, 200, 0), 60, 17},
                          {200, 150, 20, 20, RGB(255, 255, 255), 210, 160}};
    for (const Step& step : steps)
    {
        // Taken before drawing, so the wait below ends only with a frame rendered after the count
        // was read.
        int before = wnd.m_nRenders;
        CDC* dc = wnd.GetDC();
        dc->FillSolidRect(step.x, step.y, step.cx, step.cy, step.color);
        wnd.ReleaseDC(dc);
        EXPECT_TRUE(PumpUntil([&] { return wnd.m_nRenders > before; }));
        EXPECT_TRUE(ScreenShowsAfter(
            m_frame, wnd.GetNativeWindow(), [] {},
            PixelIs(step.probeX, step.probeY, GetRValue(step.color), GetGValue(step.color),
                    GetBValue(step.color), 0)));
    }
    // The earlier drawing stays: the layer keeps what was drawn on it.
    EXPECT_TRUE(ScreenShows(m_frame, wnd, PixelIs(60, 17, 0, 200, 0, 0)));
}
