// New blend shape: a good target is listed and registered with its deltas in the next
// slot; a cancelled dialog and every refused target leave no entry and no record; slots
// follow the order of addition while the list is alphabetical.
#include "AnimationTestSupport.h"

#include "BlendShapeListBox.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Resource.h"
#include "SampleTargets.h"
#include "TestFiles.h"
#include "VelmoraResources.h"

#include <sstream>
#include <vector>

namespace
{
// Gives each test an empty model, an empty list box in a host window and the two small OBJ files.
// Dialogs and message boxes are answered by scripts queued beforehand, since NewBlendShape does
// not return until its dialog has ended.
class BlendShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetModel();
        VelmoraRegisterDialogTemplates();
        CModalSeam::Begin();
        CMessageBoxSeam::BeginRecording();
        ASSERT_TRUE(m_host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        // LBS_SORT keeps the entries alphabetical; the list indices expected in the tests depend
        // on it.
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT |
                                      LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER,
                                  CRect(10, 10, 150, 150), &m_host, IDC_BLEND_LIST));
        m_headPath = m_dir.Write("head.obj", kHeadObj);
        m_smilePath = m_dir.Write("smile.obj", kSmileObj);
    }
    void TearDown() override
    {
        // Checked before End: a script step that failed, or a queued dialog that never opened,
        // fails the test even when its own expectations held.
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        // The list is a child of the host window and goes first.
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        ResetModel();
    }

    // The Head shape dialog, filled in and ended with button.
    static void QueueDialog(const std::string& name, const std::string& file, int button = IDOK)
    {
        // The strings are captured by value because the script runs later, inside NewBlendShape,
        // when the caller's temporaries may be gone.
        CModalSeam::Queue(
            [name, file, button](CModalRun& run)
            {
                run.SetText(IDC_SHAPE_NAME, name.c_str());
                run.SetText(IDC_SHAPE_FILENAME, file.c_str());
                run.Click(button);
            });
    }

    // The texts in the order the list shows them, which need not be the order of the slots.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list.GetCount(); ++i)
        {
            CString text;
            m_list.GetText(i, text);
            texts.push_back(text.str());
        }
        return texts;
    }

    // The record in slot k, counted in order of addition; k must be below the array's size.
    BlendShape* Slot(int k) const { return static_cast<BlendShape*>(theApp.m_blendShapes[k]); }

    TempDir m_dir;
    std::string m_headPath;
    std::string m_smilePath;
    CWnd m_host;
    CBlendShapeListBox m_list;
};

TEST_F(BlendShapeTest, GoodTargetIsListedAndRegisteredWithItsDeltas)
{
    LoadHead(m_headPath);
    theApp.m_blendWeights[0] = 0.6f; // a slider dragged before the shape existed
    CModalSeam::Queue(
        [this](CModalRun& run)
        {
            run.SetText(IDC_SHAPE_NAME, "smile");
            run.Nested([this](CModalRun& file) { file.ChoosePath(m_smilePath.c_str()); });
            run.Click(IDC_SHAPE_BROWSE);
            run.Click(IDOK);
        });
    EXPECT_EQ(m_list.NewBlendShape(), 0);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());

    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 1);
    BlendShape* shape = Slot(0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"smile"}));
    EXPECT_EQ(m_list.GetItemData(0), reinterpret_cast<DWORD_PTR>(shape));
    EXPECT_EQ(shape->m_name.str(), "smile");
    EXPECT_EQ(shape->m_fileName.str(), m_smilePath);
    EXPECT_EQ(shape->m_pTargetMesh, nullptr) << "released once the deltas are made";

    // Both meshes centred on their own boxes: the target's box is 1 deep, the head's flat.
    const CVector3 vertexDeltas[] = {{0, 0, -0.5f}, {0, 0, -0.5f}, {0, 0, 0.5f}, {0, 0, -0.5f}};
    const CVector3 normalDeltas[] = {{0, 0, 0}, {0, 1, -1}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(shape->m_vertexDeltas[i].x, vertexDeltas[i].x);
        EXPECT_FLOAT_EQ(shape->m_vertexDeltas[i].y, vertexDeltas[i].y);
        EXPECT_FLOAT_EQ(shape->m_vertexDeltas[i].z, vertexDeltas[i].z);
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(shape->m_normalDeltas[i].y, normalDeltas[i].y);
        EXPECT_FLOAT_EQ(shape->m_normalDeltas[i].z, normalDeltas[i].z);
    }
    EXPECT_EQ(theApp.m_blendVertexDeltas[0], shape->m_vertexDeltas);
    EXPECT_EQ(theApp.m_blendNormalDeltas[0], shape->m_normalDeltas);
    EXPECT_EQ(theApp.m_blendWeights[0], 0.0f) << "registration resets the slot's weight";
    EXPECT_EQ(theApp.m_blendVertexDeltas[1], nullptr);
}

TEST_F(BlendShapeTest, CancelAddsNothing)
{
    LoadHead(m_headPath);
    // Both fields are filled in with a usable target, so the button alone accounts for nothing
    // being added.
    QueueDialog("smile", m_smilePath, IDCANCEL);
    EXPECT_EQ(m_list.NewBlendShape(), -1);
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
    EXPECT_EQ(theApp.m_blendVertexDeltas[0], nullptr);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

// Runs each refusal from a fresh model and expects the same outcome: -1, an unchanged model, an
// empty list and exactly one warning that contains the listed parts.
TEST_F(BlendShapeTest, RefusedTargetsLeaveNoEntryAndNoRecord)
{
    // The head's text with a fifth vertex added: 5 vertices against 4, with the normals still
    // equal at 2.
    std::string tooMany = m_dir.Write("five.obj", std::string(kHeadObj) + "v 3 3 3\n");
    std::string fewerNormals = m_dir.Write(
        "normals.obj", "v 0 0 0\nv 1 0 0\nv 1 2 0\nv 0 2 0\nvn 0 0 1\nf 1//1 2//1 3//1\n");
    std::string empty = m_dir.Write("empty.obj", "# no geometry\n");
    // One of each, to check that the message uses the singular.
    std::string single = m_dir.Write("single.obj", "v 0 0 0\nvn 0 0 1\n");
    // Only the path is made; no file is written there.
    std::string missing = m_dir.File("missing.obj");
    struct Case
    {
        const char* name;
        bool head;
        int existing; // blend shapes registered before
        std::string file;
        // False where the refusal comes before the dialog opens. No script is queued then, since
        // an unused one would fail TearDown.
        bool dialogShown;
        std::vector<std::string> message; // parts the message must contain
    };
    const Case cases[] = {
        {"empty file name", true, 0, "", true, {"\"smile\"", "no OBJ file"}},
        {"file that cannot be opened",
         true,
         0,
         missing,
         true,
         {"\"smile\"", missing, "does not exist"}},
        {"more vertices than the head",
         true,
         0,
         tooMany,
         true,
         {tooMany, "5 vertices and 2 normals", "the head has 4 vertices and 2 normals"}},
        {"fewer normals than the head",
         true,
         0,
         fewerNormals,
         true,
         {"has 4 vertices and 1 normal,", "4 vertices and 2 normals"}},
        {"one vertex and one normal", true, 0, single, true, {"has 1 vertex and 1 normal,"}},
        {"no vertices at all", true, 0, empty, true, {empty, "no vertices"}},
        {"no head", false, 0, m_smilePath, false, {"no head"}},
        {"63 blend shapes already", true, 63, m_smilePath, false, {"63"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetModel();
        m_list.ResetContent();
        if (c.head)
        {
            LoadHead(m_headPath);
        }
        // Fills the slots through theApp directly, without the list box. That is why the list is
        // still expected to be empty in the case with 63 shapes.
        for (int k = 0; k < c.existing; ++k)
        {
            auto* shape = new BlendShape;
            CObjReader reader;
            reader.Load(m_smilePath.c_str());
            shape->m_pTargetMesh = reader.Detach();
            ASSERT_EQ(theApp.AddBlendShape(shape), k);
        }
        if (c.dialogShown)
        {
            QueueDialog("smile", c.file);
        }
        // Discards what earlier cases recorded, so that the count taken below belongs to this case
        // alone.
        CModalSeam::Take();

        EXPECT_EQ(m_list.NewBlendShape(), -1);
        EXPECT_EQ(m_list.GetCount(), 0);
        EXPECT_EQ(theApp.m_blendShapes.GetSize(), c.existing);
        // Both the slot after the existing shapes and the very last slot must have stayed empty.
        EXPECT_EQ(theApp.m_blendVertexDeltas[c.existing], nullptr);
        EXPECT_EQ(theApp.m_blendVertexDeltas[kBlendSlots - 1], nullptr);
        EXPECT_EQ(CModalSeam::Take().size(), c.dialogShown ? 1u : 0u);
        std::vector<CMessageBoxRecord> boxes = CMessageBoxSeam::Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].m_type, MB_OK | MB_ICONWARNING);
        for (const std::string& part : c.message)
        {
            EXPECT_NE(boxes[0].m_text.str().find(part), std::string::npos)
                << "\"" << part << "\" not in: " << boxes[0].m_text.str();
        }
    }
}

// The vertex indices of face f (0-based) of an OBJ text, as its "f" line writes them.
std::string FaceVertices(const std::string& text, int f)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("f ", 0) == 0 && f-- == 0)
        {
            std::istringstream corners(line.substr(2));
            std::string corner;
            std::string list;
            while (corners >> corner)
            {
                list += list.empty() ? "" : " ";
                list += corner.substr(0, corner.find('/'));
            }
            return list;
        }
    }
    return "";
}

// Tries each sample target against the full head. One with the head's faces and vertex order goes
// in without a question; any other brings up a message whose whole text is checked, and is added
// only after Yes.
TEST_F(BlendShapeTest, TargetsThatAreNotTheHeadsMeshAreAddedOnlyWhenTheUserSaysYes)
{
    LoadHead(SampleAssetPath("head.obj"));
    const std::string head = SampleAsset("head.obj");
    // The shapes accepted so far. The model is not reset between targets, so this is both the
    // expected count and the number of the next slot.
    int added = 0;
    int n = 0;
    for (const CSampleTarget& t : SampleTargets())
    {
        SCOPED_TRACE(t.m_name);
        const std::string path = m_dir.Write("target" + std::to_string(n++) + ".obj", t.m_text);
        // Either difference alone is enough to ask: other faces, or the same faces over reordered
        // vertices.
        const bool asked = !t.m_bSameFaces || t.m_bPermutedVertices;
        std::string what;
        const int f = t.m_nFirstDifference;
        // The head has 14964 faces, so its last index is 14963. A first difference below that is a
        // face both files have, and the message quotes both versions of it.
        if (!t.m_bSameFaces && f < 14963)
        {
            what = "\"" + path + "\" does not have the head's faces: face " +
                   std::to_string(f + 1) + " of the head has the vertices " +
                   FaceVertices(head, f) + ", face " + std::to_string(f + 1) + " of the file has " +
                   FaceVertices(t.m_text, f) + ".";
        }
        else if (!t.m_bSameFaces && f == 14964)
        {
            what = "\"" + path +
                   "\" does not have the head's faces: it has 14965 faces, the head 14964 "
                   "faces; face 14965 of the file (vertices 1 2 3) is not the head's.";
        }
        else if (!t.m_bSameFaces)
        {
            what = "\"" + path +
                   "\" does not have the head's faces: it has 14963 faces, the head 14964 "
                   "faces; face 14964 of the head (vertices " +
                   FaceVertices(head, f) + ") is not in the file.";
        }
        else if (t.m_bPermutedVertices)
        {
            what = "\"" + path +
                   "\" has the head's faces, but its vertices are the head's own positions in "
                   "another order.";
        }
        // With both differences the faces are reported first and the vertex order follows as an
        // extra sentence.
        if (!t.m_bSameFaces && t.m_bPermutedVertices)
        {
            what += " Its vertices are the head's own positions in another order.";
        }
        if (!asked)
        {
            QueueDialog("shape", path);
            EXPECT_GE(m_list.NewBlendShape(), 0);
            EXPECT_TRUE(CMessageBoxSeam::Take().empty());
            EXPECT_EQ(theApp.m_blendShapes.GetSize(), ++added);
            continue;
        }
        // No comes first, with the same file: if it left anything behind, the Yes that follows
        // would land in the wrong slot.
        for (int answer : {IDNO, IDYES})
        {
            SCOPED_TRACE(answer == IDYES ? "yes" : "no");
            QueueDialog("shape", path);
            CMessageBoxSeam::QueueAnswer(answer);
            const int index = m_list.NewBlendShape();
            std::vector<CMessageBoxRecord> boxes = CMessageBoxSeam::Take();
            ASSERT_EQ(boxes.size(), 1u);
            // MB_DEFBUTTON2 makes No the default, so pressing Enter does not add a doubtful
            // target.
            EXPECT_EQ(boxes[0].m_type, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            EXPECT_EQ(boxes[0].m_text.str(),
                      what + "\n\nAs a blend shape it will deform the wrong vertices.\n\nAdd the "
                             "blend shape \"shape\" anyway?");
            if (answer == IDNO)
            {
                EXPECT_EQ(index, -1);
            }
            else
            {
                // Every shape here has the same name, so the exact list index is not checked; the
                // slot is known, and the index is used to look up the matching record.
                EXPECT_GE(index, 0);
                ++added;
                // Added as any other: listed, registered in the next slot with its deltas.
                BlendShape* shape = Slot(added - 1);
                EXPECT_EQ(m_list.GetItemData(index), reinterpret_cast<DWORD_PTR>(shape));
                EXPECT_EQ(shape->m_fileName.str(), path);
                EXPECT_EQ(theApp.m_blendVertexDeltas[added - 1], shape->m_vertexDeltas);
                EXPECT_EQ(shape->m_nVertexDeltas, theApp.m_pHeadMesh->m_nVertices);
            }
            // Checked after either answer: added has grown only if it was Yes.
            EXPECT_EQ(theApp.m_blendShapes.GetSize(), added);
            EXPECT_EQ(m_list.GetCount(), added);
            EXPECT_EQ(theApp.m_blendVertexDeltas[added], nullptr) << "No leaves no slot";
        }
    }
}

TEST_F(BlendShapeTest, SlotsFollowTheOrderOfAdditionAndTheListIsAlphabetical)
{
    LoadHead(m_headPath);
    struct Add
    {
        const char* name;
        int index; // list index NewBlendShape returns
    };
    // Each index is the place in the sorted list at that moment. "mu" and "alpha" each go in front
    // of what is there, giving alpha, mu, zeta; the second "mu" then goes behind the first, at
    // index 2.
    const Add adds[] = {{"zeta", 0}, {"mu", 0}, {"alpha", 0}, {"mu", 2}};
    for (const Add& a : adds)
    {
        QueueDialog(a.name, m_smilePath);
        EXPECT_EQ(m_list.NewBlendShape(), a.index) << a.name;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"alpha", "mu", "mu", "zeta"}));
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 4);
    // Slots keep the order of the calls, whatever the list does, so a shape's slot does not move
    // when another is added.
    const char* bySlot[] = {"zeta", "mu", "alpha", "mu"};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(Slot(k)->m_name.str(), bySlot[k]);
        EXPECT_EQ(theApp.m_blendVertexDeltas[k], Slot(k)->m_vertexDeltas);
    }
    EXPECT_EQ(theApp.m_blendVertexDeltas[4], nullptr);
    // Each entry carries its own record: alpha is slot 2, the two mu entries slots 1 and 3.
    EXPECT_EQ(m_list.GetItemData(0), reinterpret_cast<DWORD_PTR>(Slot(2)));
    // The names are equal here, so only the item data can tell the two entries apart: the earlier
    // one stands first.
    EXPECT_EQ(m_list.GetItemData(1), reinterpret_cast<DWORD_PTR>(Slot(1)));
    EXPECT_EQ(m_list.GetItemData(2), reinterpret_cast<DWORD_PTR>(Slot(3)));
    EXPECT_EQ(m_list.GetItemData(3), reinterpret_cast<DWORD_PTR>(Slot(0)));
}
} // namespace
