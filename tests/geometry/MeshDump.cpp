/*
 * Turns a mesh into text and checks that its counts, lists and slots agree; both entry points
 * return strings, so a failed comparison in a test prints what differs. DumpMesh walks the arrays
 * by the mesh's own counts and does not check them, while CheckMesh tests them one against another
 * and stops at the first mismatch. Both only read the mesh and keep nothing between calls.
 */
#include "MeshDump.h"

#include "CMesh.h"

#include <cstdio>

namespace
{
std::string Vector(const char* tag, const CVector3& v)
{
    char text[128];
    // Nine significant digits tell any two different floats apart, and %g drops trailing zeros:
    // 1.0f prints as 1, 0.1f as 0.100000001.
    std::snprintf(text, sizeof text, "%s %.9g %.9g %.9g\n", tag, v.x, v.y, v.z);
    return text;
}

std::string List(const int* list, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
    {
        text += i ? " " : "";
        text += std::to_string(list[i]);
    }
    return text;
}
} // namespace

std::string DumpMesh(const CMesh& mesh)
{
    std::string text;
    for (int i = 0; i < mesh.m_nVertices; ++i)
    {
        text += Vector("v", mesh.m_vertices[i]);
    }
    for (int i = 0; i < mesh.m_nTexCoords; ++i)
    {
        text += Vector("vt", mesh.m_texCoords[i]);
    }
    for (int i = 0; i < mesh.m_nNormals; ++i)
    {
        text += Vector("vn", mesh.m_normals[i]);
    }
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        int n = mesh.m_faceSizes[f];
        text += "f ";
        text += List(mesh.m_faceVertices[f], n);
        if (mesh.m_faceTexCoords[f])
        {
            text += " | t ";
            text += List(mesh.m_faceTexCoords[f], n);
        }
        if (mesh.m_faceNormals[f])
        {
            text += " | n ";
            text += List(mesh.m_faceNormals[f], n);
        }
        text += "\n";
    }
    // No line feed follows the counts, so expected text must end without one unless a "null" line
    // comes after.
    text += "counts " + std::to_string(mesh.m_nFaces) + " " +
            std::to_string(mesh.m_nFaceTexCoords) + " " + std::to_string(mesh.m_nFaceNormals);
    std::string absent;
    if (!mesh.m_vertices)
    {
        absent += " v";
    }
    if (!mesh.m_texCoords)
    {
        absent += " vt";
    }
    if (!mesh.m_normals)
    {
        absent += " vn";
    }
    if (!absent.empty())
    {
        text += "\nnull";
        text += absent;
    }
    return text;
}

std::string CheckMesh(const CMesh& mesh, int nSlots)
{
    // Comes first because the face loop below indexes m_faceSizes up to m_nFaces.
    if (mesh.m_faceSizes.GetSize() != mesh.m_nFaces)
    {
        return "m_faceSizes has " + std::to_string(mesh.m_faceSizes.GetSize()) + " entries";
    }
    if (mesh.m_nFaces > 0 && !mesh.m_faceVertices)
    {
        return "faces without slot arrays";
    }
    int texLists = 0;
    int normalLists = 0;
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        int n = mesh.m_faceSizes[f];
        const int* lists[3] = {mesh.m_faceVertices[f], mesh.m_faceTexCoords[f],
                               mesh.m_faceNormals[f]};
        const int limits[3] = {mesh.m_nVertices, mesh.m_nTexCoords, mesh.m_nNormals};
        if (!lists[0])
        {
            return "face " + std::to_string(f) + " has no vertex list";
        }
        texLists += lists[1] ? 1 : 0;
        normalLists += lists[2] ? 1 : 0;
        for (int l = 0; l < 3; ++l)
        {
            // A null list skips the loop. With 3 vertices, indices 0 to 2 pass and 3 is reported;
            // list 0 is vertices, 1 texture coordinates, 2 normals.
            for (int i = 0; lists[l] && i < n; ++i)
            {
                if (lists[l][i] < 0 || lists[l][i] >= limits[l])
                {
                    return "face " + std::to_string(f) + " list " + std::to_string(l) + " index " +
                           std::to_string(lists[l][i]) + " out of range";
                }
            }
        }
    }
    if (texLists != mesh.m_nFaceTexCoords || normalLists != mesh.m_nFaceNormals)
    {
        return "list counts do not match the slots";
    }
    // The slot arrays must hold at least nSlots entries. With nSlots 2 and one face, slot 1 must
    // be null in all three arrays.
    for (int f = mesh.m_nFaces; f < nSlots; ++f)
    {
        if (mesh.m_faceVertices[f] || mesh.m_faceTexCoords[f] || mesh.m_faceNormals[f])
        {
            return "slot " + std::to_string(f) + " past the faces is set";
        }
    }
    return "";
}
