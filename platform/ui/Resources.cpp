/*
 * Keeps the program's resource tables in one registry, a map per kind keyed by numeric id.
 * Registering copies the table in, and finding hands out a pointer into the map, so what was found
 * must not be used after its id is registered again or the registry is reset. Pictures stay
 * palette indexes until a Qt image or icon is asked for; AfxImageFromPixels does that conversion
 * for icons, bitmaps and PNG files alike.
 */
#include "Resources.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QPixmap>

#include <map>
#include <memory>

// The pictures are kept as registered; the Qt icon is made when first asked for, so
// that registering needs no display.
struct HICON__
{
    std::vector<CPixelImage> m_images;
    QIcon m_icon;
    bool m_bMade = false;
};

namespace
{
struct Registry
{
    // An HICON is the address of the object held here, so registering an id again frees the old
    // icon and ends its handle.
    std::map<UINT, std::unique_ptr<HICON__>> icons;
    std::map<UINT, CPixelImage> bitmaps;
    std::map<UINT, std::vector<CMenuTemplateItem>> menus;
    std::map<UINT, std::vector<ACCEL>> accelerators;
    std::map<UINT, CToolBarTemplate> toolBars;
};

Registry& Get()
{
    // Built on the first call, so static initialisers in other files can register before this
    // file's own have run.
    static Registry registry;
    return registry;
}

// The standard 16-colour palette, as 0x00RRGGBB.
constexpr unsigned kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
} // namespace

BYTE CPixelImage::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_cx || y >= m_cy)
    {
        return kTransparentIndex;
    }
    // Rows lie one after another: in a picture 16 wide, (3, 2) is entry 2 * 16 + 3 = 35. m_pixels
    // must hold m_cx * m_cy entries, as the sizing constructor makes it.
    return m_pixels[static_cast<size_t>(y * m_cx + x)];
}

void CPixelImage::SetPixel(int x, int y, BYTE index)
{
    if (x < 0 || y < 0 || x >= m_cx || y >= m_cy)
    {
        return;
    }
    m_pixels[static_cast<size_t>(y * m_cx + x)] = index;
}

COLORREF AfxPaletteColor(BYTE index)
{
    // The mask keeps the lookup inside the 16 entries, so kTransparentIndex (0xFF) comes out as
    // entry 15, white. kOlive (3) is 0x808000 and becomes RGB(128, 128, 0).
    unsigned rgb = kPalette[index & 0x0F];
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QImage AfxImageFromPixels(const CPixelImage& image)
{
    QImage out(image.m_cx, image.m_cy, QImage::Format_ARGB32);
    for (int y = 0; y < image.m_cy; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.m_cx; ++x)
        {
            BYTE index = image.GetPixel(x, y);
            // The transparent index is tested before the mask, which would turn it into white.
            // Other pixels get full alpha: kRed (9) gives 0xFFFF0000.
            line[x] = index == kTransparentIndex ? qRgba(0, 0, 0, 0)
                                                 : (0xFF000000u | kPalette[index & 0x0F]);
        }
    }
    return out;
}

BOOL AfxWritePixelImagePng(const CPixelImage& image, LPCTSTR path)
{
    if (!path || !*path || image.m_cx <= 0 || image.m_cy <= 0)
    {
        return FALSE;
    }
    // The path's bytes are the file system's, as the program was given them.
    return AfxImageFromPixels(image).save(QFile::decodeName(path), "PNG") ? TRUE : FALSE;
}

void AfxRegisterIcon(UINT id, const std::vector<CPixelImage>& images)
{
    auto handle = std::make_unique<HICON__>();
    handle->m_images = images;
    Get().icons[id] = std::move(handle);
}

HICON AfxLoadIcon(UINT id)
{
    auto it = Get().icons.find(id);
    return it == Get().icons.end() ? nullptr : it->second.get();
}

const std::vector<CPixelImage>* AfxGetIconImages(UINT id)
{
    HICON icon = AfxLoadIcon(id);
    return icon ? &icon->m_images : nullptr;
}

const QIcon& AfxIconFromHandle(HICON icon)
{
    static const QIcon empty;
    if (!icon)
    {
        return empty;
    }
    // The flag keeps a second call from adding the same pictures to the icon again.
    if (!icon->m_bMade)
    {
        for (const CPixelImage& image : icon->m_images)
        {
            icon->m_icon.addPixmap(QPixmap::fromImage(AfxImageFromPixels(image)));
        }
        icon->m_bMade = true;
    }
    return icon->m_icon;
}

void AfxRegisterBitmap(UINT id, const CPixelImage& image)
{
    Get().bitmaps[id] = image;
}

BOOL AfxHasBitmap(UINT id)
{
    return Get().bitmaps.count(id) != 0;
}

QImage AfxLoadBitmapImage(UINT id)
{
    auto it = Get().bitmaps.find(id);
    return it == Get().bitmaps.end() ? QImage() : AfxImageFromPixels(it->second);
}

void AfxRegisterMenu(UINT id, const CMenuTemplateItem* items, int count)
{
    // Replaces an earlier menu of the same id. Only the pointers to the item texts are copied, so
    // the strings must outlive the registration.
    Get().menus[id].assign(items, items + count);
}

const std::vector<CMenuTemplateItem>* AfxFindMenu(UINT id)
{
    auto it = Get().menus.find(id);
    return it == Get().menus.end() ? nullptr : &it->second;
}

void AfxRegisterAccelerators(UINT id, const ACCEL* accels, int count)
{
    Get().accelerators[id].assign(accels, accels + count);
}

const std::vector<ACCEL>* AfxFindAccelerators(UINT id)
{
    auto it = Get().accelerators.find(id);
    return it == Get().accelerators.end() ? nullptr : &it->second;
}

void AfxRegisterToolBar(UINT id, const CToolBarTemplate& toolBar)
{
    Get().toolBars[id] = toolBar;
}

const CToolBarTemplate* AfxFindToolBar(UINT id)
{
    auto it = Get().toolBars.find(id);
    return it == Get().toolBars.end() ? nullptr : &it->second;
}

QKeySequence AfxKeySequence(const ACCEL& accel)
{
    int key = 0;
    WORD vk = accel.key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    {
        key = vk; // Qt::Key_A.. and Qt::Key_0.. have the same codes
    }
    else if (vk >= VK_F1 && vk < VK_F1 + 12)
    {
        // Both sides number the function keys in a row: 0x74 is VK_F1 + 4 and gives Qt::Key_F1 +
        // 4, which is F5.
        key = Qt::Key_F1 + (vk - VK_F1);
    }
    else
    {
        switch (vk)
        {
        case VK_BACK:
            key = Qt::Key_Backspace;
            break;
        case VK_TAB:
            key = Qt::Key_Tab;
            break;
        case VK_RETURN:
            key = Qt::Key_Return;
            break;
        case VK_ESCAPE:
            key = Qt::Key_Escape;
            break;
        case VK_INSERT:
            key = Qt::Key_Insert;
            break;
        case VK_DELETE:
            key = Qt::Key_Delete;
            break;
        default:
            // A key without a mapping gives an empty sequence, whatever its modifiers are.
            return QKeySequence();
        }
    }
    int modifiers = 0;
    if (accel.fVirt & FSHIFT)
    {
        modifiers |= Qt::SHIFT;
    }
    if (accel.fVirt & FCONTROL)
    {
        modifiers |= Qt::CTRL;
    }
    if (accel.fVirt & FALT)
    {
        modifiers |= Qt::ALT;
    }
    return QKeySequence(key | modifiers);
}

void AfxResetResources()
{
    Registry& r = Get();
    // Destroys the icon objects, so handles loaded earlier must no longer be used.
    r.icons.clear();
    r.bitmaps.clear();
    r.menus.clear();
    r.accelerators.clear();
    r.toolBars.clear();
}
