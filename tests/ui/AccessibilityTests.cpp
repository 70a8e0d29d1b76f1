// What a screen reader reads of the windows: Qt's accessibility tree of the main window
// and of every dialog, walked as an assistive technology walks it. Every control has a
// name; a field is named by the label before it, and linked to it; the head view, the
// New buttons and the toolbar's buttons say what they are.
#include "AboutDlg.h"
#include "ClusterDlg.h"
#include "FormViewFixture.h"
#include "HeadShapeDlg.h"
#include "SelWnd.h"

#include <QAccessible>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <string>
#include <vector>

namespace form_view_test
{
namespace
{
// The roles a user operates, each of which must be named. Texts, pictures (the About box's
// icon), panes and the
// items of a list (whose names are the document's own: a cluster may be named "") are not
// controls.
bool IsControl(QAccessible::Role role)
{
    switch (role)
    {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::ScrollBar:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Canvas:
        return true;
    default:
        return false;
    }
}

struct CNode
{
    std::string path;
    QAccessible::Role role;
    QString name;
    QString description;
    QObject* object;
};

void Walk(QAccessibleInterface* node, const std::string& path, std::vector<CNode>& out, int depth)
{
    if (!node || !node->isValid() || depth > 40)
    {
        return;
    }
    const QString name = node->text(QAccessible::Name);
    const std::string here = path + "/" + std::to_string(node->role()) + ":" + name.toStdString();
    out.push_back({here, node->role(), name, node->text(QAccessible::Description), node->object()});
    for (int i = 0; i < node->childCount(); ++i)
    {
        Walk(node->child(i), here, out, depth + 1);
    }
}

std::vector<CNode> Tree(QObject* top)
{
    std::vector<CNode> nodes;
    Walk(QAccessible::queryAccessibleInterface(top), "", nodes, 0);
    return nodes;
}

std::vector<std::string> Unnamed(const std::vector<CNode>& nodes)
{
    std::vector<std::string> unnamed;
    for (const CNode& n : nodes)
    {
        if (IsControl(n.role) && n.name.trimmed().isEmpty())
        {
            unnamed.push_back(n.path);
        }
    }
    return unnamed;
}

// The accessible node of a widget or of a menu's action.
QAccessibleInterface* Node(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What is unnamed in the tree of a dialog, walked while its modal run is open.
std::vector<std::string> UnnamedInDialog(CModalRun& run)
{
    EXPECT_NE(run.Dialog(), nullptr);
    return run.Dialog() ? Unnamed(Tree(run.Dialog()->GetWidget())) : std::vector<std::string>();
}

// The field's name, and whether the label that names it says so too (Qt's Label relation).
void ExpectLabelled(QWidget* field, const char* name)
{
    ASSERT_NE(field, nullptr) << name;
    QAccessibleInterface* node = Node(field);
    ASSERT_NE(node, nullptr) << name;
    EXPECT_EQ(node->text(QAccessible::Name), QString(name));
    bool labelled = false;
    for (const auto& [other, relation] : node->relations(QAccessible::Label))
    {
        labelled = labelled || (relation & QAccessible::Label && other->text(QAccessible::Name) == name);
    }
    EXPECT_TRUE(labelled) << name << ": no label linked";
}
} // namespace

class AccessibilityTest : public FormViewTest
{
};

TEST_F(AccessibilityTest, TheMainWindowHasNoUnnamedControl)
{
    // With a cluster and a blend shape listed, and the View menu's items as they are.
    Command(IDC_NEW_CLUSTER);
    const std::vector<CNode> nodes = Tree(m_pFrame->GetMainWindow());
    EXPECT_GT(nodes.size(), 60u);
    EXPECT_EQ(Unnamed(nodes), std::vector<std::string>());
    // The walk reached the form, the bars and the menus.
    for (QAccessible::Role role : {QAccessible::Canvas, QAccessible::List, QAccessible::Slider,
                                   QAccessible::PushButton, QAccessible::MenuItem})
    {
        EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(),
                                [role](const CNode& n) { return n.role == role; }))
            << role;
    }
}

TEST_F(AccessibilityTest, TheFormTheHeadViewAndTheBarsSayWhatTheyAre)
{
    struct Case
    {
        QObject* object;
        QAccessible::Role role;
        const char* name;
        const char* description; // null: any
    };
    QToolBar* toolbar = m_pFrame->m_wndToolBar.GetToolBarWidget();
    QWidget* print = nullptr;
    for (QToolButton* button : toolbar->findChildren<QToolButton*>())
    {
        if (button->defaultAction() &&
            button->defaultAction()->property(kCommandProperty).toUInt() == ID_FILE_PRINT)
        {
            print = button;
        }
    }
    ASSERT_NE(print, nullptr);
    const Case cases[] = {
        {m_pView->m_selWnd.GetWidget(), QAccessible::Canvas, "Head view", nullptr},
        {Control(IDC_NEW_BLEND_SHAPE), QAccessible::PushButton, "New blend shape",
         "Add a blend shape: a name and an OBJ file of the same head"},
        {Control(IDC_NEW_CLUSTER), QAccessible::PushButton, "New cluster",
         "Add an empty cluster at the top of the cluster list"},
        {Control(IDC_BLEND_LIST), QAccessible::List, "Blend shapes", nullptr},
        {Control(IDC_CLUSTER_LIST), QAccessible::List, "Clusters", nullptr},
        {Control(IDC_WEIGHT_SLIDER0), QAccessible::Slider, "Weight of blend shape 1", nullptr},
        {Control(IDC_WEIGHT_SLIDER1), QAccessible::Slider, "Weight of blend shape 2", nullptr},
        {Control(IDC_WEIGHT_SLIDER2), QAccessible::Slider, "Weight of blend shape 3", nullptr},
        {print, QAccessible::PushButton, "Print", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.object, nullptr);
        QAccessibleInterface* node = Node(c.object);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(node->text(QAccessible::Name), QString(c.name));
        if (c.description)
        {
            EXPECT_EQ(node->text(QAccessible::Description), QString(c.description));
        }
    }
    // The head view tells its gestures, and takes the focus.
    QAccessibleInterface* head = Node(m_pView->m_selWnd.GetWidget());
    const QString gestures = head->text(QAccessible::Description);
    for (const char* part : {"Ctrl with the left button turns it", "Shift", "arrow keys", "Home"})
    {
        EXPECT_TRUE(gestures.contains(QLatin1String(part))) << part;
    }
    EXPECT_TRUE(head->state().focusable);
}

TEST_F(AccessibilityTest, MenuItemsAreNamedWithoutTheirShortcutWhichIsTheirKeyBinding)
{
    struct Case
    {
        UINT id;
        const char* name;
        const char* keys; // the shortcut, or else the item's mnemonic
    };
    const Case cases[] = {
        {ID_FILE_NEW, "New", "Ctrl+N"},         {ID_FILE_SAVE_AS, "Save As...", "Alt+A"},
        {ID_EDIT_PASTE, "Paste", "Ctrl+V"},     {ID_FACE_SHAPE, "Face shape...", ""},
        {ID_APP_ABOUT, "About Velmora...", "Alt+A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QAction* action = m_pFrame->FindMenuAction(c.id);
        ASSERT_NE(action, nullptr);
        QMenu* menu = nullptr;
        for (QObject* object : action->associatedObjects())
        {
            menu = menu ? menu : qobject_cast<QMenu*>(object);
        }
        ASSERT_NE(menu, nullptr);
        QAccessibleInterface* item = nullptr;
        QAccessibleInterface* list = Node(menu);
        for (int i = 0; list && i < list->childCount(); ++i)
        {
            if (list->child(i)->object() == action)
            {
                item = list->child(i);
            }
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(QAccessible::Name), QString(c.name));
        EXPECT_EQ(item->text(QAccessible::Accelerator), QString(c.keys));
    }
}

TEST_F(AccessibilityTest, TheDialogsHaveNoUnnamedControlAndTheirFieldsAreLabelled)
{
    // The Head shape dialog: Name and Filename, each after its label.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            EXPECT_EQ(UnnamedInDialog(run), std::vector<std::string>());
            ExpectLabelled(run.Dialog()->GetDlgItem(IDC_SHAPE_NAME)->GetWidget(), "Name");
            ExpectLabelled(run.Dialog()->GetDlgItem(IDC_SHAPE_FILENAME)->GetWidget(), "Filename");
            run.Click(IDCANCEL);
        });
    Command(ID_FACE_SHAPE);

    // The cluster dialog: Name and Faces after their labels.
    CClusterDlg cluster;
    cluster.m_name = "Left brow";
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            EXPECT_EQ(UnnamedInDialog(run), std::vector<std::string>());
            ExpectLabelled(run.Dialog()->GetDlgItem(IDC_CLUSTER_NAME)->GetWidget(), "Name");
            ExpectLabelled(run.Dialog()->GetDlgItem(IDC_CLUSTER_FACES)->GetWidget(), "Faces");
            run.Click(IDCANCEL);
        });
    cluster.DoModal();

    // The About box: the four fields come before their labels in the tab order, each
    // label on its field's line, to its left.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            EXPECT_EQ(UnnamedInDialog(run), std::vector<std::string>());
            const std::pair<UINT, const char*> fields[] = {{IDC_WHO, "Who"},
                                                           {IDC_WHICH, "Which"},
                                                           {IDC_VERSION, "Version"},
                                                           {IDC_EXTENSIONS, "Extensions"}};
            for (const auto& [id, name] : fields)
            {
                ExpectLabelled(run.Dialog()->GetDlgItem(static_cast<int>(id))->GetWidget(), name);
            }
            run.Click(IDOK);
        });
    Command(ID_APP_ABOUT);
    EXPECT_EQ(CModalSeam::Pending(), 0);
}
TEST_F(AccessibilityTest, TheBlendShapeWindowsHaveNoUnnamedControl)
{
    // Add Blend Shapes with two targets: its progress dialog while it reads them, then the
    // Blend Shape Weights window with their two rows.
    const std::string jaw = m_files.Write("jaw.obj", kHeadRaisedObj);
    const std::string smile = m_files.Write("smile.obj", kHeadRaisedObj);
    CModalSeam::Queue([&](CModalRun& run)
                      { EXPECT_TRUE(run.ChoosePaths({CString(jaw), CString(smile)})); });
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            EXPECT_EQ(UnnamedInDialog(run), std::vector<std::string>());
            PumpUntil([&] { return run.Ended(); }, 60000);
        });
    Command(ID_BLEND_ADD_SHAPES);
    CMessageBoxSeam::Take();
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 2);

    Command(ID_BLEND_WEIGHTS);
    QWidget* weights = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (QWidget* top : QApplication::topLevelWidgets())
            {
                if (top->isVisible() && top->windowTitle() == QStringLiteral("Blend Shape Weights"))
                {
                    weights = top;
                }
            }
            return weights != nullptr;
        }));
    const std::vector<CNode> nodes = Tree(weights);
    EXPECT_EQ(Unnamed(nodes), std::vector<std::string>());
    EXPECT_GE(std::count_if(nodes.begin(), nodes.end(),
                            [](const CNode& n) { return n.role == QAccessible::Slider; }),
              2);
}
} // namespace form_view_test
