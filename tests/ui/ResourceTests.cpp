// The resources as tables: accelerator keys, the menu's shape, the pictures.
#include "CommandIds.h"
#include "MessageBox.h"
#include "Resource.h"
#include "Resources.h"
#include "TestFiles.h"
#include "VelmoraResources.h"

#include <QImage>
#include <QKeySequence>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// Compares the whole accelerator table with the expected one, so a missing, extra or changed key
// fails the test, not just a wrong command.
TEST(ResourceTest, AcceleratorsBecomeTheirKeys)
{
    VelmoraRegisterMenus();
    const std::vector<ACCEL>* accels = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(accels, nullptr);
    // A multimap keeps a key text that the table holds twice, so the duplicate fails the
    // comparison below; a map would drop it silently.
    std::multimap<std::string, UINT> keys;
    for (const ACCEL& a : *accels)
    {
        // toString() gives Qt's portable text by default, so names such as "Del" and "Ins" don't
        // depend on the language of the machine.
        keys.emplace(AfxKeySequence(a).toString().toStdString(), a.cmd);
    }
    const std::multimap<std::string, UINT> expected = {
        {"Ctrl+N", ID_FILE_NEW},    {"Ctrl+O", ID_FILE_OPEN},        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+Z", ID_EDIT_UNDO},   {"Ctrl+X", ID_EDIT_CUT},         {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+V", ID_EDIT_PASTE},  {"Alt+Backspace", ID_EDIT_UNDO}, {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+Ins", ID_EDIT_COPY}, {"Shift+Ins", ID_EDIT_PASTE},    {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
    };
    EXPECT_EQ(keys, expected);
}

TEST(ResourceTest, MenuHasFourPopupsAndPropertiesHoldsFaceShape)
{
    VelmoraRegisterMenus();
    // The loop below loads the prompts of the Blend Shapes items, so the strings must be
    // registered as well as the menu.
    VelmoraRegisterStringTable();
    const std::vector<CMenuTemplateItem>* menu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    // The menu is a flat list, and this is the stack of pop-ups open at the current entry,
    // outermost first: a pop-up entry pushes its text and an end entry pops it.
    std::vector<std::string> path;
    std::vector<std::string> topLevel;
    std::string faceShapeParent;
    std::vector<std::string> blendItems;
    for (const CMenuTemplateItem& item : *menu)
    {
        if (item.m_nFlags & MF_END)
        {
            // Must come before pop_back(), which is undefined on an empty vector; the ASSERT
            // leaves the test instead.
            ASSERT_FALSE(path.empty()) << "an end without a pop-up";
            path.pop_back();
        }
        else if (item.m_nFlags & MF_POPUP)
        {
            if (path.empty())
            {
                topLevel.push_back(item.m_lpszText);
            }
            path.push_back(item.m_lpszText);
        }
        else if (item.m_nID == ID_FACE_SHAPE)
        {
            // Joins the outermost and innermost open pop-ups: with "&Edit" and "P&roperties" open
            // it gives "&Edit/P&roperties". Directly under Edit it would give "&Edit/&Edit", and
            // without the command the string stays empty; both fail below.
            faceShapeParent = path.empty() ? "" : path[0] + "/" + path.back();
        }
        else if (path.size() == 1 && path[0] == "Blend &Shapes")
        {
            blendItems.push_back(item.m_lpszText);
            // Every item has its prompt and tooltip.
            const CString prompt = AfxLoadString(item.m_nID);
            // Find returns -1 without a newline and 0 when the prompt before it is empty, so only
            // a position above 0 passes.
            EXPECT_GT(prompt.Find('\n'), 0) << item.m_lpszText;
        }
    }
    EXPECT_TRUE(path.empty()) << "every pop-up is closed";
    // The menu's own four, and Blend Shapes between View and Help.
    EXPECT_EQ(topLevel,
              (std::vector<std::string>{"&File", "&Edit", "&View", "Blend &Shapes", "&Help"}));
    EXPECT_EQ(blendItems,
              (std::vector<std::string>{"&Add Blend Shapes...", "Blend Shape &Weights"}));
    EXPECT_EQ(faceShapeParent, "&Edit/P&roperties");
}

// Every command of the menu and the toolbar has its string: the prompt the status bar
// shows, then "\n" and the tooltip. The table names the two kinds of command that keep
// the framework's strings as they are: a recent file's item has a prompt and no tooltip
// (it is never a button). Print, which the framework's table leaves without a string,
// has ours ("Print is not available").
TEST(ResourceTest, EveryMenuItemAndToolbarCommandHasItsPromptAndTooltip)
{
    VelmoraRegisterStringTable();
    VelmoraRegisterMenus();
    const std::vector<CMenuTemplateItem>* menu = AfxFindMenu(IDR_MAINFRAME);
    const CToolBarTemplate* toolBar = AfxFindToolBar(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(toolBar, nullptr);
    const std::set<UINT> promptOnly = {ID_FILE_MRU_FILE1};

    // emplace keeps the first entry for an id, so a command in both the menu and the toolbar is
    // checked once and reported as the menu item.
    std::map<UINT, std::string> commands; // id -> where it is
    for (const CMenuTemplateItem& item : *menu)
    {
        if (!(item.m_nFlags & (MF_POPUP | MF_END | MF_SEPARATOR)))
        {
            commands.emplace(item.m_nID, std::string("menu item ") + item.m_lpszText);
        }
    }
    for (UINT id : toolBar->m_ids)
    {
        if (id != ID_SEPARATOR)
        {
            commands.emplace(id, "toolbar button");
        }
    }
    // Without this, nearly empty tables would let the loop below pass with hardly anything
    // checked.
    ASSERT_GT(commands.size(), 15u);
    for (const auto& [id, where] : commands)
    {
        SCOPED_TRACE(where + " (" + std::to_string(id) + ")");
        CString text;
        ASSERT_TRUE(AfxLoadString(id, text));
        const std::string string(static_cast<LPCTSTR>(text));
        const size_t newline = string.find('\n');
        // Without a newline, find gives npos and substr returns the whole string, so this also
        // works for prompt-only commands.
        const std::string prompt = string.substr(0, newline);
        EXPECT_FALSE(prompt.empty());
        if (promptOnly.count(id))
        {
            EXPECT_EQ(newline, std::string::npos);
            continue;
        }
        ASSERT_NE(newline, std::string::npos);
        // A newline at the very end makes newline + 1 equal to the length, for which substr
        // returns an empty string rather than throwing.
        EXPECT_FALSE(string.substr(newline + 1).empty());
        EXPECT_EQ(string.find('\n', newline + 1), std::string::npos);
    }
}

TEST(ResourceTest, IconsHaveBothSizesWithTransparentCornersAndTheClusterPictures)
{
    VelmoraRegisterImages();
    for (UINT id : {128u, 129u, 131u, 132u, 133u, 134u})
    {
        const std::vector<CPixelImage>* images = AfxGetIconImages(id);
        ASSERT_NE(images, nullptr) << id;
        // Guards the two indexes below; the order matters too, the 32-pixel image first.
        ASSERT_EQ(images->size(), 2u) << id;
        EXPECT_EQ((*images)[0].m_cx, 32);
        EXPECT_EQ((*images)[1].m_cx, 16);
        for (const CPixelImage& image : *images)
        {
            EXPECT_EQ(image.GetPixel(0, image.m_cy - 1), kTransparentIndex) << id;
            EXPECT_EQ(image.GetPixel(image.m_cx - 1, 0), kTransparentIndex) << id;
        }
    }
    // 132 is the plain red square; 131 the same square with yellow around it.
    for (int i = 0; i < 2; ++i)
    {
        const CPixelImage& plain = (*AfxGetIconImages(IDI_CLUSTER))[static_cast<size_t>(i)];
        const CPixelImage& halo = (*AfxGetIconImages(IDI_CLUSTER_CURRENT))[static_cast<size_t>(i)];
        int yellow = 0;
        for (int y = 0; y < plain.m_cy; ++y)
        {
            for (int x = 0; x < plain.m_cx; ++x)
            {
                BYTE p = plain.GetPixel(x, y);
                BYTE h = halo.GetPixel(x, y);
                EXPECT_TRUE(p == kRed || p == kTransparentIndex);
                if (p == kRed)
                {
                    EXPECT_EQ(h, kRed) << "the same square";
                }
                yellow += h == kYellow;
            }
        }
        // The loop above also accepts a fully transparent picture; this rules that out.
        EXPECT_EQ(plain.GetPixel(plain.m_cx / 2, plain.m_cy / 2), kRed);
        // A 32 by 32 picture needs more than 128 yellow pixels, a 16 by 16 one more than 32.
        EXPECT_GT(yellow, plain.m_cx * plain.m_cy / 8) << "a halo";
    }
    EXPECT_TRUE(AfxHasBitmap(IDR_MAINFRAME));
}

TEST(ResourceTest, PixelImageWritesAsPngWithItsColoursAndTransparency)
{
    TempDir dir;
    // Unequal sides expose swapped dimensions, and different colours in opposite corners expose a
    // flipped picture. Pixels not set here are expected to be transparent.
    CPixelImage image(3, 2);
    image.SetPixel(0, 0, kRed);
    image.SetPixel(2, 1, kNavy);
    const std::string path = dir.File("picture.png");
    ASSERT_TRUE(AfxWritePixelImagePng(image, path.c_str()));
    // A failed load leaves a null image of size 0 by 0, so the size check stops the test before
    // any pixel is read.
    QImage read(QString::fromStdString(path), "PNG");
    ASSERT_EQ(read.size(), QSize(3, 2));
    auto opaque = [](BYTE index)
    {
        COLORREF c = AfxPaletteColor(index);
        // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the channels are
        // moved one by one: 0x000000FF becomes 0xFFFF0000.
        return qRgba(GetRValue(c), GetGValue(c), GetBValue(c), 0xFF);
    };
    EXPECT_EQ(read.pixel(0, 0), opaque(kRed));
    EXPECT_EQ(read.pixel(2, 1), opaque(kNavy));
    EXPECT_EQ(qAlpha(read.pixel(1, 0)), 0) << "the transparent index";

    EXPECT_FALSE(AfxWritePixelImagePng(image, dir.File("missing/picture.png").c_str()))
        << "the folder must exist";
    // Here the path is usable and the image is empty; the next line has it the other way round, so
    // each call has a single reason to fail.
    EXPECT_FALSE(AfxWritePixelImagePng(CPixelImage(), dir.File("empty.png").c_str()));
    EXPECT_FALSE(AfxWritePixelImagePng(image, ""));
}
