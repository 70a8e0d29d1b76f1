// libFuzzer target: arbitrary bytes as a cluster file, imported for a fixed head (a
// triangle and a quad over five vertices, the head of the cluster file tests) the way
// Import Clusters takes a file: Parse, then Fits. What must hold:
//
//   - a file refused by either says why (m_error), and a refused Parse keeps no cluster;
//   - a file imported is imported exactly: exported again for the same head (Write) it
//     is accepted again, with the same head path and the same clusters (names, colours,
//     faces in order with their repeats), and exporting those gives the same bytes.
//
// Any breach aborts with its description; sanitizers report the rest.
#include "CMesh.h"
#include "CClusterFile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
const CMesh& Head()
{
    static const std::unique_ptr<CMesh> head = []
    {
        auto mesh = std::make_unique<CMesh>();
        mesh->Allocate(2, 5, 0, 0);
        for (int v = 0; v < 5; ++v)
        {
            mesh->AddVertex(static_cast<float>(v), 0.0f, 0.0f);
        }
        const int triangle[] = {1, 2, 3};
        const int quad[] = {2, 4, 5, 3};
        mesh->AddFace(3, triangle);
        mesh->AddFace(4, quad);
        return mesh;
    }();
    return *head;
}

bool SameClusters(const std::vector<CClusterFileEntry>& a, const std::vector<CClusterFileEntry>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].m_name != b[i].m_name || a[i].m_color != b[i].m_color ||
            a[i].m_faces != b[i].m_faces)
        {
            return false;
        }
    }
    return true;
}

std::string Check(const std::string& bytes)
{
    const CMesh& head = Head();
    CClusterFile file;
    if (!file.Parse(bytes))
    {
        if (file.m_error.IsEmpty())
        {
            return "a refused file says nothing";
        }
        return file.m_clusters.empty() ? "" : "a refused file kept clusters";
    }
    if (!file.Fits(&head))
    {
        return file.m_error.IsEmpty() ? "a file for another head says nothing" : "";
    }
    std::string exported;
    if (!file.Write(&head, file.m_headPath, file.m_clusters, exported))
    {
        return "clusters imported cannot be exported: " + file.m_error.str();
    }
    CClusterFile again;
    if (!again.Parse(exported) || !again.Fits(&head))
    {
        return "an exported file is refused: " + again.m_error.str();
    }
    if (again.m_headPath != file.m_headPath)
    {
        return "export and import changed the head's path";
    }
    if (!SameClusters(again.m_clusters, file.m_clusters))
    {
        return "export and import changed the clusters";
    }
    std::string twice;
    if (!again.Write(&head, again.m_headPath, again.m_clusters, twice) || twice != exported)
    {
        return "the same clusters exported twice give other bytes";
    }
    return "";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string fault = Check(std::string(reinterpret_cast<const char*>(data), size));
    if (!fault.empty())
    {
        std::fprintf(stderr, "velmora fuzz fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
