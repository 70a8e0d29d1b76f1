// velmora-inspect: what the OBJ reader makes of files, one JSON object per line.
//
//   velmora-inspect FILE...                 counts, corner histogram, box, problems
//   velmora-inspect --head HEAD FILE...     also: is each FILE a blend shape of HEAD?
//   velmora-inspect --clusters FILE --head HEAD   does the cluster FILE fit HEAD?
//
// Exit status: 0 when every file was read (and, with --head, every file fits the head),
// 1 otherwise, 2 for a usage error.
#include "CMesh.h"
#include "CObjReader.h"
#include "CClusterFile.h"
#include "Json.h"
#include "MeshTopology.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// Printed by PrintHelp with a line break after it and by Usage inside parentheses, so the text
// carries no newline of its own.
const char kUsage[] =
    "usage: velmora-inspect [--head HEAD] FILE... | --clusters FILE --head HEAD | --version";

// Goes to stdout, because help that was asked for is the program's result; Usage writes its errors
// to stderr.
void PrintHelp()
{
    std::printf("%s\n", kUsage);
    // The help text is itself the printf format string, so a percent sign added to it has to be
    // doubled.
    std::printf(
        "\n"
        "Reads each Wavefront OBJ FILE as Velmora does and prints one JSON object per file on\n"
        "one line: the element and list counts, the number of faces of each corner count,\n"
        "the bounding box (null for a mesh without faces) and the problems the reader\n"
        "recorded (what it skipped, truncated or replaced, with the line). A file that cannot\n"
        "be read gives \"error\" with the reason.\n"
        "\n"
        "  --head HEAD   also check each FILE as a blend shape of HEAD: \"compatible\" (same\n"
        "                vertex and normal counts) and \"maxDelta\", the largest distance\n"
        "                between a vertex and the head's after both are centred.\n"
        "                \"sameFaces\": the head's faces, each with the head's vertex\n"
        "                indices in the head's order; when not, \"firstFaceDifference\"\n"
        "                numbers the first face that differs (1 for the first face).\n"
        "                \"permutedVertices\": the head's own positions in another order.\n"
        "                A FILE fits the head when it is compatible, has the same faces\n"
        "                and its vertices are not permuted.\n"
        "  --clusters FILE --head HEAD\n"
        "                check the cluster file FILE (File, Export Clusters) against HEAD:\n"
        "                \"compatible\" (its vertex and face counts and topology fingerprint\n"
        "                are HEAD's), \"reason\" when not, and each cluster's \"name\" and\n"
        "                its numbers of \"faces\" and \"vertices\".\n"
        "  --help        show this help.\n"
        "  --version     print the version.\n"
        "  --            every argument after it is a FILE.\n"
        "\n"
        "Exit status: 0 when every file was read (and fits the head), 1 otherwise, 2 for a\n"
        "usage error.\n");
}

// The outcome of one read, kept after the reader is gone. The mesh can be null and the error can
// be set independently of it, so callers test both before they count a file as read. The
// unique_ptr makes the struct movable but not copyable.
struct CLoaded
{
    std::unique_ptr<CMesh> m_pMesh;
    CString m_error;
    std::vector<CMeshProblem> m_problems;
};

// Reads one OBJ file with a reader of its own, so no error or problem carries over from one file
// to the next. Failure is not returned separately; it shows in the mesh pointer and the error
// text.
CLoaded Load(const std::string& path)
{
    CLoaded loaded;
    CObjReader reader;
    reader.Load(path.c_str());
    // Detach hands the mesh over to the unique_ptr, which deletes it; the mesh has to outlive the
    // reader, a local of this function.
    loaded.m_pMesh.reset(reader.Detach());
    loaded.m_error = reader.m_error;
    loaded.m_problems = reader.m_problems;
    return loaded;
}

// Three numbers in the order x, y, z. A component that is not finite becomes null through
// JsonFloat, so the array still has three entries.
CJsonValue Vector(const CVector3& v)
{
    CJsonValue array = CJsonValue::Array();
    array.Append(JsonFloat(v.x)).Append(JsonFloat(v.y)).Append(JsonFloat(v.z));
    return array;
}

// Builds the part of a file's line that does not depend on a head. Without a mesh the object holds
// just "file" and the error, if there is one; with a mesh and an error it holds the counts and the
// error. In main it runs before MaxDelta moves the mesh, so the box is the one of the positions as
// read.
CJsonValue Describe(const std::string& path, CLoaded& loaded)
{
    CJsonValue json = CJsonValue::Object();
    json.AddMember("file", JsonText(path));
    CMesh* mesh = loaded.m_pMesh.get();
    if (mesh)
    {
        json.AddMember("vertices", JsonCount(mesh->m_nVertices))
            .AddMember("normals", JsonCount(mesh->m_nNormals))
            .AddMember("texCoords", JsonCount(mesh->m_nTexCoords))
            .AddMember("faces", JsonCount(mesh->m_nFaces))
            .AddMember("faceTexCoordLists", JsonCount(mesh->m_nFaceTexCoords))
            .AddMember("faceNormalLists", JsonCount(mesh->m_nFaceNormals));
        // Histogram from corner count to number of faces. The int key gives numeric order, where
        // text keys would put "10" before "9". Two triangles and a quad give {"3":2,"4":1}.
        std::map<int, int> corners;
        for (int f = 0; f < mesh->m_nFaces; ++f)
        {
            ++corners[mesh->m_faceSizes[f]];
        }
        CJsonValue cornerCounts = CJsonValue::Object();
        for (const auto& [count, faces] : corners)
        {
            cornerCounts.AddMember(std::to_string(count), JsonCount(faces));
        }
        json.AddMember("corners", std::move(cornerCounts));
        CVector3 min;
        CVector3 max;
        if (mesh->GetBoundingBox(min, max))
        {
            json.AddMember("bboxMin", Vector(min)).AddMember("bboxMax", Vector(max));
        }
        else
        {
            // Both members are written as null, so a line that describes a mesh has the same keys
            // whether or not there is a box.
            json.AddMember("bboxMin", CJsonValue()).AddMember("bboxMax", CJsonValue());
        }
        CJsonValue problems = CJsonValue::Array();
        for (const CMeshProblem& p : loaded.m_problems)
        {
            CJsonValue problem = CJsonValue::Object();
            problem.AddMember("line", JsonCount(p.m_nLine))
                .AddMember("message", JsonText(p.m_message.str()));
            problems.Append(std::move(problem));
        }
        json.AddMember("problems", std::move(problems));
    }
    // Tested apart from the mesh, so an error is reported even when the reader also left a mesh
    // behind.
    if (!loaded.m_error.IsEmpty())
    {
        json.AddMember("error", JsonText(loaded.m_error.str()));
    }
    return json;
}

void PrintLine(const CJsonValue& json)
{
    // The newline is joined to the text and written by length in one call, so a percent sign in a
    // path is never read as a format.
    const std::string line = JsonWrite(json, jsonOneLine) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Largest distance between a vertex of the target and the same vertex of the head, both
// centred; null when the vertex counts differ.
CJsonValue MaxDelta(CMesh* head, CMesh* target)
{
    // The counts must match before the loop, since it uses one index for both vertex arrays. Null
    // here means "not comparable", which differs from 0, the result for equal positions or for two
    // meshes without vertices.
    if (!head || !target || head->m_nVertices != target->m_nVertices)
    {
        return CJsonValue();
    }
    // Changes the caller's mesh: the target stays centred afterwards. The head is not centred
    // here, so the caller must have done it already; otherwise a plain offset between the two
    // would count as a difference.
    target->Center();
    double largest = 0.0;
    for (int i = 0; i < target->m_nVertices; ++i)
    {
        const CVector3& a = target->m_vertices[i];
        const CVector3& b = head->m_vertices[i];
        // Widened to double before subtracting, so the difference is not rounded to float.
        // Differences of 3, 4 and 0 give a distance of 5.
        double dx = static_cast<double>(a.x) - b.x;
        double dy = static_cast<double>(a.y) - b.y;
        double dz = static_cast<double>(a.z) - b.z;
        largest = std::max(largest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return CJsonValue::Number(largest);
}

// One line for the cluster file at path checked against the head at headPath; the exit
// status.
int InspectClusters(const std::string& path, const std::string& headPath)
{
    CJsonValue json = CJsonValue::Object();
    json.AddMember("file", JsonText(path)).AddMember("head", JsonText(headPath));
    CClusterFile file;
    // Stays empty as long as nothing has failed. The verdict, the "reason" member and the exit
    // status are all derived from it, so each branch that finds a failure has to leave a text
    // here.
    CString reason;
    bool readable = file.Load(path.c_str());
    if (!readable)
    {
        reason = file.m_error;
    }
    else
    {
        // The head is read only once the cluster file has loaded, so when both are unreadable the
        // reason names the cluster file's error.
        CLoaded head = Load(headPath);
        if (!head.m_pMesh || !head.m_error.IsEmpty())
        {
            reason = CString("the head cannot be read: " + head.m_error.str());
        }
        else if (!file.Fits(head.m_pMesh.get()))
        {
            reason = file.m_error;
        }
    }
    json.AddMember("compatible", CJsonValue::Bool(reason.IsEmpty()));
    if (!reason.IsEmpty())
    {
        json.AddMember("reason", JsonText(reason.str()));
    }
    // Depends on the cluster file alone: the clusters are listed even when the head cannot be read
    // or does not fit.
    if (readable)
    {
        // Each cluster's members in the order of their names.
        CJsonValue clusters = CJsonValue::Array();
        for (const CClusterFileEntry& cluster : file.m_clusters)
        {
            CJsonValue entry = CJsonValue::Object();
            entry.AddMember("faces", JsonCount(static_cast<long long>(cluster.m_faces.size())))
                .AddMember("name", JsonText(cluster.m_name.str()))
                .AddMember("vertices", JsonCount(cluster.m_nVertices));
            clusters.Append(std::move(entry));
        }
        json.AddMember("clusters", std::move(clusters));
    }
    PrintLine(json);
    return reason.IsEmpty() ? 0 : 1;
}

// Returns the usage exit status, so that main can report and leave in one statement.
int Usage(const char* message)
{
    std::fprintf(stderr, "velmora-inspect: %s (%s)\n", message, kUsage);
    return 2;
}
} // namespace

// A read too big for memory is the reader's error in the file's line; what else a file's
// sizes make too big ends the run with exit status 1 and a line on stderr.
int main(int argc, char** argv)
try
{
    std::vector<std::string> files;
    std::string headPath;
    bool haveHead = false;
    std::string clustersPath;
    bool haveClusters = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        // An empty argument and a lone "-" count as file names, as does everything after "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-")
        {
            files.push_back(arg);
        }
        else if (arg == "--")
        {
            optionsEnded = true;
        }
        else if (arg == "--help" || arg == "-h")
        {
            PrintHelp();
            return 0;
        }
        else if (arg == "--version")
        {
            std::printf("velmora-inspect %s\n", VELMORA_VERSION);
            return 0;
        }
        else if (arg == "--head")
        {
            if (i + 1 >= argc)
            {
                return Usage("--head needs a file");
            }
            // The next argument is taken as it stands, even if it starts with a dash. When the
            // option is repeated, the last one wins.
            headPath = argv[++i];
            // Kept apart from the path, so that "--head=" with nothing after it still counts as a
            // head that was given.
            haveHead = true;
        }
        else if (arg == "--clusters")
        {
            if (i + 1 >= argc)
            {
                return Usage("--clusters needs a file");
            }
            clustersPath = argv[++i];
            haveClusters = true;
        }
        else if (arg.rfind("--clusters=", 0) == 0)
        {
            // 11 is the length of "--clusters=", so the rest is the path; for "--head=" below it
            // is 7.
            clustersPath = arg.substr(11);
            haveClusters = true;
        }
        else if (arg.rfind("--head=", 0) == 0)
        {
            headPath = arg.substr(7);
            haveHead = true;
        }
        else
        {
            std::string message = "unknown option " + arg;
            return Usage(message.c_str());
        }
    }
    // Checked after all arguments are parsed, so --head may stand before or after --clusters.
    if (haveClusters)
    {
        if (!haveHead)
        {
            return Usage("--clusters needs --head HEAD");
        }
        if (!files.empty())
        {
            return Usage("--clusters checks one cluster file and takes no other FILE");
        }
        return InspectClusters(clustersPath, headPath);
    }
    if (files.empty())
    {
        return Usage("no file to inspect");
    }

    // Only ever raised to 1, so a good file later in the list cannot hide an earlier failure.
    int status = 0;
    CLoaded head;
    if (haveHead)
    {
        head = Load(headPath);
        if (!head.m_pMesh || !head.m_error.IsEmpty())
        {
            // An unreadable head gets a line of its own ahead of the files' lines. The run goes
            // on, and each file is still described, but none can be compatible.
            CJsonValue line = CJsonValue::Object();
            line.AddMember("head", JsonText(headPath))
                .AddMember("error", JsonText(head.m_error.str()));
            PrintLine(line);
            status = 1;
        }
        if (head.m_pMesh)
        {
            // Centred once for all files, as MaxDelta expects. This also happens for a mesh that
            // came with an error, so distances to it can still be given.
            head.m_pMesh->Center();
        }
    }
    for (const std::string& path : files)
    {
        CLoaded loaded = Load(path);
        CJsonValue json = Describe(path, loaded);
        if (!loaded.m_pMesh || !loaded.m_error.IsEmpty())
        {
            status = 1;
        }
        if (haveHead)
        {
            CMesh* target = loaded.m_pMesh.get();
            CMesh* base = head.m_pMesh.get();
            bool compatible =
                target && base && head.m_error.IsEmpty() && loaded.m_error.IsEmpty() &&
                target->m_nVertices == base->m_nVertices && target->m_nNormals == base->m_nNormals;
            // Compared before MaxDelta centres the target: the comparison centres its own
            // copy of the positions.
            CTopologyComparison topology;
            // Needs just the two meshes, not equal counts. If either is missing, the default
            // result stays unused: "compatible" is false then and settles the status by itself.
            if (target && base)
            {
                topology = CompareTopology(*base, *target);
            }
            json.AddMember("compatible", CJsonValue::Bool(compatible))
                .AddMember("maxDelta", MaxDelta(base, target));
            if (target && base)
            {
                json.AddMember("sameFaces", CJsonValue::Bool(topology.m_bSameFaces));
                if (!topology.m_bSameFaces)
                {
                    json.AddMember("firstFaceDifference",
                                   JsonCount(topology.m_nFirstDifference + 1));
                }
                json.AddMember("permutedVertices", CJsonValue::Bool(topology.m_bPermutedVertices));
            }
            else
            {
                // Null says that no comparison took place, where false would claim a result.
                json.AddMember("sameFaces", CJsonValue()).AddMember("permutedVertices", CJsonValue());
            }
            if (!compatible || !topology.m_bSameFaces || topology.m_bPermutedVertices)
            {
                status = 1;
            }
        }
        PrintLine(json);
    }
    return status;
}
catch (const std::bad_alloc&)
{
    // Lines already printed may still be in the buffer; flushing sends them out before the message
    // on stderr.
    std::fflush(stdout);
    std::fprintf(stderr, "velmora-inspect: not enough memory\n");
    return 1;
}
