// Add Blend Shapes with a film head's set: velmora-blendset-bench.
//
//   velmora-blendset-bench [--dir D] [--quads N] [--shapes S] [--runs R] [--threads T]
//
// Writes (once, into D, /tmp/velmora-blendset by default) the benchmark head of the
// start-up benchmark, a sphere of N textured quads with corners a/b/c, and S targets made
// from it, each moving a round region of the head along its normals as a real target moves
// a part of the face. Then, under the display of the environment, R runs of, in turn:
//   - Add Blend Shapes' whole command (reads on the worker pool, checks, registration,
//     the progress dialog) with the S files, beside rapidobj (with all its threads) reading
//     the same files one after another; the program's peak memory while and after adding
//     them beside the head's memory and the deltas' size, and how many reads were in
//     memory at once;
//   - the lit frame with the S shapes of which 5 have non-zero weights, beside the frame
//     with only those 5 shapes added; the frame with all S at non-zero weights beside the
//     frame with none, and the weighted sum alone;
//   - dragging a slider of the Blend Shape Weights window (slot 3) beside dragging a form
//     slider (slot 0): frames drawn per second while the thumb moves.
// The machine's load average is printed before and after.
#include "BenchSupport.h"
#include "BlendShape.h"
#include "BlendDeform.h"
#include "BlendShapeListBox.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "FrameHeap.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Resource.h"
#include "VelmoraApp.h"
#include "VelmoraResources.h"
#include "VelmoraView.h"

#if VELMORA_HAVE_RAPIDOBJ
#include "../shared/peers/rapidobj/rapidobj.hpp"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <malloc.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Seconds from a steady clock, so a change of the system time during a run cannot bend a measured
// interval. Only differences between two calls mean anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}


// VmRSS or VmHWM of this process, in MB.
double StatusMB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
    {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind(key, 0) == 0)
        {
            // The callers pass the key with its colon, and the one extra character skipped is the
            // tab after it. atof skips the padding and stops at the unit: "VmRSS:", a tab and
            // "204800 kB" give 204800 / 1024 = 200 MB.
            return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
        }
    }
    // Also the result when the status file cannot be opened, so a figure of 0 means that nothing
    // was read.
    return 0.0;
}

// Starts a new peak: VmHWM falls back to VmRSS.
void ResetPeak()
{
    // The unnamed stream is flushed and closed at the end of this statement, so the peak has been
    // reset by the time the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---------------------------------------------------------------- the files

void Put(std::string& out, double value)
{
    // A coordinate of the head is at most two digits, a sign, a point and six decimals, well
    // within 32 characters. to_chars ignores the locale, so the decimal mark is a point as OBJ
    // needs, and it writes no terminating zero, which is why the append goes by the end pointer.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

void PutInt(std::string& out, int value)
{
    // The longest 32-bit int, with its sign, takes 11 characters.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The head (shape -1) or target k of S: region k is a cap around the k-th point of a
// Fibonacci sphere, moved along the normals by up to 0.6 units.
bool WriteShape(const std::string& path, int n, int k, int shapes)
{
    const double pi = 3.14159265358979323846;
    double cx = 0, cy = 0, cz = 0;
    if (k >= 0)
    {
        // The golden angle, about 2.4 radians: each centre is turned by this much from the one
        // before, which keeps neighbouring regions from lining up.
        const double golden = pi * (3.0 - std::sqrt(5.0));
        // The centres sit in the middle of equal bands of height. With 52 shapes, cy runs from
        // 0.990 for k = 0 to -0.990 for k = 51; it never reaches 1 or -1, so the radius r stays
        // above zero.
        cy = 1.0 - 2.0 * (k + 0.5) / shapes;
        const double r = std::sqrt(1.0 - cy * cy);
        cx = std::cos(golden * k) * r;
        cz = std::sin(golden * k) * r;
    }
    // In radians, about 26 degrees from the centre of the region to its rim.
    const double capAngle = 0.45;
    std::string out;
    // An estimate of the text for one grid point (its three vertex lines and one face), so that
    // the string seldom has to move while it grows to many megabytes.
    out.reserve(static_cast<size_t>(n + 1) * (n + 1) * 180);
    out += "# generated head\no head\n";
    // One pass each for positions, texture coordinates and normals. All three walk the grid in the
    // same order, so point number c has the same index in each list, and the faces below rely on
    // that.
    for (int pass = 0; pass < 3; ++pass)
    {
        // Both loops include their last value, giving (n + 1) * (n + 1) points. Column n repeats
        // the positions of column 0 with texture coordinate 1 instead of 0, and each pole is a
        // whole row of points at one place.
        for (int i = 0; i <= n; ++i)
        {
            const double theta = pi * i / n;
            for (int j = 0; j <= n; ++j)
            {
                const double phi = 2 * pi * j / n;
                const double x = std::sin(theta) * std::cos(phi);
                const double y = std::cos(theta);
                const double z = std::sin(theta) * std::sin(phi);
                if (pass == 0)
                {
                    double lift = 0.0;
                    if (k >= 0)
                    {
                        // The dot product of two unit vectors is the cosine of the angle between
                        // them. Rounding can carry it just past 1, where acos would give NaN,
                        // hence the clamp.
                        const double angle =
                            std::acos(std::clamp(x * cx + y * cy + z * cz, -1.0, 1.0));
                        if (angle < capAngle)
                        {
                            // t falls from 1 at the centre to 0 at the rim, and squaring it makes
                            // the slope reach 0 there too, so the region blends into the head
                            // without a crease. Half way out, at 0.225, t is 0.5 and the lift
                            // 0.15.
                            const double t = 1.0 - angle / capAngle;
                            lift = 0.6 * t * t;
                        }
                    }
                    out += "v ";
                    // The head is a sphere stretched to half-axes of 9.5, 12.25 and 10. The lift
                    // follows the unit sphere's direction (x, y, z), the same vector that the
                    // third pass writes as the normal.
                    Put(out, 9.5 * x + lift * x);
                    out += ' ';
                    Put(out, 12.25 * y + lift * y);
                    out += ' ';
                    Put(out, 10.0 * z + lift * z);
                    out += '\n';
                }
                else if (pass == 1)
                {
                    out += "vt ";
                    Put(out, static_cast<double>(j) / n);
                    out += ' ';
                    Put(out, static_cast<double>(i) / n);
                    out += '\n';
                }
                else
                {
                    out += "vn ";
                    Put(out, x);
                    out += ' ';
                    Put(out, y);
                    out += ' ';
                    Put(out, z);
                    out += '\n';
                }
            }
        }
    }
    out += "g skin\nusemtl skin\ns 1\n";
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            // OBJ counts from 1. For n = 1000, the quad at i = 1, j = 0 has a = 1002 and the
            // corners 1002, 1003, 2004 and 2003, which go round the quad in order.
            const int a = i * (n + 1) + j + 1;
            const int corners[4] = {a, a + 1, a + 1 + n + 1, a + n + 1};
            out += 'f';
            for (int c : corners)
            {
                out += ' ';
                PutInt(out, c);
                out += '/';
                PutInt(out, c);
                out += '/';
                PutInt(out, c);
            }
            out += '\n';
        }
    }
    // The text goes to a temporary name and is renamed only once it is complete. Exists() looks at
    // no more than the size, so a half-written file under the final name would be taken for a
    // finished one by the next start.
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    // fclose is checked as well, because buffered bytes may fail to reach the disk only then. The
    // rename comes last and is not reached if an earlier step fails.
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

// An empty file counts as missing, so it is written again.
bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// ---------------------------------------------------------------- the program's side

void Pump(int ms)
{
    // Runs the event loop for at least ms milliseconds, in slices of about 5, so that pending
    // paints and timers are served while the benchmark waits.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Takes every blend shape away again, as a program that has just started has none.
void ClearBlendShapes(CVelmoraView& view)
{
    // The shapes are released while the array still holds their pointers. The slot tables are then
    // cleared over their whole length, so that no slot keeps a pointer to deltas of a released
    // shape.
    for (int i = 0; i < theApp.m_blendShapes.GetSize(); ++i)
    {
        ReleaseBlendShape(static_cast<BlendShape*>(theApp.m_blendShapes[i]));
    }
    theApp.m_blendShapes.SetSize(0, -1);
    std::fill_n(theApp.m_blendWeights, kBlendSlots, 0.0f);
    std::fill_n(theApp.m_blendVertexDeltas, kBlendSlots, nullptr);
    std::fill_n(theApp.m_blendNormalDeltas, kBlendSlots, nullptr);
    std::fill_n(theApp.m_blendVertexCounts, kBlendSlots, 0);
    std::fill_n(theApp.m_blendDeltasFinite, kBlendSlots, false);
    view.m_blendList.ResetContent();
    // The weights window exists only after a run has opened it, so the first call has nothing to
    // destroy. The next run opens a new one, and row sliders fetched earlier must not be used
    // after this.
    if (view.m_weightsWnd.IsWindow())
    {
        view.m_weightsWnd.DestroyWindow();
    }
    // What was freed goes back to the system, so that each run starts from the same memory.
    malloc_trim(0);
}

const char* Verdict(bool met)
{
    return met ? "met" : "NOT met";
}

#if VELMORA_HAVE_RAPIDOBJ
// rapidobj reading the files one after another, with all its threads, in a child process
// of its own (so that its memory stays out of the program's figures): the seconds, and the
// child's peak memory beyond what it had at the fork, in MB; a negative time on failure.
double RapidobjSeconds(const std::vector<std::string>& files, double* peakMB)
{
    // The pipe carries two doubles from the child to the parent: the seconds and the memory beyond
    // the base.
    int fds[2];
    if (pipe(fds) != 0)
    {
        return -1.0;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        // The child starts with the parent's pages counted as its own. This base is subtracted
        // from the peak below, which leaves what the reading itself added.
        const double base = StatusMB("VmRSS:");
        ResetPeak();
        const double t0 = Now();
        bool ok = true;
        for (const std::string& file : files)
        {
            rapidobj::Result result = rapidobj::ParseFile(file, rapidobj::MaterialLibrary::Ignore());
            // One unreadable file spoils the whole figure, though the remaining files are still
            // read. The child then reports -1 as its time.
            ok = ok && !result.error && !result.attributes.positions.empty();
        }
        // Braced initialisers are evaluated from left to right, so the clock is read before the
        // status file and the time of that lookup stays out of the figure.
        const double figures[2] = {ok ? Now() - t0 : -1.0, StatusMB("VmHWM:") - base};
        // Sixteen bytes go through a pipe in one piece, so the parent's single read gets both
        // figures or none. The child then leaves through _exit, which skips the exit handlers and
        // static destructors it inherited from the parent.
        const ssize_t written = ::write(fds[1], figures, sizeof figures);
        ::_exit(written == sizeof figures ? 0 : 1);
    }
    ::close(fds[1]);
    double figures[2] = {-1.0, 0.0};
    // Blocks until the child has written. The parent's own write end is already closed, so a child
    // that dies early makes this return 0 instead of waiting for ever.
    const ssize_t got = pid > 0 ? ::read(fds[0], figures, sizeof figures) : 0;
    ::close(fds[0]);
    long peakKiB = 0;
    // The child is waited for only after its figures have been read. On any failure here *peakMB
    // keeps the caller's value.
    if (pid <= 0 || !WaitForChild(pid, &peakKiB) || got != sizeof figures)
    {
        return -1.0;
    }
    *peakMB = figures[1];
    return figures[0];
}
#endif

// A snapshot of the slot tables, by which the frame measurements switch between the full set and a
// few shapes without reading files again. It copies the pointers and not the deltas, so it may be
// used only until ClearBlendShapes releases the shapes.
struct CTables
{
    float m_weights[kBlendSlots];
    CVector3* m_deltas[kBlendSlots];
    int m_counts[kBlendSlots];
    bool m_finite[kBlendSlots];

    void Save()
    {
        std::copy_n(theApp.m_blendWeights, kBlendSlots, m_weights);
        std::copy_n(theApp.m_blendVertexDeltas, kBlendSlots, m_deltas);
        std::copy_n(theApp.m_blendVertexCounts, kBlendSlots, m_counts);
        std::copy_n(theApp.m_blendDeltasFinite, kBlendSlots, m_finite);
    }
    void Restore() const
    {
        std::copy_n(m_weights, kBlendSlots, theApp.m_blendWeights);
        std::copy_n(m_deltas, kBlendSlots, theApp.m_blendVertexDeltas);
        std::copy_n(m_counts, kBlendSlots, theApp.m_blendVertexCounts);
        std::copy_n(m_finite, kBlendSlots, theApp.m_blendDeltasFinite);
    }
    // The tables as if only these slots had been added, in this order.
    void Only(const std::vector<int>& chosen) const
    {
        // Slots past the chosen ones are left with weight 0 and no deltas. The chosen shapes move
        // to the front: for 3, 11, 20, 33 and 47, shape 3 goes to slot 0 and shape 47 to slot 4.
        std::fill_n(theApp.m_blendWeights, kBlendSlots, 0.0f);
        std::fill_n(theApp.m_blendVertexDeltas, kBlendSlots, nullptr);
        for (size_t i = 0; i < chosen.size(); ++i)
        {
            const int k = chosen[i];
            theApp.m_blendWeights[i] = m_weights[k];
            theApp.m_blendVertexDeltas[i] = m_deltas[k];
            theApp.m_blendVertexCounts[i] = m_counts[k];
            theApp.m_blendDeltasFinite[i] = m_finite[k];
        }
    }
};

// glFinish returns only when OpenGL has carried out everything issued so far. Without it the time
// could cover little more than the queuing of the commands.
double FrameSeconds(CVelmoraView& view)
{
    const double t0 = Now();
    view.m_selWnd.Render();
    glFinish();
    return Now() - t0;
}

// The cost of deforming the head on the processor, with no drawing: the active slots are gathered
// from the current tables, then applied to each vertex in turn. The results are added into *sink,
// which main reads at the end, so the optimiser cannot drop the loop as having no effect.
double SumSeconds(double* sink)
{
    const CMesh& head = *theApp.m_pHeadMesh;
    const double t0 = Now();
    CBlendSlots active;
    GatherBlendSlots(active);
    double s = 0.0;
    for (int v = 0; v < head.m_nVertices; ++v)
    {
        s += DeformVertex(active, head.m_vertices[v], v).y;
    }
    *sink += s;
    return Now() - t0;
}

// Counts the head window's paints.
class CPaintCounter : public QObject
{
public:
    // Sees the window's events before the window does. Returning false passes them on, so the
    // frames are still drawn while they are counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)
        {
            ++m_nPaints;
        }
        return false;
    }
    int m_nPaints = 0;
};

// Asks the slider's style where the thumb would be at a given position, in the slider's own
// coordinates. The slider itself is not moved, so a drag can be aimed at places the thumb has not
// reached yet.
QPoint HandleCentre(QSlider* slider, int position)
{
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = position;
    opt.sliderValue = position;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
        .center();
}

// Frames per second while the thumb is dragged through moves positions, each move waiting
// for the head's repaint that it asked for.
double DragFps(QSlider* slider, CPaintCounter& paints, int moves)
{
    // Starting from 0 puts the thumb under the press below, so the press takes hold of it. The
    // repaint this causes is served before the clock starts.
    slider->setValue(0);
    Pump(20);
    const QPoint start = HandleCentre(slider, 0);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    const double t0 = Now();
    int frames = 0;
    for (int i = 1; i <= moves; ++i)
    {
        // Odd moves land in 10 to 89 and even ones in 11 to 90. The first four go to 47, 44, 41
        // and 78: consecutive positions differ, so each move has something to change.
        const int position = (i % 2) ? 10 + (i * 37) % 80 : 90 - (i * 23) % 80;
        const QPoint to = HandleCentre(slider, position);
        // A move event names no button of its own; the held left button is given in the buttons
        // state, and that makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // Taken before the event is sent, so a paint that happens inside sendEvent counts too.
        const int before = paints.m_nPaints;
        QApplication::sendEvent(slider, &move);
        QElapsedTimer wait;
        wait.start();
        // A move that brings no paint is given up after 10 seconds. It adds no frame, but its
        // waiting time stays in the total and lowers the rate.
        while (paints.m_nPaints == before && wait.elapsed() < 10000)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // At most one frame a move, even if the window painted several times for it.
        frames += paints.m_nPaints > before ? 1 : 0;
    }
    // The drawing of the last frame belongs to the measured time, so it has to be finished before
    // the clock is read.
    glFinish();
    const double seconds = Now() - t0;
    QTest::mouseRelease(slider, Qt::LeftButton, {}, HandleCentre(slider, slider->value()));
    Pump(20);
    return frames / seconds;
}
} // namespace

int main(int argc, char** argv)
{
    KeepHeapForFrames();
    std::string dir = "/tmp/velmora-blendset";
    int quads = 1000000;
    int shapes = 52;
    int runs = 3;
    int threads = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option given last, without its value, fails these tests and ends in the usage message
        // with exit code 2.
        if (arg == "--dir" && i + 1 < argc)
        {
            dir = argv[++i];
        }
        else if (arg == "--quads" && i + 1 < argc)
        {
            quads = std::atoi(argv[++i]);
        }
        else if (arg == "--shapes" && i + 1 < argc)
        {
            // At least 5, since the frame comparison gives five shapes a weight. Text that is not
            // a number reads as 0 and so becomes 5.
            shapes = std::clamp(std::atoi(argv[++i]), 5, kMaxBlendShapes);
        }
        else if (arg == "--runs" && i + 1 < argc)
        {
            runs = std::max(1, std::atoi(argv[++i]));
        }
        else if (arg == "--threads" && i + 1 < argc)
        {
            threads = std::atoi(argv[++i]);
        }
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--dir D] [--quads N] [--shapes S] [--runs R] [--threads T]\n",
                         argv[0]);
            return 2;
        }
    }
    // The grid is square, so N is rounded to a nearby square: 1,000,000 gives a side of 1000, and
    // 500,000 gives 707, which is 499,849 quads.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(quads)) + 0.5);
    ::mkdir(dir.c_str(), 0755);
    // The side is part of each name, so sets of different sizes can share the folder without
    // replacing each other.
    const std::string tag = dir + "/n" + std::to_string(side) + "-";
    const std::string headPath = tag + "head.obj";
    std::vector<std::string> targets;
    for (int k = 0; k < shapes; ++k)
    {
        char name[32];
        std::snprintf(name, sizeof name, "target%02d.obj", k);
        targets.push_back(tag + name);
    }
    {
        std::vector<std::pair<std::string, int>> missing;
        if (!Exists(headPath))
        {
            missing.emplace_back(headPath, -1);
        }
        for (int k = 0; k < shapes; ++k)
        {
            if (!Exists(targets[static_cast<size_t>(k)]))
            {
                missing.emplace_back(targets[static_cast<size_t>(k)], k);
            }
        }
        std::printf("writing %zu files of %d quads into %s...\n", missing.size(), side * side,
                    dir.c_str());
        std::fflush(stdout);
        std::vector<std::thread> writers;
        std::atomic<size_t> next{0};
        std::atomic<bool> ok{true};
        // Six threads share one list. Each next++ hands out an index exactly once, so no file is
        // written twice, and a thread stops when its index passes the end.
        for (int w = 0; w < 6; ++w)
        {
            writers.emplace_back(
                [&]
                {
                    for (size_t i = next++; i < missing.size(); i = next++)
                    {
                        if (!WriteShape(missing[i].first, side, missing[i].second, shapes))
                        {
                            ok = false;
                        }
                    }
                });
        }
        for (std::thread& w : writers)
        {
            w.join();
        }
        if (!ok)
        {
            return 1;
        }
    }
    struct stat st{};
    ::stat(targets[0].c_str(), &st);
    // The first target's size stands for all of them in the printed totals; the others differ by a
    // few digits at most.
    const double fileMB = static_cast<double>(st.st_size) / (1024.0 * 1024.0);

    const std::string profile = dir + "/profile";
    ::mkdir(profile.c_str(), 0755);
    ::setenv("VELMORA_PROFILE_DIR", profile.c_str(), 1);
    QApplication app(argc, argv);
    VelmoraRegisterResources();
    CModalSeam::Begin();
    CMessageBoxSeam::BeginRecording();

    const double rssBeforeHead = StatusMB("VmRSS:");
    {
        // The inner scope destroys the reader before the memory is read again, so headMB measures
        // the mesh and what the heap kept, without a living reader.
        CObjReader reader;
        reader.Load(headPath.c_str());
        theApp.m_pHeadMesh = reader.Detach();
    }
    if (!theApp.m_pHeadMesh)
    {
        std::fprintf(stderr, "velmora-blendset-bench: the head %s was not read\n",
                     headPath.c_str());
        return 1;
    }
    const double headMB = StatusMB("VmRSS:") - rssBeforeHead;
    const CMesh& head = *theApp.m_pHeadMesh;

    CVelmoraView view;
    const CDialogTemplate* form = AfxFindDialogTemplate(IDD_VELMORA_FORM);
    const CSize size = AfxGetDialogTemplateSize(*form);
    // The second test is reached only if the form was created. A form without an OpenGL context
    // would have no frames to measure.
    if (!view.Create(nullptr, "form", WS_VISIBLE, CRect(10, 10, 10 + size.cx, 10 + size.cy), nullptr,
                     0) ||
        !view.m_selWnd.m_hRC)
    {
        std::fprintf(stderr, "velmora-blendset-bench: no form with OpenGL (run under a display)\n");
        return 1;
    }
    view.UpdateData(FALSE);
    view.OnInitialUpdate();
    Pump(200);
    // One frame is drawn and finished before the baseline is taken, so the setup done by a first
    // frame falls into neither the memory nor the frame figures.
    view.m_selWnd.Render();
    glFinish();
    CPaintCounter paints;
    view.m_selWnd.GetNativeWindow()->installEventFilter(&paints);

    // The 2 stands for a vertex delta and a normal delta for each vertex of the head. At 12 bytes
    // a vector, 1,002,001 vertices would need 22.9 MB a shape.
    const double deltasMB =
        shapes * 2.0 * sizeof(CVector3) * head.m_nVertices / (1024.0 * 1024.0);
    std::printf("head: %d quads, %d vertices, %d normals; %.0f MB in memory; %d targets of "
                "%.0f MB each (%.1f GB); deltas %.0f MB a shape (%zu-byte vectors)\n",
                head.m_nFaces, head.m_nVertices, head.m_nNormals, headMB, shapes, fileMB,
                shapes * fileMB / 1024.0, deltasMB / shapes, sizeof(CVector3));
    std::printf("cores: %u; load average before: %s\n", std::thread::hardware_concurrency(),
                LoadAverage().c_str());
#if !VELMORA_HAVE_RAPIDOBJ
    std::printf("rapidobj: not found beside the project (../shared/peers/rapidobj/): its row "
                "is skipped\n");
#endif
    std::fflush(stdout);

    // Spread over the set, so that they are not neighbours in the tables. The last is held inside
    // a smaller set: with 40 shapes it is 39.
    const std::vector<int> five = {3, 11, 20, 33, std::min(47, shapes - 1)};
    double sink = 0.0;
    // Taken once, before any shape has been added, and used for the bound of each run. Memory that
    // a run fails to give back therefore counts against the runs after it.
    const double baseline = StatusMB("VmRSS:");
    std::vector<double> ratios, memoryShares, frameRatios;
    for (int run = 1; run <= runs; ++run)
    {
        std::printf("\nrun %d (load %s)\n", run, LoadAverage().c_str());
        ClearBlendShapes(view);
        Pump(50);

        // --- Add Blend Shapes, the whole command
        std::vector<CString> paths;
        for (const std::string& t : targets)
        {
            paths.emplace_back(t.c_str());
        }
        // Queued before the command, because AddBlendShapeFiles does not return until its progress
        // dialog has ended. The handler keeps the event loop turning for as long as the dialog is
        // open.
        CModalSeam::Queue(
            [](CModalRun& modal)
            {
                while (!modal.Ended())
                {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                }
            });
        const double rssBefore = StatusMB("VmRSS:");
        // Forgets earlier peaks, such as the one from reading the head, so that VmHWM below
        // belongs to this command alone.
        ResetPeak();
        const double t0 = Now();
        const int added = view.m_blendList.AddBlendShapeFiles(paths, threads);
        const double command = Now() - t0;
        const double peak = StatusMB("VmHWM:");
        const double after = StatusMB("VmRSS:");
        // Drops the messages recorded during the command, so that they do not pile up over the
        // runs.
        CMessageBoxSeam::Take();
        // In MB: the program with its head, the deltas that must stay, and 1024 for everything the
        // reads hold for a while.
        const double bound = baseline + deltasMB + 1024.0;
        std::printf("  Add Blend Shapes, %d files: %.2f s, %d added, at most %d reads in memory "
                    "at once\n",
                    shapes, command, added, view.m_blendList.GetLastReadsInFlight());
        std::printf("  memory: %.0f MB before (the program with the head of %.0f MB: %.0f MB at "
                    "its start), peak %.0f MB, after %.0f MB; bound: the program with the head, "
                    "+ the deltas (%.0f MB) + 1 GB = %.0f MB\n",
                    rssBefore, headMB, baseline, peak, after, deltasMB, bound);
#if VELMORA_HAVE_RAPIDOBJ
        {
            double peerPeak = 0.0;
            const double peer = RapidobjSeconds(targets, &peerPeak);
            // Covers the -1 of a failed read. No ratio is stored then, and the summary skips the
            // row if no run has one.
            if (peer <= 0.0)
            {
                std::printf("  rapidobj: the files were not read\n");
            }
            else
            {
                std::printf("  rapidobj, the same %d files one after another: %.2f s (its peak "
                            "memory %.0f MB)\n",
                            shapes, peer, peerPeak);
                std::printf("  Add Blend Shapes / rapidobj %.2f (target: at most 0.50): %s\n",
                            command / peer, Verdict(command / peer <= 0.50));
                ratios.push_back(command / peer);
            }
        }
#endif
        std::printf("  peak memory %.0f MB of a bound of %.0f MB, %.2f (target: at most 1.00): "
                    "%s\n",
                    peak, bound, peak / bound, Verdict(peak <= bound));
        memoryShares.push_back(peak / bound);
        std::fflush(stdout);

        // --- frames, in turn
        CTables tables;
        for (int k = 0; k < shapes; ++k)
        {
            theApp.m_blendWeights[k] = 0.0f;
        }
        // The five weights are 0.2, 0.35, 0.5, 0.65 and 0.8. They are set before Save(), so each
        // Restore() brings this state back.
        for (size_t i = 0; i < five.size(); ++i)
        {
            theApp.m_blendWeights[five[i]] = 0.2f + 0.15f * static_cast<float>(i);
        }
        tables.Save();
        std::vector<double> withSet, withFive, allOn, none, sumAll, sumFive;
        view.m_selWnd.SetLit();
        // The two frames compared take turns, each first in every other round; the other
        // figures come after them.
        for (int round = 0; round < 6; ++round)
        {
            for (int turn = 0; turn < 2; ++turn)
            {
                if ((round + turn) % 2 == 0)
                {
                    // The tables are switched before FrameSeconds starts its clock, so the copying
                    // is not part of either frame.
                    tables.Restore();
                    withSet.push_back(FrameSeconds(view));
                }
                else
                {
                    tables.Only(five);
                    withFive.push_back(FrameSeconds(view));
                }
            }
        }
        for (int round = 0; round < 3; ++round)
        {
            // Needed in each round, as the round before ended with all weights at 0. The first sum
            // must see the five weights again.
            tables.Restore();
            sumFive.push_back(SumSeconds(&sink));
            for (int k = 0; k < shapes; ++k)
            {
                // The 0.01 keeps shape 0 from having no weight. With 52 shapes the weights rise
                // from 0.01 to about 0.50, so none of them can be skipped as zero.
                theApp.m_blendWeights[k] = 0.01f + 0.5f * static_cast<float>(k) / shapes;
            }
            allOn.push_back(FrameSeconds(view));
            sumAll.push_back(SumSeconds(&sink));
            std::fill_n(theApp.m_blendWeights, kBlendSlots, 0.0f);
            none.push_back(FrameSeconds(view));
        }
        // The drags below start from the five weights again and not from the zeros of the last
        // round.
        tables.Restore();
        const double a = Median(withSet), b = Median(withFive);
        std::printf("  lit frame, %d shapes of which 5 non-zero: %.0f ms; only those 5 added: "
                    "%.0f ms; ratio %.3f\n",
                    shapes, a * 1e3, b * 1e3, a / b);
        std::printf("  frame with the set / frame with the 5 %.3f (target: at most 1.10): %s\n",
                    a / b, Verdict(a / b <= 1.10));
        frameRatios.push_back(a / b);
        std::printf("  lit frame, all %d non-zero: %.0f ms; none non-zero: %.0f ms; the weighted "
                    "sum alone: %.0f ms for all %d, %.0f ms for the 5\n",
                    shapes, Median(allOn) * 1e3, Median(none) * 1e3, Median(sumAll) * 1e3, shapes,
                    Median(sumFive) * 1e3);
        std::fflush(stdout);

        // --- slider drags, in turn: the window's row of slot 3, the form's slot 0
        view.OnBlendShapeWeights();
        Pump(300);
        // Looked up afresh in each run, because ClearBlendShapes destroyed the window of the run
        // before. Row 3 has a shape behind it, as at least 5 were asked for.
        auto* windowSlider = qobject_cast<QSlider*>(view.m_weightsWnd.GetRowSlider(3)->GetWidget());
        auto* formSlider = qobject_cast<QSlider*>(view.m_weightSlider0.GetWidget());
        std::vector<double> windowFps, formFps;
        // The two sliders alternate, so a change in the machine's load during the run touches both
        // figures.
        for (int round = 0; round < 2; ++round)
        {
            windowFps.push_back(DragFps(windowSlider, paints, 8));
            formFps.push_back(DragFps(formSlider, paints, 8));
        }
        std::printf("  dragging a slider: the weights window (slot 3) %.2f frames/s, a form "
                    "slider (slot 0) %.2f frames/s\n",
                    Median(windowFps), Median(formFps));
        std::fflush(stdout);
    }
    std::printf("\nover the %d runs (medians):\n", runs);
    // Empty when rapidobj is not built in or could not read the files in any run; there is no
    // median to print then.
    if (!ratios.empty())
    {
        std::printf("  Add Blend Shapes / rapidobj %.2f (target: at most 0.50): %s\n",
                    Median(ratios), Verdict(Median(ratios) <= 0.50));
    }
    std::printf("  peak memory / bound %.2f (target: at most 1.00): %s\n", Median(memoryShares),
                Verdict(Median(memoryShares) <= 1.0));
    std::printf("  frame with the set / frame with the 5 %.3f (target: at most 1.10): %s\n",
                Median(frameRatios), Verdict(Median(frameRatios) <= 1.10));
    std::printf("load average after: %s\n", LoadAverage().c_str());
    CModalSeam::End();
    CMessageBoxSeam::EndRecording();
    ClearBlendShapes(view);
    // The window lets go of the mesh and is destroyed before the head is released, so that no late
    // paint can draw from freed vertices. The reference head must not be used after the release.
    view.m_selWnd.SetMesh(nullptr);
    view.DestroyWindow();
    theApp.ReleaseHeadMesh();
    // Comparing sink makes the program depend on the sums, which keeps their loops from being
    // optimised away. The result is 0 unless the total happens to equal this very number.
    return sink == 12345.678 ? 3 : 0;
}
