// The head view on a dense head, under the software renderer in a real window:
//   - one Render, lit and wireframe, with three blend shapes at non-zero weight;
//   - the same frame drawn from OpenGL 1.1 vertex arrays (glDrawArrays of a deformed copy
//     made once), the reference each frame is compared with, apart and in turn with it;
//   - where a frame's time goes: the blend sum alone, and the frame without blend shapes;
//   - the frame with the cluster colours beside the frame without them, the two in turn:
//     three compact patches of 10,000 faces each, and three clusters scattered over the
//     whole head (cluster k holds the faces f with f mod 21 = 7k);
//   - RefreshFaceRects after a camera change, and one PickFace.
// Run on an X display (scripts/bench starts an Xvfb for it); the figures end with one line
// a row: the ratio, its target and whether it is met.
#include "BlendDeform.h"
#include "CMesh.h"
#include "Cluster.h"
#include "FrameHeap.h"
#include "MessageBox.h"
#include "SelWnd.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 301 rows of 480 vertices make 144,480 vertices; the 300 bands between the rows hold the faces.
// PatchFaces derives its face numbers from the same constants.
constexpr int kRings = 300;
constexpr int kSegments = 480;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// m_deltas holds one displacement per vertex for each of the three shapes. theApp is given raw
// pointers into these vectors, so they must not be resized or freed while the shapes are
// installed.
struct CBenchHead
{
    std::unique_ptr<CMesh> m_pMesh;
    std::vector<CVector3> m_deltas[3];
    int m_nTriangles = 0;
    int m_nQuads = 0;
};

// An ellipsoid head from latitude -80 to 80 degrees: bands of quads alternate with bands
// of quads split into two triangles. One normal per vertex, with the vertex's index.
CBenchHead MakeHead()
{
    CBenchHead head;
    const int nVertices = (kRings + 1) * kSegments;
    // The 150 even bands give 72,000 quads and the 150 odd ones 144,000 triangles, 216,000 faces
    // in all. The rounding of the two divisions matches the r % 2 test below.
    const int nFaces = (kRings + 1) / 2 * kSegments + kRings / 2 * kSegments * 2;
    auto mesh = std::make_unique<CMesh>();
    mesh->Allocate(nFaces, nVertices, nVertices, 0);
    for (int r = 0; r <= kRings; ++r)
    {
        // r = 0 is -80 degrees, r = 150 the equator and r = 300 is 80 degrees. Stopping short of
        // the poles keeps quads from shrinking to a point.
        const double lat = (-80.0 + 160.0 * r / kRings) * M_PI / 180.0;
        for (int s = 0; s < kSegments; ++s)
        {
            const double lon = 2.0 * M_PI * s / kSegments;
            const double nx = std::cos(lat) * std::cos(lon);
            const double ny = std::sin(lat);
            const double nz = std::cos(lat) * std::sin(lon);
            mesh->AddVertex(static_cast<float>(9.0 * nx), static_cast<float>(12.0 * ny),
                            static_cast<float>(10.0 * nz));
            mesh->AddNormal(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz));
        }
    }
    // Counts from 1, and the remainder closes the ring: index(0, 480) is 1 again, so the last
    // segment joins the first without a doubled vertex.
    auto index = [](int r, int s) { return r * kSegments + (s % kSegments) + 1; };
    auto face = [&](std::initializer_list<int> corners)
    {
        std::vector<int> v(corners);
        mesh->AddFace(static_cast<int>(v.size()), v.data());
        // The vertex numbers serve for the normals too, since the loop above adds one normal with
        // each vertex.
        mesh->AddFaceNormals(static_cast<int>(v.size()), v.data());
    };
    for (int r = 0; r < kRings; ++r)
    {
        for (int s = 0; s < kSegments; ++s)
        {
            const int a = index(r, s), b = index(r, s + 1), c = index(r + 1, s + 1),
                      d = index(r + 1, s);
            // The order in which faces are added here fixes their numbers: one per segment in an
            // even band, two in an odd one. PatchFaces computes with that layout, so the two must
            // change together.
            if (r % 2 == 0)
            {
                face({a, b, c, d});
                ++head.m_nQuads;
            }
            else
            {
                face({a, b, c});
                face({a, c, d});
                head.m_nTriangles += 2;
            }
        }
    }
    // Three shapes: the jaw drops, the sides widen, the crown rises.
    for (auto& d : head.m_deltas)
    {
        d.resize(static_cast<size_t>(nVertices));
    }
    // The deltas are relative to the undeformed vertex and indexed from 0. In the first shape a
    // vertex at y = -10 gets -0.8, while one above the equator gets zero and stays where it is.
    for (int i = 0; i < nVertices; ++i)
    {
        const CVector3& v = mesh->m_vertices[i];
        head.m_deltas[0][i] = CVector3(0.0f, v.y < 0.0f ? v.y * 0.08f : 0.0f, 0.0f);
        head.m_deltas[1][i] = CVector3(v.x * 0.05f, 0.0f, 0.0f);
        head.m_deltas[2][i] = CVector3(0.0f, v.y > 0.0f ? v.y * 0.06f : 0.0f, v.z * 0.01f);
    }
    head.m_pMesh = std::move(mesh);
    return head;
}

// Adds nothing to CWnd; it is the top-level window that the view needs as its parent.
class CHostFrame : public CWnd
{
};

// Members are destroyed in reverse order, so the view goes before its frame and the head last.
// m_cluster is the target of the pick measurements and is never added to theApp's list; they set
// theApp's current cluster to it and back to null when done.
struct CBench
{
    CBenchHead m_head;
    CHostFrame m_frame;
    CSelWnd m_view;
    Cluster m_cluster;
    // The deformed copy for the vertex-array reference: triangles, then quads.
    std::vector<float> m_triPositions, m_triNormals, m_quadPositions, m_quadNormals;
};

// The benchmark functions reach the bench through this pointer. It points to a local of main, set
// before the first of them runs.
CBench* g_bench = nullptr;

// Resets the whole model first, so clusters go as well as shapes; whoever needs clusters must
// install them after this call. With on false it stops there, leaving no blend shapes.
void InstallBlendShapes(bool on)
{
    theApp.ResetModel();
    if (!on)
    {
        return;
    }
    // All three are non-zero, so no shape drops out of the sum. The heading that main prints
    // repeats the values as text and has to follow a change here.
    const float weights[3] = {0.3f, 0.5f, 0.7f};
    for (int k = 0; k < 3; ++k)
    {
        theApp.m_blendVertexDeltas[k] = g_bench->m_head.m_deltas[k].data();
        theApp.m_blendVertexCounts[k] = static_cast<int>(g_bench->m_head.m_deltas[k].size());
        theApp.m_blendWeights[k] = weights[k];
    }
}

// Bakes the shapes installed at the moment of the call into the arrays, so it must come after
// InstallBlendShapes(true). It appends, so a second call would double the geometry.
void BuildDeformedCopy(CBench& bench)
{
    CBlendSlots active;
    GatherBlendSlots(active);
    const CMesh& mesh = *bench.m_head.m_pMesh;
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        const int n = mesh.m_faceSizes.GetAt(f);
        // Anything but a triangle goes to the quad arrays, which holds because MakeHead produces
        // faces of three and four corners and no others.
        std::vector<float>& pos = n == 3 ? bench.m_triPositions : bench.m_quadPositions;
        std::vector<float>& nor = n == 3 ? bench.m_triNormals : bench.m_quadNormals;
        for (int c = 0; c < n; ++c)
        {
            const int v = mesh.m_faceVertices[f][c];
            const CVector3 p = DeformVertex(active, mesh.m_vertices[v], v);
            const CVector3& nv = mesh.m_normals[mesh.m_faceNormals[f][c]];
            // Corners are written out per face, without sharing: 432,000 for the triangles and
            // 288,000 for the quads, each with three floats of position and three of normal.
            pos.insert(pos.end(), {p.x, p.y, p.z});
            nor.insert(nor.end(), {nv.x, nv.y, nv.z});
        }
    }
}

// The frame Render draws, with the faces from the deformed copy.
void RenderVertexArrays(CBench& bench)
{
    CSelWnd& view = bench.m_view;
    // OpenGL calls act on the calling thread's current context, so the view's own has to be
    // selected before the first of them.
    wglMakeCurrent(view.m_hDC, view.m_hRC);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    // OpenGL transforms a light's position by the modelview matrix in force at the call. Set
    // before the translation and rotations, the lights stay put while the head turns beneath them.
    glLightfv(GL_LIGHT0, GL_POSITION, view.m_light0Position);
    glLightfv(GL_LIGHT1, GL_POSITION, view.m_light1Position);
    // The drag's offset is added to the settled one. Of the rotations, the one about y reaches the
    // vertices first, then the one about x, then the shift.
    glTranslatef(g_dragTranslation.x + g_translation.x, g_dragTranslation.y + g_translation.y,
                 g_dragTranslation.z + g_translation.z);
    glRotatef(g_dragRotation.x + g_rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(g_dragRotation.y + g_rotation.y, 0.0f, 1.0f, 0.0f);
    if (view.m_bLit)
    {
        bench.m_head.m_pMesh->SetMaterial(0xFF000000);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // OpenGL keeps just the address and reads the floats during glDrawArrays, so the vectors must
    // stay unchanged until then. Stride 0 means tightly packed; the count is in vertices, hence
    // the division by three.
    glVertexPointer(3, GL_FLOAT, 0, bench.m_triPositions.data());
    glNormalPointer(GL_FLOAT, 0, bench.m_triNormals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(bench.m_triPositions.size() / 3));
    glVertexPointer(3, GL_FLOAT, 0, bench.m_quadPositions.data());
    glNormalPointer(GL_FLOAT, 0, bench.m_quadNormals.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(bench.m_quadPositions.size() / 3));
    // The array switches belong to the context, which Render draws with too, so they are turned
    // off again.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    glFlush();
    SwapBuffers(view.m_hDC);
}

void SetMode(bool lit)
{
    if (lit)
    {
        g_bench->m_view.SetLit();
    }
    else
    {
        g_bench->m_view.SetUnlit();
    }
}

// The CPU time of every thread of the process, the rasteriser's included: on a busy
// machine a steadier figure than the wall clock.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Three patches of 10,000 faces on the side the camera sees, as a user sweeps them: cheeks
// and brow. Rings alternate quads (one face a segment) with pairs of triangles.
std::vector<DWORD> PatchFaces(int firstSegment, int firstRing)
{
    std::vector<DWORD> faces;
    // Two bands yield 100 + 200 faces over 100 segments. From an even first ring, 33 such pairs
    // give 9,900 and one more quad band completes 10,000, so a patch spans 67 rings.
    for (int r = firstRing; r < kRings && faces.size() < 10000; ++r)
    {
        // Number of faces before ring r: a quad band and a triangle band together hold three per
        // segment. For r = 91 that is 45 * 1440 + 480 = 65,280.
        const int ringStart = r / 2 * kSegments * 3 + (r % 2) * kSegments;
        for (int s = firstSegment; s < firstSegment + 100 && faces.size() < 10000; ++s)
        {
            if (r % 2 == 0)
            {
                faces.push_back(static_cast<DWORD>(ringStart + s));
            }
            else
            {
                // A segment's two triangles are neighbours in the numbering: in ring 91, segment
                // 40 has faces 65,360 and 65,361.
                faces.push_back(static_cast<DWORD>(ringStart + 2 * s));
                faces.push_back(static_cast<DWORD>(ringStart + 2 * s + 1));
            }
        }
    }
    return faces;
}

// Three clusters spread over the whole head, front and back: cluster k holds the faces f
// with f mod 21 = 7k, one face in seven in all.
void InstallScatteredClusters()
{
    const COLORREF colors[] = {RGB(255, 230, 96), RGB(96, 200, 255), RGB(255, 96, 160)};
    const int nFaces = g_bench->m_head.m_pMesh->m_nFaces;
    for (int k = 0; k < 3; ++k)
    {
        auto* cluster = new Cluster;
        cluster->m_name = "scattered";
        cluster->m_color = colors[k];
        for (int f = 7 * k; f < nFaces; f += 21)
        {
            cluster->m_faces.Add(static_cast<DWORD>(f));
        }
        theApp.AddCluster(cluster);
    }
    theApp.m_pCurrentCluster = static_cast<Cluster*>(theApp.m_clusters.GetAt(1));
}

// theApp owns the clusters: the next InstallBlendShapes releases them.
void InstallClusters()
{
    // The first two patches cover rings 90 to 156 side by side, segments 40 to 139 and 140 to 239.
    // The third starts at ring 160, so no face belongs to two patches.
    const struct
    {
        int m_nSegment, m_nRing;
        COLORREF m_color;
    } patches[] = {
        {40, 90, RGB(255, 230, 96)}, {140, 90, RGB(96, 200, 255)}, {90, 160, RGB(255, 96, 160)}};
    for (const auto& patch : patches)
    {
        auto* cluster = new Cluster;
        cluster->m_name = "patch";
        cluster->m_color = patch.m_color;
        for (DWORD f : PatchFaces(patch.m_nSegment, patch.m_nRing))
        {
            cluster->m_faces.Add(f);
        }
        theApp.AddCluster(cluster);
    }
    // Index 1 is the second patch, provided the list was empty before; the InstallBlendShapes call
    // ahead of this one sees to that.
    theApp.m_pCurrentCluster = static_cast<Cluster*>(theApp.m_clusters.GetAt(1));
}

void BM_Render(benchmark::State& state, bool lit, bool blend)
{
    SetMode(lit);
    InstallBlendShapes(blend);
    // Without a pending camera change Render skips the face rectangles, so the loop times drawing
    // alone; BM_DragFrame measures the other case.
    g_viewChanged = false;
    const double start = ProcessCpuMs();
    for (auto _ : state)
    {
        g_bench->m_view.Render();
        // Waits until the drawing is complete. Without it, work still queued would fall outside
        // the measurement or into the next iteration.
        glFinish();
    }
    state.counters["all_threads_cpu_ms"] = (ProcessCpuMs() - start) / state.iterations();
    // A run without blend shapes must not leave them off for the benchmarks after it.
    InstallBlendShapes(true);
}

// The frame with and without the cluster colours, one after the other in every iteration,
// so that a load on the machine weighs on both alike.
void BM_ClusterColors(benchmark::State& state, bool lit, bool scattered)
{
    SetMode(lit);
    InstallBlendShapes(true);
    if (scattered)
    {
        InstallScatteredClusters();
    }
    else
    {
        InstallClusters();
    }
    g_viewChanged = false;
    CSelWnd& view = g_bench->m_view;
    double wall[2] = {0.0, 0.0};
    double cpu[2] = {0.0, 0.0};
    QElapsedTimer timer;
    for (auto _ : state)
    {
        for (int with = 0; with < 2; ++with)
        {
            view.m_bClusterColors = with;
            const double start = ProcessCpuMs();
            timer.start();
            view.Render();
            glFinish();
            wall[with] += static_cast<double>(timer.nsecsElapsed()) / 1e6;
            cpu[with] += ProcessCpuMs() - start;
        }
    }
    view.m_bClusterColors = TRUE;
    const auto n = static_cast<double>(state.iterations());
    state.counters["without_ms"] = wall[0] / n;
    state.counters["with_ms"] = wall[1] / n;
    state.counters["ratio"] = wall[0] > 0.0 ? wall[1] / wall[0] : 0.0;
    state.counters["cpu_ratio"] = cpu[0] > 0.0 ? cpu[1] / cpu[0] : 0.0;
    InstallBlendShapes(true);
}

// The frame and the reference in turn in every iteration, as BM_ClusterColors does.
void BM_FrameBesideReference(benchmark::State& state, bool lit)
{
    SetMode(lit);
    // Render must draw the same three shapes that were baked into the reference arrays, or the two
    // would differ in geometry.
    InstallBlendShapes(true);
    g_viewChanged = false;
    double wall[2] = {0.0, 0.0};
    double cpu[2] = {0.0, 0.0};
    QElapsedTimer timer;
    for (auto _ : state)
    {
        for (int reference = 0; reference < 2; ++reference)
        {
            const double start = ProcessCpuMs();
            timer.start();
            // Slot 0 is the view's own Render and slot 1 the vertex arrays, so the ratio below is
            // frame over reference.
            if (reference)
            {
                RenderVertexArrays(*g_bench);
            }
            else
            {
                g_bench->m_view.Render();
            }
            glFinish();
            wall[reference] += static_cast<double>(timer.nsecsElapsed()) / 1e6;
            cpu[reference] += ProcessCpuMs() - start;
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = wall[0] / n;
    state.counters["reference_ms"] = wall[1] / n;
    state.counters["ratio"] = wall[1] > 0.0 ? wall[0] / wall[1] : 0.0;
    state.counters["cpu_ratio"] = cpu[1] > 0.0 ? cpu[0] / cpu[1] : 0.0;
}

// Installs no shapes, since the deformation is already in the arrays; lighting is the one thing
// that varies between its two registrations.
void BM_VertexArrays(benchmark::State& state, bool lit)
{
    SetMode(lit);
    const double start = ProcessCpuMs();
    for (auto _ : state)
    {
        RenderVertexArrays(*g_bench);
        glFinish();
    }
    state.counters["all_threads_cpu_ms"] = (ProcessCpuMs() - start) / state.iterations();
}

// Makes no OpenGL call. It deforms a vertex anew for each corner that uses it, 720,000 times per
// iteration, and includes the gathering of the active slots in the time. It relies on the shapes
// left installed by the benchmark before it.
void BM_BlendSum(benchmark::State& state)
{
    const CMesh& mesh = *g_bench->m_head.m_pMesh;
    for (auto _ : state)
    {
        CBlendSlots active;
        GatherBlendSlots(active);
        float sum = 0.0f;
        for (int f = 0; f < mesh.m_nFaces; ++f)
        {
            const int n = mesh.m_faceSizes.GetAt(f);
            const int* V = mesh.m_faceVertices[f];
            for (int c = 0; c < n; ++c)
            {
                sum += DeformVertex(active, mesh.m_vertices[V[c]], V[c]).y;
            }
        }
        // Makes the sum count as used, so that the optimiser cannot drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RefreshFaceRects(benchmark::State& state)
{
    CSelWnd& view = g_bench->m_view;
    // RefreshFaceRects is called here outside Render, so the context and the camera's matrix have
    // to be set up by hand, in the same order as in RenderVertexArrays.
    wglMakeCurrent(view.m_hDC, view.m_hRC);
    for (auto _ : state)
    {
        g_dragRotation.y += 0.25f; // a camera change
        glPushMatrix();
        glTranslatef(g_dragTranslation.x + g_translation.x, g_dragTranslation.y + g_translation.y,
                     g_dragTranslation.z + g_translation.z);
        glRotatef(g_dragRotation.x + g_rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(g_dragRotation.y + g_rotation.y, 0.0f, 1.0f, 0.0f);
        view.RefreshFaceRects();
        glPopMatrix();
    }
    // Undoes the accumulated turn and computes the rectangles once more, untimed, because the pick
    // benchmark that comes next works with the view's rectangles.
    g_dragRotation = CVector3();
    glPushMatrix();
    glTranslatef(g_translation.x, g_translation.y, g_translation.z);
    view.RefreshFaceRects();
    glPopMatrix();
}

// A point at or below the centre where a pick appends a face, so that the benchmark
// measures whole picks.
CPoint PickPoint()
{
    // Tries pixels downwards from (400, 300) to the window's lower edge and takes the first where
    // PickFace returns no negative number. If none does, the centre is returned. A pick needs a
    // current cluster to append to, so the bench's own is lent for the search.
    CSelWnd& view = g_bench->m_view;
    theApp.m_pCurrentCluster = &g_bench->m_cluster;
    CPoint point(kWidth / 2, kHeight / 2);
    for (int y = kHeight / 2; y < kHeight; ++y)
    {
        g_bench->m_cluster.m_faces.SetSize(0);
        if (view.PickFace(kWidth / 2, y) >= 0)
        {
            point = CPoint(kWidth / 2, y);
            break;
        }
    }
    g_bench->m_cluster.m_faces.SetSize(0);
    theApp.m_pCurrentCluster = nullptr;
    return point;
}

void BM_PickFace(benchmark::State& state)
{
    CSelWnd& view = g_bench->m_view;
    const CPoint point = PickPoint();
    theApp.m_pCurrentCluster = &g_bench->m_cluster;
    int appended = 0;
    for (auto _ : state)
    {
        // Emptied in each iteration, so the cluster does not grow with the iteration count and
        // each pick does the same work.
        g_bench->m_cluster.m_faces.SetSize(0);
        appended += view.PickFace(point.x, point.y) >= 0 ? 1 : 0;
    }
    // Counted after the timed loop: how many face rectangles contain the point, as a measure of
    // how crowded the spot is.
    int candidates = 0;
    for (int i = 0; i < view.m_nFaceRects; ++i)
    {
        candidates += PtInRect(&view.m_faceRects[i], point) ? 1 : 0;
    }
    state.counters["faces_under_cursor"] = candidates;
    // 1 if each iteration's pick appended a face, otherwise 0, which tells that some of the timed
    // picks ended without one.
    state.counters["appended"] = appended == static_cast<int>(state.iterations()) ? 1 : 0;
    theApp.m_pCurrentCluster = nullptr;
}

// The frames of a Ctrl-drag: each one after a camera change, so that Render recomputes the
// face rectangles beside its drawing; against frame/lit, what a drag adds to a frame.
void BM_DragFrame(benchmark::State& state)
{
    SetMode(true);
    for (auto _ : state)
    {
        // A quarter of a degree per frame, so no two successive frames show the same view.
        g_dragRotation.y += 0.25f;
        g_viewChanged = true;
        g_bench->m_view.Render();
        glFinish();
    }
    // Returns to the undragged view and draws one more frame outside the loop, so the rectangles
    // fit the view again.
    g_dragRotation = CVector3();
    g_viewChanged = true;
    g_bench->m_view.Render();
    glFinish();
}

// Prints the library's usual table while keeping times and counters by benchmark name, from which
// main composes its summary once the runs are over.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    CCollectingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // With --benchmark_repetitions, the median stands for the runs.
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
            {
                // function_name is the name as registered, without the suffix that UseRealTime
                // adds, so main can look up "frame/lit" directly. The time is in the unit set at
                // registration.
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
                for (const auto& [key, counter] : run.counters)
                {
                    m_counters[run.run_name.function_name + "." + key] = counter.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0.0 for a benchmark that did not run, for instance one left out by a filter option;
    // main omits summary lines on that value.
    double Time(const std::string& name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

    // Counters are stored under the joined name, such as "in_turn/lit.frame_ms".
    double Counter(const std::string& name, const std::string& key) const
    {
        auto it = m_counters.find(name + "." + key);
        return it == m_counters.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_counters;
};

// Keeps Qt's events flowing while it waits, since the window's exposure arrives as one. It gives
// up after five seconds and then asks the condition once more for its answer.
bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}
} // namespace

int main(int argc, char** argv)
{
    KeepHeapForFrames();
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    // The one refused pick of a face beyond a cluster's range must not wait for a person.
    CMessageBoxSeam::BeginRecording();

    CBench bench;
    g_bench = &bench;
    bench.m_head = MakeHead();
    if (!bench.m_frame.Create(nullptr, "render bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              RECT{20, 20, 20 + kWidth, 20 + kHeight}, nullptr, 0) ||
        !bench.m_view.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE,
                             RECT{0, 0, kWidth, kHeight}, &bench.m_frame, 157) ||
        !bench.m_view.m_hRC)
    {
        std::fprintf(stderr, "velmora-render-bench: no OpenGL window (run under a display)\n");
        return 1;
    }
    if (!WaitUntil([&] { return bench.m_view.GetNativeWindow()->isExposed(); }))
    {
        std::fprintf(stderr, "velmora-render-bench: the window is never exposed\n");
        return 1;
    }
    bench.m_view.SetMesh(bench.m_head.m_pMesh.get());
    InstallBlendShapes(true);
    BuildDeformedCopy(bench);
    bench.m_view.Render(); // the first frame computes the face rectangles
    glFinish();

    CString vendor, renderer, version, extensions;
    bench.m_view.GetGLInfo(vendor, renderer, version, extensions);
    std::printf("OpenGL: %s, %s\n", static_cast<LPCTSTR>(renderer), static_cast<LPCTSTR>(version));
    std::printf("head: %d faces (%d triangles, %d quads), %d vertices, 3 blend shapes at "
                "0.3/0.5/0.7; window %d x %d\n",
                bench.m_head.m_pMesh->m_nFaces, bench.m_head.m_nTriangles, bench.m_head.m_nQuads,
                bench.m_head.m_pMesh->m_nVertices, kWidth, kHeight);
    std::fflush(stdout);

    auto ms = [](benchmark::internal::Benchmark* b)
    { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("frame/lit", BM_Render, true, true));
    ms(benchmark::RegisterBenchmark("reference/lit", BM_VertexArrays, true));
    ms(benchmark::RegisterBenchmark("frame/wireframe", BM_Render, false, true));
    ms(benchmark::RegisterBenchmark("reference/wireframe", BM_VertexArrays, false));
    ms(benchmark::RegisterBenchmark("in_turn/lit", BM_FrameBesideReference, true));
    ms(benchmark::RegisterBenchmark("in_turn/wireframe", BM_FrameBesideReference, false));
    ms(benchmark::RegisterBenchmark("cluster_colors/lit", BM_ClusterColors, true, false));
    ms(benchmark::RegisterBenchmark("cluster_colors/wireframe", BM_ClusterColors, false, false));
    ms(benchmark::RegisterBenchmark("cluster_colors_scattered/lit", BM_ClusterColors, true, true));
    ms(benchmark::RegisterBenchmark("cluster_colors_scattered/wireframe", BM_ClusterColors, false,
                                    true));
    ms(benchmark::RegisterBenchmark("frame/lit_without_blend_shapes", BM_Render, true, false));
    ms(benchmark::RegisterBenchmark("blend_sum_alone", BM_BlendSum));
    ms(benchmark::RegisterBenchmark("refresh_face_rects", BM_RefreshFaceRects));
    benchmark::RegisterBenchmark("pick_face", BM_PickFace)->Unit(benchmark::kMicrosecond);
    ms(benchmark::RegisterBenchmark("drag_frame/lit", BM_DragFrame));

    CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // One line a row: what was measured, its target, and the verdict.
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    auto ratio = [&](const char* frame, const char* reference, double target)
    {
        double r = reporter.Time(reference);
        if (r > 0.0 && reporter.Time(frame) > 0.0)
        {
            const double value = reporter.Time(frame) / r;
            std::printf("%-34s %8.2f ms / %s %8.2f ms = %.2f (target: at most %.2f): %s\n", frame,
                        reporter.Time(frame), reference, r, value, target,
                        verdict(value <= target));
        }
    };
    ratio("frame/lit", "reference/lit", 1.15);
    ratio("frame/wireframe", "reference/wireframe", 1.15);
    for (const char* mode : {"lit", "wireframe"})
    {
        const std::string name = std::string("in_turn/") + mode;
        if (reporter.Counter(name, "reference_ms") > 0.0)
        {
            const double value = reporter.Counter(name, "ratio");
            std::printf("%-34s %8.2f ms frame / %8.2f ms reference = %.2f, CPU of all threads "
                        "%.2f (target: at most 1.15): %s\n",
                        name.c_str(), reporter.Counter(name, "frame_ms"),
                        reporter.Counter(name, "reference_ms"), value,
                        reporter.Counter(name, "cpu_ratio"), verdict(value <= 1.15));
        }
    }
    for (const char* layout : {"cluster_colors/", "cluster_colors_scattered/"})
    {
        for (const char* mode : {"lit", "wireframe"})
        {
            const std::string name = std::string(layout) + mode;
            if (reporter.Counter(name, "without_ms") > 0.0)
            {
                const double value = reporter.Counter(name, "ratio");
                std::printf("%-34s %8.2f ms with / %8.2f ms without = %.2f, CPU of all threads "
                            "%.2f (target: at most 1.05): %s\n",
                            name.c_str(), reporter.Counter(name, "with_ms"),
                            reporter.Counter(name, "without_ms"), value,
                            reporter.Counter(name, "cpu_ratio"), verdict(value <= 1.05));
            }
        }
    }
    if (reporter.Time("refresh_face_rects") > 0.0)
    {
        std::printf("%-34s %8.2f ms (target: under 8): %s\n", "refresh_face_rects",
                    reporter.Time("refresh_face_rects"),
                    verdict(reporter.Time("refresh_face_rects") < 8.0));
    }
    if (reporter.Time("pick_face") > 0.0)
    {
        std::printf("%-34s %8.4f ms (target: under 0.1): %s\n", "pick_face",
                    reporter.Time("pick_face") / 1000.0,
                    verdict(reporter.Time("pick_face") / 1000.0 < 0.1));
    }
    if (reporter.Time("drag_frame/lit") > 0.0 && reporter.Time("frame/lit") > 0.0)
    {
        std::printf("%-34s %8.2f ms / frame/lit %8.2f ms = %.2f (report only: a Ctrl-drag's "
                    "frame with its face rectangles)\n",
                    "drag_frame/lit", reporter.Time("drag_frame/lit"), reporter.Time("frame/lit"),
                    reporter.Time("drag_frame/lit") / reporter.Time("frame/lit"));
    }

    InstallBlendShapes(false);
    bench.m_view.SetMesh(nullptr);
    bench.m_view.DestroyWindow();
    bench.m_frame.DestroyWindow();
    return 0;
}
