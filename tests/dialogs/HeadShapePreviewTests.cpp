// The Head shape dialog's picture: the mesh drawn as the head view frames and lights it,
// read off the dialog's thread, cancelled when the field changes on, and let go when the
// dialog closes.
#include "CMesh.h"
#include "CObjReader.h"
#include "Controls.h"
#include "EventPump.h"
#include "HeadShapeDlg.h"
#include "MemoryLimit.h"
#include "MeshPicture.h"
#include "ModalSeam.h"
#include "ShapePreview.h"
#include "TestFiles.h"
#include "VelmoraResources.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// 0.3 * 255 is 76.5, rounded to 77 or 0x4D. All three channels are equal, which lets skin be told
// from background by comparing channels.
constexpr DWORD kBackground = 0x004D4D4D; // the head view's clear colour, 0.3 grey

// Built from the source folder, so the sample is found whatever the working directory is.
const std::string kHead = std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj";

// Detach hands the mesh over to the caller, and the unique_ptr frees it. The reader may go at the
// end of this function.
std::unique_ptr<CMesh> ReadMesh(const std::string& text)
{
    CObjReader reader;
    reader.LoadFromMemory(text.data(), text.size());
    return std::unique_ptr<CMesh>(reader.Detach());
}

// Where the picture is not background: its bounding box and centre of mass.
struct Coverage
{
    // The starting values lie outside any picture, so the first pixel found sets all four edges.
    // If none is found, right stays below left.
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    double cx = 0, cy = 0;
};

// Expects width * height pixels, row by row from the top. A pixel that differs from the background
// in any way counts as covered.
Coverage Cover(int width, int height, const std::vector<DWORD>& pixels)
{
    Coverage c;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (pixels[static_cast<size_t>(y) * width + x] != kBackground)
            {
                ++c.count;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
                // Adds the middle of the pixel rather than its corner, so a picture 100 wide and
                // fully covered has its centre at 50 and not at 49.5.
                c.cx += x + 0.5;
                c.cy += y + 0.5;
            }
        }
    }
    // An empty picture keeps its centre at 0, 0 instead of dividing by zero.
    if (c.count > 0)
    {
        c.cx /= c.count;
        c.cy /= c.count;
    }
    return c;
}

// A file of many vertices and no faces: long to read, nothing to draw.
std::string LargeFile(const TempDir& dir)
{
    std::string text;
    text.reserve(32u << 20);
    char line[64];
    // The size of the text ends the loop, not the counter. The last line may pass 30 MB, which the
    // 32 MB reserved above leaves room for.
    for (int i = 0; text.size() < (30u << 20); ++i)
    {
        std::snprintf(line, sizeof line, "v %d.125 %d.5 -%d.25\n", i % 1000, i % 777, i % 333);
        text += line;
    }
    return dir.Write("large.obj", text);
}
} // namespace

TEST(MeshPictureTest, TheHeadViewsFramingAndLighting)
{
    // A square 2 units tall facing the viewer: the head view's distance (7.5 times the
    // height) puts it at 1 / (7.5 tan 5 deg) = 76 % of the picture's height, centred on
    // its box wherever the box lies.
    struct Case
    {
        const char* name;
        // Null writes the file without any normal, which leaves the renderer to work one out from
        // the face.
        const char* normal;
        DWORD colour; // the skin lit as OpenGL lights it
    };
    // The two colours agree with their light levels: 0.8 + 0.7 is 1.5, or 1.875 times the ambient
    // 0.8. Green 0x5D is 93, and 93 * 1.875 is about 174, next to 0xAF, which is 175.
    const Case cases[] = {
        // Both lights shine from behind a face turned to the viewer: ambient alone, 0.8.
        {"facing the viewer", "vn 0 0 1", 0x00805D4D},
        // Turned to light 0: ambient plus its diffuse 0.7.
        {"turned to the left light", "vn -500 150 -150", 0x00EFAF90},
        // Without normals: the plane's own normal, turned to the viewer.
        {"without normals", nullptr, 0x00805D4D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The square's centre is at (4, 0, 7), away from the origin, so a picture that is not
        // centred on the mesh's box fails.
        std::string text = "v 3 -1 7\nv 5 -1 7\nv 5 1 7\nv 3 1 7\n";
        // Without normals the corners are listed in reverse, so the plane's own normal points away
        // from the viewer and the colour comes out right only once it is turned round.
        text += c.normal ? std::string(c.normal) + "\nf 1//1 2//1 3//1 4//1\n" : "f 4 3 2 1\n";
        auto mesh = ReadMesh(text);
        std::vector<DWORD> pixels;
        ASSERT_TRUE(RenderMeshPicture(*mesh, 100, 100, pixels));
        ASSERT_EQ(pixels.size(), 100u * 100u);
        Coverage cover = Cover(100, 100, pixels);
        // Both edges belong to the box, hence the + 1: rows 12 to 87 make 76.
        EXPECT_NEAR(cover.bottom - cover.top + 1, 76, 2);
        EXPECT_NEAR(cover.right - cover.left + 1, 76, 2);
        EXPECT_NEAR(cover.cx, 50, 0.5);
        EXPECT_NEAR(cover.cy, 50, 0.5);
        // Row 50, column 50: the middle of the square, away from its edges.
        EXPECT_EQ(pixels[50 * 100 + 50], c.colour) << std::hex << pixels[50 * 100 + 50];
        EXPECT_EQ(pixels[0], kBackground);
    }
}

TEST(MeshPictureTest, AWideMeshFitsAndTheSampleHeadFillsTheMiddle)
{
    // Four times as wide as tall: moved back until its width fits the square picture.
    auto wide = ReadMesh("v -4 -1 0\nv 4 -1 0\nv 4 1 0\nv -4 1 0\nf 1 2 3 4\n");
    std::vector<DWORD> pixels;
    ASSERT_TRUE(RenderMeshPicture(*wide, 80, 80, pixels));
    Coverage cover = Cover(80, 80, pixels);
    EXPECT_GT(cover.left, 0);
    EXPECT_LT(cover.right, 79);
    // The width now fills the share that the height had: 76 % of 80 is about 61 columns.
    EXPECT_NEAR(cover.right - cover.left + 1, 61, 2);

    CObjReader reader;
    reader.Load(kHead.c_str());
    std::unique_ptr<CMesh> head(reader.Detach());
    ASSERT_NE(head, nullptr);
    // A picture that is not square, so swapping width and height would move the expected centre
    // from (45, 40).
    ASSERT_TRUE(RenderMeshPicture(*head, 90, 80, pixels));
    cover = Cover(90, 80, pixels);
    // At least a fifth of the picture, 1440 of 7200 pixels, so a few stray dots do not pass for a
    // head.
    EXPECT_GT(cover.count, 90 * 80 / 5);
    EXPECT_NEAR(cover.cx, 45, 6) << "roughly centred";
    EXPECT_NEAR(cover.cy, 40, 6);
    EXPECT_NEAR(cover.bottom - cover.top + 1, 61, 3) << "as tall as the head view shows it";
}

TEST(MeshPictureTest, NothingToDrawGivesNoPicture)
{
    // Each text still yields a mesh, as the assertion in the loop demands, so it is the renderer
    // that has to find nothing to draw.
    const char* const cases[] = {
        "",                                           // nothing at all
        "v 0 0 0\nv 1 1 1\n",                         // points only
        "v 0 0 0\nv 1 1 1\nf 1 2\n",                  // a line
        "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n",       // a triangle of no area
        "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n",       // edge on: no height, no area seen
        "v nan 0 0\nv nan 1 0\nv nan 0 1\nf 1 2 3\n", // no vertex has a place
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        auto mesh = ReadMesh(text);
        ASSERT_NE(mesh, nullptr);
        // Filled beforehand, to show that a failed call empties the vector rather than leaving old
        // pixels in it.
        std::vector<DWORD> pixels{1, 2, 3};
        EXPECT_FALSE(RenderMeshPicture(*mesh, 40, 40, pixels));
        EXPECT_TRUE(pixels.empty());
    }
    // Cancelled before it drew: no picture either.
    auto mesh = ReadMesh("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The triangle has an area and faces the viewer, so the flag is what accounts for the missing
    // picture.
    std::atomic<bool> cancel{true};
    std::vector<DWORD> pixels;
    EXPECT_FALSE(RenderMeshPicture(*mesh, 40, 40, pixels, &cancel));
}

TEST(ShapePreviewTest, AReadGivesThePictureOrNothing)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string path;
        bool picture;
    };
    // The ELF bytes are written as two literals because a hex escape takes in every hex digit
    // after it and would swallow the E. The length of 8 keeps the zero byte and what follows it.
    const Case cases[] = {
        {"the sample head", kHead, true},
        {"a missing file", dir.File("missing.obj"), false},
        {"a folder", dir.path(), false},
        {"bytes that are no OBJ file",
         dir.Write("broken.obj", std::string("\x7f"
                                             "ELF\0\1\2\3",
                                             8)),
         false},
        {"faces whose vertices are missing", dir.Write("dangling.obj", "f 1 2 3\nf 4 5 6\n"),
         false},
        {"an empty name", "", false},
        {"an empty file", dir.Write("empty.obj", ""), false},
        // Reading some files of /proc waits for ever; all of them say they are empty.
        {"a file of /proc, which is not read", "/proc/self/status", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Start returns while the read goes on elsewhere. PumpUntil keeps handling events until
        // the condition holds or the given milliseconds have passed.
        auto preview = CShapePreview::Start(c.path.c_str(), 60, 50);
        ASSERT_TRUE(PumpUntil([&] { return preview->IsDone(); }, 20000));
        EXPECT_EQ(preview->HasPicture(), c.picture);
        EXPECT_EQ(preview->Pixels().size(), c.picture ? 60u * 50u : 0u);
        // True when the path begins with /proc/. A count of 0 shows that the content was never
        // touched, where a missing picture alone could also come from reading and rejecting it.
        if (c.path.rfind("/proc/", 0) == 0)
        {
            EXPECT_EQ(preview->GetBytesRead(), 0);
        }
    }
}

TEST(ShapePreviewTest, ACancelledReadStopsAtOnceAndEndsOnItsOwn)
{
    TempDir dir;
    const std::string large = LargeFile(dir);
    std::weak_ptr<CShapePreview> watch;
    {
        auto preview = CShapePreview::Start(large.c_str(), 60, 50);
        watch = preview;
        preview->Cancel();
    } // let go at once, as a closing dialog does
    ASSERT_TRUE(PumpUntil([&] { return watch.expired(); }, 20000)) << "the worker ended";
    // A read let run takes both passes; this one stopped in its first.
    auto full = CShapePreview::Start(large.c_str(), 60, 50);
    ASSERT_TRUE(PumpUntil([&] { return full->IsDone(); }, 60000));
    EXPECT_EQ(full->GetBytesRead(), 2 * static_cast<long long>(ReadWholeFile(large).size()));
    EXPECT_FALSE(full->HasPicture()) << "vertices only";
    auto cancelled = CShapePreview::Start(large.c_str(), 60, 50);
    cancelled->Cancel();
    ASSERT_TRUE(PumpUntil([&] { return cancelled->IsDone(); }, 20000));
    EXPECT_LT(cancelled->GetBytesRead(), full->GetBytesRead() / 2);
    EXPECT_FALSE(cancelled->HasPicture());
}

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_SANITIZED 1
#endif
#endif

#ifndef VELMORA_SANITIZED
// A head too big for the memory left: no picture, no crash. In a child whose address space
// is capped a little above what it uses (the sanitizers reserve too much to cap).
TEST(ShapePreviewTest, AHeadTooBigForTheMemoryLeftGivesNoPicture)
{
    TempDir dir;
    std::string text;
    const int n = 1200; // a mesh of about 100 MB
    char line[96];
    for (int i = 0; i <= n; ++i)
    {
        for (int j = 0; j <= n; ++j)
        {
            std::snprintf(line, sizeof line, "v %d %d %d\n", j, i, (i * j) % 7);
            text += line;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            const int a = i * (n + 1) + j + 1;
            std::snprintf(line, sizeof line, "f %d %d %d %d\n", a, a + 1, a + n + 2, a + n + 1);
            text += line;
        }
    }
    const std::string grid = dir.Write("grid.obj", text);
    text = std::string();
    auto unlimited = CShapePreview::Start(grid.c_str(), 60, 50);
    ASSERT_TRUE(PumpUntil([&] { return unlimited->IsDone(); }, 20000));
    ASSERT_TRUE(unlimited->HasPicture()) << "with memory enough, the grid shows";

    // Room for the worker's stack and the read's buffer, not for the mesh.
    const std::string outcome = RunUnderMemoryLimit(24u << 20, [&]() -> std::string {
        auto preview = CShapePreview::Start(grid.c_str(), 60, 50);
        for (int i = 0; i < 20000 && !preview->IsDone(); ++i)
        {
            usleep(1000);
        }
        return !preview->IsDone()      ? "still reading"
               : preview->HasPicture() ? "a picture"
                                       : "no picture";
    });
    EXPECT_EQ(outcome, "no picture");
}
#endif

namespace
{
class HeadShapePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoraRegisterDialogTemplates();
        CModalSeam::Begin();
    }
    void TearDown() override
    {
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        EXPECT_EQ(CModalSeam::Pending(), 0);
        for (const CModalRecord& record : CModalSeam::Take())
        {
            // A file that does not read must leave the frame empty without a message, so any
            // message box recorded fails the test and its text is shown.
            EXPECT_NE(record.m_kind, CModalRecord::Kind::MessageBox) << record.m_text.str();
        }
        CModalSeam::End();
        // Cancelled workers may run on a little after their dialog, so each test waits here until
        // the shared count is 0. Otherwise a late worker would disturb the next test.
        EXPECT_TRUE(PumpUntil([] { return CShapePreview::RunningWorkers() == 0; }, 20000))
            << "a worker outlived its test";
    }
};

// The cast is unchecked, so pass the run of the Head shape dialog, never the nested run of a file
// dialog.
CHeadShapeDlg* Dialog(CModalRun& run)
{
    return static_cast<CHeadShapeDlg*>(run.Dialog());
}

bool ShowsPicture(CModalRun& run)
{
    return Dialog(run)->GetPictureFrame().GetBitmap() != nullptr;
}

// The frame as the screen shows it: the pixels inside its frame line (which is half a
// pixel wider at some scales).
QImage FrameInside(CModalRun& run)
{
    // Grabs the widget itself, so the result shows what is painted and not just which bitmap is
    // set.
    QWidget* frame = Dialog(run)->GetPictureFrame().GetWidget();
    const QImage image = frame->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect inside = frame->rect().adjusted(3, 3, -3, -3);
    // The inset is in widget units and the image in device pixels, hence the scaling. At a ratio
    // of 1.5 the inset of 3 becomes 4.5; toAlignedRect widens outwards to whole pixels, so the
    // copy starts at 4.
    return image.copy(QRectF(inside.topLeft() * ratio, inside.size() * ratio).toAlignedRect());
}
} // namespace

TEST_F(HeadShapePreviewTest, TheFrameShowsTheNamedHeadAndNothingForAFileThatDoesNotRead)
{
    TempDir dir;
    const std::string broken = dir.Write("broken.obj", "f 1 2 3\n");
    CHeadShapeDlg dlg;
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            ASSERT_NE(Dialog(run)->GetPictureFrame().GetWidget(), nullptr);
            // Taken before any name is typed, as the pattern for what an empty frame looks like.
            const QImage empty = FrameInside(run);
            EXPECT_FALSE(ShowsPicture(run));

            run.SetText(1000, kHead.c_str());
            // The picture arrives through the event loop, after the typing delay and the read, so
            // the script has to pump rather than just wait.
            ASSERT_TRUE(PumpUntil([&] { return ShowsPicture(run); }, 20000));
            const QImage image = FrameInside(run);
            ASSERT_EQ(image.size(), empty.size());
            int head = 0;
            double cx = 0;
            double cy = 0;
            for (int y = 0; y < image.height(); ++y)
            {
                for (int x = 0; x < image.width(); ++x)
                {
                    QColor colour = image.pixelColor(x, y);
                    // The background must differ from the empty frame too, so the picture has to
                    // fill the inside from edge to edge.
                    EXPECT_NE(image.pixel(x, y), empty.pixel(x, y)) << "the dialog's face shows";
                    // Skin has more red than green and more green than blue. The grey background
                    // has equal channels and is not counted.
                    if (colour.red() > colour.green() && colour.green() > colour.blue())
                    {
                        ++head; // skin
                        cx += x + 0.5;
                        cy += y + 0.5;
                    }
                }
            }
            // Also makes sure that the divisions below are not by zero.
            ASSERT_GT(head, image.width() * image.height() / 6);
            EXPECT_NEAR(cx / head, image.width() / 2.0, image.width() / 8.0);
            EXPECT_NEAR(cy / head, image.height() / 2.0, image.height() / 8.0);

            for (const std::string& nothing : {broken, dir.File("missing.obj"), std::string()})
            {
                SCOPED_TRACE(nothing);
                run.SetText(1000, nothing.c_str());
                EXPECT_FALSE(ShowsPicture(run)) << "gone as soon as the field changes";
                // Waits past the typing delay first. Before that no read has begun, so the next
                // line would find none and pass at once.
                PumpFor(CHeadShapeDlg::kPreviewDelayMs + 100);
                ASSERT_TRUE(PumpUntil([&] { return !Dialog(run)->GetPreviewRead(); }, 20000));
                EXPECT_FALSE(ShowsPicture(run));
                // Compares the pixels, so leftovers of the earlier picture would show.
                EXPECT_EQ(FrameInside(run), empty);
            }
            run.SetText(1010, "head");
            run.Click(IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The last name the loop typed was the empty one, and OK returns that.
    EXPECT_TRUE(dlg.m_fileName.IsEmpty());
    EXPECT_EQ(dlg.m_name.str(), "head");
}

TEST_F(HeadShapePreviewTest, AFileChosenWithBrowseShowsTooAndSoDoesANameGivenBeforeTheRun)
{
    CHeadShapeDlg given;
    // Set before DoModal, so the picture has to come without anyone editing the field.
    given.m_fileName = kHead.c_str();
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            ASSERT_TRUE(PumpUntil([&] { return ShowsPicture(run); }, 20000));
            run.Click(IDCANCEL);
        });
    EXPECT_EQ(given.DoModal(), IDCANCEL);

    CHeadShapeDlg dlg;
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            // Queued ahead of the click, which returns only after the file dialog has been
            // answered.
            run.Nested([&](CModalRun& file) { EXPECT_TRUE(file.ChoosePath(kHead.c_str())); });
            run.Click(1001);
            EXPECT_EQ(run.GetText(1000).str(), kHead);
            ASSERT_TRUE(PumpUntil([&] { return ShowsPicture(run); }, 20000));
            run.Click(IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_fileName.str(), kHead);
}

TEST_F(HeadShapePreviewTest, TypingOnCancelsTheReadThatIsNoLongerWanted)
{
    TempDir dir;
    const std::string large = LargeFile(dir);
    CHeadShapeDlg dlg;
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            run.SetText(1000, large.c_str());
            ASSERT_TRUE(PumpUntil([&] { return Dialog(run)->GetPreviewRead() != nullptr; }));
            // A pointer of its own, because the dialog drops the read on the next change and the
            // test still has to look at it.
            std::shared_ptr<CShapePreview> first = Dialog(run)->GetPreviewRead();
            // One more letter is enough to cancel. The checks follow without pumping, so the
            // cancelling has to happen within the change itself.
            run.SetText(1000, (large + "x").c_str());
            EXPECT_TRUE(first->IsCancelled());
            EXPECT_EQ(Dialog(run)->GetPreviewRead(), nullptr) << "let go at once";
            // Typed on to the head within the delay: one read, of the head.
            PumpFor(CHeadShapeDlg::kPreviewDelayMs / 3);
            EXPECT_EQ(Dialog(run)->GetPreviewRead(), nullptr) << "no read while typing";
            run.SetText(1000, kHead.c_str());
            ASSERT_TRUE(PumpUntil([&] { return Dialog(run)->GetPreviewRead() != nullptr; }));
            // The first read to appear after the two edits is the head's, so the name in between
            // was skipped.
            EXPECT_EQ(Dialog(run)->GetPreviewRead()->GetPath().str(), kHead);
            ASSERT_TRUE(PumpUntil([&] { return ShowsPicture(run); }, 20000));
            ASSERT_TRUE(PumpUntil([&] { return first->IsDone(); }, 20000));
            // The file holds at least 30 MB, so this bound is no more than two full passes.
            EXPECT_LT(first->GetBytesRead(), 2 * static_cast<long long>(30u << 20))
                << "stopped before the end of its second pass";
            EXPECT_FALSE(first->HasPicture());
            run.Click(IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(HeadShapePreviewTest, ClosingTheDialogDuringAReadNeitherWaitsNorLeaks)
{
    TempDir dir;
    const std::string large = LargeFile(dir);
    std::weak_ptr<CShapePreview> read;
    {
        // Lets the test look at the read after the dialog has closed. It lives in this block, so
        // that it too lets go before the final check.
        std::shared_ptr<CShapePreview> running;
        CHeadShapeDlg dlg;
        CModalSeam::Queue(
            [&](CModalRun& run)
            {
                run.SetText(1000, large.c_str());
                run.SetText(1010, "large");
                ASSERT_TRUE(PumpUntil([&] { return Dialog(run)->GetPreviewRead() != nullptr; }));
                running = Dialog(run)->GetPreviewRead();
                read = running;
                // The click has to come while the read is still going, or closing would have
                // nothing to cancel.
                EXPECT_FALSE(running->IsDone());
                run.Click(IDOK);
            });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_fileName.str(), large) << "the results are the dialog's as ever";
        EXPECT_EQ(dlg.m_name.str(), "large");
        // An ASSERT that fails in the script leaves only the script, so the pointer is checked
        // again before it is used.
        ASSERT_NE(running, nullptr);
        // Checked while dlg still exists, so the cancelling belongs to the closing and not to the
        // destructor.
        EXPECT_TRUE(running->IsCancelled()) << "closing cancelled the read";
    } // the dialog object goes too, and nothing here holds the read any more
    // By now only the worker can still own the read, so expiry shows that it ended and gave up its
    // share.
    EXPECT_TRUE(PumpUntil([&] { return read.expired(); }, 20000)) << "the worker let go of it";
}
