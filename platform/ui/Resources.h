// Resources by numeric id: menus, accelerator tables, toolbars, bitmaps and icons.
// The resources library registers its tables once at start-up (the string table and
// the dialog templates have registries of their own); the frame, the bars and the
// dialogs load them by id. Loading an id that was never registered gives nothing
// (FALSE, an empty list, a null handle), never a crash.
//
// Section index: images and icons; menus; accelerators; toolbars; Qt-side access.
#pragma once

#include "String.h"
#include "CommandIds.h"
#include "PlatformTypes.h"

#include <vector>

class QIcon;
class QImage;
class QKeySequence;

// ---------------------------------------------------------------- images and icons
// A picture in the 16 colours of the standard palette, one index per pixel, rows top
// to bottom; kTransparentIndex marks the transparent surroundings.
enum : BYTE
{
    kBlack = 0,
    kDarkRed,
    kDarkGreen,
    kOlive,
    kNavy,
    kPurple,
    kTeal,
    kSilver,
    kGray,
    kRed,
    kLime,
    kYellow,
    kBlue,
    kFuchsia,
    kAqua,
    kWhite,
    kTransparentIndex = 0xFF,
};

struct CPixelImage
{
    CPixelImage() = default;
    CPixelImage(int cx, int cy)
        : m_cx(cx), m_cy(cy), m_pixels(static_cast<size_t>(cx * cy), kTransparentIndex)
    {
    }
    BYTE GetPixel(int x, int y) const;
    void SetPixel(int x, int y, BYTE index); // outside the picture: ignored

    int m_cx = 0;
    int m_cy = 0;
    std::vector<BYTE> m_pixels;
};

// The palette colour of an index, as COLORREF.
COLORREF AfxPaletteColor(BYTE index);
// Writes the picture as a PNG file with an alpha channel (the transparent index is
// transparent). FALSE for an empty picture or a file that cannot be written; the
// folder must exist.
BOOL AfxWritePixelImagePng(const CPixelImage& image, LPCTSTR path);

struct HICON__;
using HICON = HICON__*;

// An icon has one picture per size (16 x 16 and 32 x 32 as a rule).
void AfxRegisterIcon(UINT id, const std::vector<CPixelImage>& images);
// The icon, or null; the handle lives as long as the registration.
HICON AfxLoadIcon(UINT id);
// The pictures of an icon as registered, or null.
const std::vector<CPixelImage>* AfxGetIconImages(UINT id);
void AfxRegisterBitmap(UINT id, const CPixelImage& image);
BOOL AfxHasBitmap(UINT id);

// ---------------------------------------------------------------- menus
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_END = 0x0080;
constexpr UINT MF_SEPARATOR = 0x0800;

// A menu is a flat table: an MF_POPUP item opens a pop-up whose items follow up to
// the MF_END entry that closes it. "\t" in a text separates the shortcut's text.
struct CMenuTemplateItem
{
    UINT m_nFlags;
    UINT m_nID;
    LPCTSTR m_lpszText;
};
void AfxRegisterMenu(UINT id, const CMenuTemplateItem* items, int count);
const std::vector<CMenuTemplateItem>* AfxFindMenu(UINT id);

// ---------------------------------------------------------------- accelerators
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70; // VK_F1 + n - 1 is Fn, up to F12
constexpr WORD VK_F6 = 0x75;

struct ACCEL
{
    BYTE fVirt;
    WORD key; // a virtual key: 'A'..'Z', '0'..'9', VK_*
    WORD cmd;
};
void AfxRegisterAccelerators(UINT id, const ACCEL* accels, int count);
const std::vector<ACCEL>* AfxFindAccelerators(UINT id);

// ---------------------------------------------------------------- toolbars
// Buttons in order; ID_SEPARATOR is a separator. Button i that is not a separator
// shows image i (counting buttons only) of the bitmap strip.
struct CToolBarTemplate
{
    UINT m_nBitmapID;
    int m_cxButton;
    int m_cyButton;
    std::vector<UINT> m_ids;
};
void AfxRegisterToolBar(UINT id, const CToolBarTemplate& toolBar);
const CToolBarTemplate* AfxFindToolBar(UINT id);

// ---------------------------------------------------------------- Qt-side access
// For the layer's own classes.
QImage AfxImageFromPixels(const CPixelImage& image);
QImage AfxLoadBitmapImage(UINT id);
const QIcon& AfxIconFromHandle(HICON icon); // an empty icon for null
QKeySequence AfxKeySequence(const ACCEL& accel);
// Removes every registration (tests that register tables of their own).
void AfxResetResources();
