/*
 * Works out the mixed head's positions in the head file's frame. MarkDrawnVertices first notes
 * which kinds of face draw each vertex; MixHeadVertices then gathers the blend slots once and
 * places each vertex deformed or at rest. When the mesh holds file positions the sum starts from
 * those; otherwise it starts from the centred vertex and the file offset is added back. Both
 * failure paths empty the positions and fill in the error text.
 */
#include "MixedHead.h"

#include "BlendDeform.h"
#include "CMesh.h"

#include <cmath>
#include <new>

namespace
{
// Bits, so that marks add up: a vertex drawn both ways holds 3 and an undrawn one 0. Neither
// equals kDrawnAtRest, so both take the deformed position.
enum : unsigned char
{
    kDrawnDeformed = 1, // by a triangle or a quad
    kDrawnAtRest = 2,   // by a face of more than four corners
};

// How the faces draw each vertex, as DrawFace decides: faces of fewer than three
// corners, or with a corner outside the mesh, draw nothing.
void MarkDrawnVertices(const CMesh& head, std::vector<unsigned char>& drawn)
{
    for (int f = 0; f < head.m_nFaces; ++f)
    {
        const int n = head.m_faceSizes.GetAt(f);
        const int* V = head.m_faceVertices[f];
        if (n < 3 || !V)
        {
            continue;
        }
        bool inside = true;
        for (int c = 0; c < n && inside; ++c)
        {
            // A negative index turns into a huge unsigned value, so one comparison rejects both
            // ends.
            inside = static_cast<unsigned>(V[c]) < static_cast<unsigned>(head.m_nVertices);
        }
        if (!inside)
        {
            continue;
        }
        // Marks are set only after all corners have passed, so a rejected face leaves none behind.
        const unsigned char how = n <= 4 ? kDrawnDeformed : kDrawnAtRest;
        for (int c = 0; c < n; ++c)
        {
            drawn[static_cast<size_t>(V[c])] |= how;
        }
    }
}

float InFileFrame(float drawn, float offset)
{
    return static_cast<float>(static_cast<double>(drawn) + static_cast<double>(offset));
}

// The file's own position of vertex v plus its weighted deltas, summed in double and
// stored once: with every weight 0 it is the file's number exactly.
CVector3 MixFromFile(const CBlendSlots& active, const float* file, int v, bool deformed)
{
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    for (int k = 0; deformed && k < active.m_nSlots; ++k)
    {
        // A slot may hold fewer deltas than the head has vertices: with a count of 100 it moves
        // vertices 0 to 99 only.
        if (v < active.m_counts[k])
        {
            const CVector3& d = active.m_deltas[k][v];
            const double w = active.m_weights[k];
            sx += w * d.x;
            sy += w * d.y;
            sz += w * d.z;
        }
    }
    return CVector3(static_cast<float>(sx + file[0]), static_cast<float>(sy + file[1]),
                    static_cast<float>(sz + file[2]));
}
} // namespace

bool MixHeadVertices(const CMesh& head, std::vector<CVector3>& positions, CString& error)
{
    positions.clear();
    const size_t count = head.m_nVertices > 0 ? static_cast<size_t>(head.m_nVertices) : 0;
    std::vector<unsigned char> drawn;
    try
    {
        drawn.assign(count, 0);
        positions.resize(count);
    }
    catch (const std::bad_alloc&)
    {
        positions.clear();
        positions.shrink_to_fit();
        // 13 bytes a vertex: three floats and one mark, so a million vertices report 13 MB.
        error.Format("not enough memory to mix the head: %d vertices need about %.0f MB",
                     head.m_nVertices, static_cast<double>(count) * 13.0 / 1e6);
        return false;
    }
    MarkDrawnVertices(head, drawn);
    CBlendSlots active;
    GatherBlendSlots(active);
    const CVector3 offset = head.m_fileOffset;
    const bool fromFile = head.HasFilePositions();
    for (size_t i = 0; i < count; ++i)
    {
        const int v = static_cast<int>(i);
        const bool deformed = drawn[i] != kDrawnAtRest;
        CVector3& out = positions[i];
        if (fromFile)
        {
            // Three floats a vertex: vertex 2 starts at index 6.
            out = MixFromFile(active, &head.m_filePositions[3 * i], v, deformed);
        }
        else
        {
            const CVector3& rest = head.m_vertices[i];
            const CVector3 p = deformed ? DeformVertex(active, rest, v) : rest;
            out.x = InFileFrame(p.x, offset.x);
            out.y = InFileFrame(p.y, offset.y);
            out.z = InFileFrame(p.z, offset.z);
        }
        if (std::isinf(out.x) || std::isinf(out.y) || std::isinf(out.z))
        {
            positions.clear();
            // OBJ files count vertices from 1, hence v + 1.
            error.Format("vertex %d of the mixed head lies beyond the range of an OBJ "
                         "number (the weighted blend shapes move it too far)",
                         v + 1);
            return false;
        }
    }
    return true;
}
