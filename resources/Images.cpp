// The pictures: the toolbar's bitmap strip and the icons, drawn here in the 16 colours
// of the standard palette on transparent surroundings.
#include "Resource.h"
#include "Resources.h"
#include "VelmoraResources.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace
{
// Toolbar 128: eight 16 x 15 images side by side, one row of text per pixel row, one
// character per pixel (see Index).
constexpr int kButtonCx = 16;
constexpr int kButtonCy = 15;
// The strip's pixel width and the length of kToolBarRows both follow from this count. A further
// picture needs 15 more rows below and a further command in the toolbar's id list.
constexpr int kButtonImages = 8;
// Rows stand picture after picture, so picture i owns entries i * 15 to i * 15 + 14. The bound is
// fixed by the constants: one row too many does not compile, while one too few leaves a null
// pointer at the end, which ToolBarStrip would hand to strlen. The pictures keep the order of the
// toolbar's commands, separators not counted.
const char* const kToolBarRows[kButtonImages * kButtonCy] = {
    // new page
    "................",
    "..kkkkkkk.......",
    "..kwwwwwkk......",
    "..kwwwwwkwk.....",
    "..kwwwwwkkkk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kwwwwwwwwk....",
    "..kkkkkkkkkk....",
    "................",
    // open folder
    "................",
    "..........kkk...",
    ".........k...k.k",
    "..............kk",
    ".kkk.........kkk",
    "kyyykkkkkkk.....",
    "kywyyyyyyyk.....",
    "kwyykkkkkkkkk...",
    "kyykoooooooook..",
    "kykoooooooook...",
    "kkoooooooook....",
    "kkkkkkkkkkk.....",
    "................",
    "................",
    "................",
    // disk
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kokwwwwwwwwkok.",
    ".kokwwwwwwwwkkk.",
    ".kokwwwwwwwwkok.",
    ".kokwwwwwwwwkok.",
    ".kooookkkkoooook",
    ".koooooooooooook",
    ".kookkkkkkkkook.",
    ".kookkkkkkwkook.",
    ".kookkkkkkwkook.",
    ".kookkkkkkwkook.",
    "..kkkkkkkkkkkkk.",
    "................",
    "................",
    // scissors
    "................",
    "...k.....k......",
    "...k.....k......",
    "...k.....k......",
    "...kk...kk......",
    "....k...k.......",
    "....kk.kk.......",
    ".....kkk........",
    "......k.........",
    ".....n.n........",
    "...nnn.nnn......",
    "..n..n.n..n.....",
    "..n..n.n..n.....",
    "..n..n.n..n.....",
    "...nn...nn......",
    // two pages
    "kkkkkk..........",
    "kwwwwkk.........",
    "kwkkwkwk........",
    "kwwwwkkkk.......",
    "kwkkkkkkkkk.....",
    "kwwwwkwwwwkk....",
    "kwkkkkwkkwkwk...",
    "kwwwwkwwwwkkkk..",
    "kwkkkkwkkkkkwk..",
    "kwwwwkwwwwwwwk..",
    "kkkkkkwkkkkkwk..",
    "......wwwwwwwk..",
    "......kkkkkkkk..",
    "................",
    "................",
    // clipboard
    "....kkkk........",
    ".kkkkyykkkk.....",
    "kooky..ykook....",
    "kokkkkkkkkok....",
    "kokkkkkkkkok....",
    "kokkkkkkkkok....",
    "kokkkkkkkkok....",
    "koooooonnnnnnnn.",
    "kooooooowwwwwnwn",
    "kooooooowkkkwnnn",
    "kooooooowwwwwwwn",
    "kooooooowkkkkkwn",
    ".kkkkkkkwwwwwwwn",
    "........nnnnnnnn",
    "................",
    // printer
    "................",
    "....kkkkkkkkk...",
    "...kwwwwwwwwk...",
    "..kwkkkkkkwk....",
    "..kwwwwwwwwk....",
    ".kkkkkkkkkkkkk..",
    "ksssssssssssksk.",
    "kssssssssssss.k.",
    "kkkkkkkkkkkkkkk.",
    "ksssssssssskssk.",
    "ksssssssllsskk..",
    "kkkkkkkkkkkkk...",
    "................",
    "................",
    "................",
    // question mark
    "................",
    "......kkkk......",
    ".....kbbbbk.....",
    "....kbbkkbbk....",
    "....kbbk.kbbk...",
    ".....kk..kbbk...",
    "........kbbk....",
    ".......kbbk.....",
    ".......kbbk.....",
    "........kk......",
    ".......kbbk.....",
    ".......kbbk.....",
    "........kk......",
    "................",
    "................",
};

// Sixteen letters stand for the sixteen palette entries. The dot has no case of its own: it
// reaches the default with every other character, so a mistyped letter shows up as a hole in the
// picture.
BYTE Index(char c)
{
    switch (c)
    {
    case 'k':
        return kBlack;
    case 'm':
        return kDarkRed;
    case 'd':
        return kDarkGreen;
    case 'o':
        return kOlive;
    case 'n':
        return kNavy;
    case 'p':
        return kPurple;
    case 't':
        return kTeal;
    case 's':
        return kSilver;
    case 'g':
        return kGray;
    case 'r':
        return kRed;
    case 'l':
        return kLime;
    case 'y':
        return kYellow;
    case 'b':
        return kBlue;
    case 'f':
        return kFuchsia;
    case 'c':
        return kAqua;
    case 'w':
        return kWhite;
    default:
        return kTransparentIndex;
    }
}

CPixelImage ToolBarStrip()
{
    CPixelImage strip(kButtonCx * kButtonImages, kButtonCy);
    for (int image = 0; image < kButtonImages; ++image)
    {
        for (int y = 0; y < kButtonCy; ++y)
        {
            // Text row and strip position run differently: pictures follow each other downwards in
            // the text but side by side in the strip. For picture 2 (the disk), y = 1 and x = 1,
            // this reads entry 31, whose character 1 is 'k', and sets strip pixel (33, 1) to
            // black.
            const char* row = kToolBarRows[image * kButtonCy + y];
            int n = static_cast<int>(std::strlen(row));
            // Both limits matter: a row longer than 16 is cut off before it spills into the next
            // picture, and a shorter one is not read past its end.
            for (int x = 0; x < kButtonCx && x < n; ++x)
            {
                strip.SetPixel(image * kButtonCx + x, y, Index(row[x]));
            }
        }
    }
    return strip;
}

// ---------------------------------------------------------------- drawing on a picture

void FillRect(CPixelImage& p, int x0, int y0, int x1, int y1, BYTE c)
{
    // The right and bottom bounds are exclusive, so the area is x1 - x0 by y1 - y0 pixels, and
    // nothing is drawn when either difference is zero or negative. Line, in contrast, includes
    // both of its end points.
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            p.SetPixel(x, y, c);
        }
    }
}

// Bresenham's line in whole numbers, for any direction, with both ends drawn; equal end points
// give a single pixel. From (0, 0) to (4, 2), dx is 4, dy is -2 and err starts at 2, and the
// pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
void Line(CPixelImage& p, int x0, int y0, int x1, int y1, BYTE c)
{
    int dx = std::abs(x1 - x0);
    // Kept negative so that one error term serves both axes: a step in x adds dy and lowers it, a
    // step in y adds dx and raises it.
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;)
    {
        p.SetPixel(x0, y0, c);
        if (x0 == x1 && y0 == y1)
        {
            break;
        }
        // Taken once, before either step, because both tests must judge the same error. When both
        // pass, the line moves diagonally.
        int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

// Whether pixel (x, y) lies inside the ellipse of centre (cx, cy) and radii (rx, ry).
bool InEllipse(int x, int y, double cx, double cy, double rx, double ry)
{
    // The half moves the test to the pixel's centre, which keeps shapes symmetrical. With cx = 16
    // and rx = 10, the widest row covers columns 6 to 25: column 6 gives u = -0.95, column 5 gives
    // -1.05. The radii must not be zero.
    double u = (x + 0.5 - cx) / rx;
    double v = (y + 0.5 - cy) / ry;
    return u * u + v * v <= 1.0;
}

// A filled ellipse with a one-pixel outline.
void Ellipse(CPixelImage& p, double cx, double cy, double rx, double ry, BYTE fill, BYTE outline)
{
    for (int y = 0; y < p.m_cy; ++y)
    {
        for (int x = 0; x < p.m_cx; ++x)
        {
            if (!InEllipse(x, y, cx, cy, rx, ry))
            {
                continue;
            }
            // A pixel belongs to the outline when a neighbour above, below, left or right is
            // outside the ellipse, so the outline lies within the radii and does not widen the
            // shape. The neighbours are computed, not read from the picture; where the picture's
            // border cuts an ellipse off, no outline appears along the cut.
            bool edge =
                !InEllipse(x - 1, y, cx, cy, rx, ry) || !InEllipse(x + 1, y, cx, cy, rx, ry) ||
                !InEllipse(x, y - 1, cx, cy, rx, ry) || !InEllipse(x, y + 1, cx, cy, rx, ry);
            p.SetPixel(x, y, edge ? outline : fill);
        }
    }
}

// ---------------------------------------------------------------- icons

// 128: the application: a head in silver, its wireframe showing, on a neck.
CPixelImage HeadIcon(int size)
{
    CPixelImage p(size, size);
    // Positions below are given on a 32-unit grid and scaled by this factor; the casts drop the
    // fraction.
    double s = size / 32.0;
    // The neck comes first because the head is painted over its top: at size 32 the neck starts at
    // row 24 and the head reaches down through row 25.
    FillRect(p, static_cast<int>(12 * s), static_cast<int>(24 * s), static_cast<int>(20 * s), size,
             kGray);
    double cx = 16 * s;
    double cy = 13.5 * s;
    double rx = 10 * s;
    double ry = 12.5 * s;
    Ellipse(p, cx, cy, rx, ry, kSilver, kBlack);
    // The mesh spacing is in pixels and does not grow with the picture: 4 at size 32 and also at
    // 256, and 3 below 32, where the head is small.
    int step = size >= 32 ? 4 : 3;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Radii one pixel smaller keep the teal lines off the black outline that Ellipse has
            // just drawn.
            bool inside = InEllipse(x, y, cx, cy, rx - 1.0, ry - 1.0);
            if (inside && (x % step == 0 || y % step == 0))
            {
                p.SetPixel(x, y, kTeal);
            }
        }
    }
    // Eyes and mouth
    int e = std::max(1, static_cast<int>(2 * s));
    // The eyes are two grid units wide but at least one pixel, so they survive at small sizes: e
    // is 2 at size 32 and 1 at size 16. Eyes and mouth follow the mesh, which would otherwise run
    // across them.
    FillRect(p, static_cast<int>(11 * s), static_cast<int>(10 * s), static_cast<int>(11 * s) + e,
             static_cast<int>(10 * s) + e, kNavy);
    FillRect(p, static_cast<int>(19 * s), static_cast<int>(10 * s), static_cast<int>(19 * s) + e,
             static_cast<int>(10 * s) + e, kNavy);
    Line(p, static_cast<int>(12 * s), static_cast<int>(19 * s), static_cast<int>(20 * s),
         static_cast<int>(19 * s), kDarkRed);
    return p;
}

// 129: a document page with a small head.
CPixelImage DocumentIcon(int size)
{
    CPixelImage p(size, size);
    int m = size / 8;
    // FillRect's right bound is exclusive and Line's ends are not, hence the - 1 in the lines
    // below. At size 32 the margin is 4, the page fills columns 4 to 27, and the black border lies
    // on columns 4 and 27 themselves.
    FillRect(p, m, 0, size - m, size, kWhite);
    Line(p, m, 0, size - m - 1, 0, kBlack);
    Line(p, m, size - 1, size - m - 1, size - 1, kBlack);
    Line(p, m, 0, m, size - 1, kBlack);
    Line(p, size - m - 1, 0, size - m - 1, size - 1, kBlack);
    double s = size / 32.0;
    Ellipse(p, 16 * s, 16 * s, 6 * s, 8 * s, kSilver, kTeal);
    return p;
}

// The cluster square: the middle half of the picture.
void ClusterSquare(CPixelImage& p)
{
    // The width serves for both directions, so the picture has to be square. Size 32 gives pixels
    // 8 to 23 each way, size 16 gives 4 to 11.
    int size = p.m_cx;
    int a = size / 4;
    FillRect(p, a, a, size - a, size - a, kRed);
}

// 131: the current cluster: the red square with a ragged yellow halo around it.
CPixelImage CurrentClusterIcon(int size)
{
    CPixelImage p(size, size);
    double c = size / 2.0;
    double half = size / 4.0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            double dx = x + 0.5 - c;
            double dy = y + 0.5 - c;
            // The angle runs from -pi to pi, which the next step maps to 0 to 16. An angle of
            // exactly pi gives 16, and the remainder folds it back to 0, inside the table of
            // sixteen.
            double angle = std::atan2(dy, dx);
            // The halo's reach changes with the direction: spikes of uneven length.
            int spike = static_cast<int>(std::floor((angle + M_PI) / (2 * M_PI) * 16)) % 16;
            static const double kReach[16] = {0.95, 0.55, 0.85, 0.45, 1.0, 0.6, 0.8,  0.5,
                                              0.95, 0.4,  0.9,  0.6,  1.0, 0.5, 0.75, 0.55};
            // The reach lies between the red square's edge and the picture's edge. At size 32 half
            // is 8 and c is 16, so an entry of 0.95 reaches 15.6 and the smallest, 0.4, still
            // reaches 11.2: some yellow shows in every direction.
            double reach = half + kReach[spike] * (c - half);
            // The larger of the two distances, not the straight-line one, makes the halo follow
            // the square's shape instead of a circle.
            double box = std::max(std::abs(dx), std::abs(dy));
            if (box <= reach)
            {
                p.SetPixel(x, y, kYellow);
            }
        }
    }
    // Drawn last, since the halo loop has painted the middle yellow too.
    ClusterSquare(p);
    return p;
}

// 132: a cluster: the plain red square.
CPixelImage ClusterIcon(int size)
{
    CPixelImage p(size, size);
    ClusterSquare(p);
    return p;
}

// 133: a blend shape: a head and its target overlapping.
CPixelImage BlendShapeIcon(int size)
{
    CPixelImage p(size, size);
    double s = size / 32.0;
    Ellipse(p, 12 * s, 15 * s, 8 * s, 11 * s, kSilver, kGray);
    // The second ellipse covers the first where they meet, at size 32 between columns 12 and 20,
    // so the target appears in front.
    Ellipse(p, 20 * s, 17 * s, 8 * s, 11 * s, kLime, kDarkGreen);
    return p;
}

// 134: a face of the mesh: a quad split by its diagonal.
CPixelImage FaceIcon(int size)
{
    CPixelImage p(size, size);
    // The corners are (a, b), (b - a, a), (b, b - a) and (2a, b); at size 32, with a = 4 and b =
    // 27, they are (4, 27), (23, 4), (27, 23) and (8, 27).
    int a = size / 8;
    int b = size - 1 - a;
    Line(p, a, b, b - a, a, kNavy);
    Line(p, b - a, a, b, b - a, kNavy);
    Line(p, b, b - a, a + a, b, kNavy);
    Line(p, a + a, b, a, b, kNavy);
    // The diagonal joins the first and third corners and comes after the sides, so those two
    // shared pixels end up blue.
    Line(p, a, b, b, b - a, kBlue);
    return p;
}

// Runs the drawing function once per size instead of shrinking one picture, so outlines remain one
// pixel wide in the small icon as well.
std::vector<CPixelImage> Sizes(CPixelImage (*draw)(int))
{
    return {draw(32), draw(16)};
}
} // namespace

void VelmoraRegisterImages()
{
    // The bitmap and the head icon share the id IDR_MAINFRAME; they are registered through
    // separate calls, as different kinds of resource.
    AfxRegisterBitmap(IDR_MAINFRAME, ToolBarStrip());
    AfxRegisterIcon(IDR_MAINFRAME, Sizes(HeadIcon));
    AfxRegisterIcon(IDR_VELMORTYPE, Sizes(DocumentIcon));
    AfxRegisterIcon(IDI_CLUSTER_CURRENT, Sizes(CurrentClusterIcon));
    AfxRegisterIcon(IDI_CLUSTER, Sizes(ClusterIcon));
    AfxRegisterIcon(IDI_BLEND_SHAPE, Sizes(BlendShapeIcon));
    AfxRegisterIcon(IDI_FACE, Sizes(FaceIcon));
}

CPixelImage VelmoraDrawApplicationIcon(int size)
{
    return HeadIcon(size);
}

namespace
{
// A palette colour as SVG's "#rrggbb".
std::string SvgColor(BYTE index)
{
    COLORREF c = AfxPaletteColor(index);
    // Exactly enough for the hash sign, six digits and the terminating zero. Each component is one
    // byte, so %02x never writes more than two digits.
    char text[8];
    // The components are taken out one by one because a COLORREF holds red in its lowest byte;
    // printed as a single hexadecimal number it would have red and blue exchanged.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}
} // namespace

// HeadIcon's drawing on its 32-unit grid, as shapes instead of pixels: the neck, the head
// with its outline, the wireframe inside the outline, the eyes and the mouth. A pixel of
// the 32 x 32 picture is one unit square here.
std::string VelmoraApplicationIconSvg()
{
    std::string svg;
    // The pieces are only views, some of them into temporary strings from SvgColor. Those live
    // until the call to add ends, so the text must be copied here and no view kept.
    auto add = [&svg](std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces)
        {
            svg += piece;
        }
    };
    // The clipping ellipse has HeadIcon's radii at size 32 less one, 9 and 11.5, the same limit
    // its mesh loop uses.
    add({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
         "viewBox=\"0 0 32 32\">\n"
         "  <defs>\n"
         "    <clipPath id=\"inside\">\n"
         "      <ellipse cx=\"16\" cy=\"13.5\" rx=\"9\" ry=\"11.5\"/>\n"
         "    </clipPath>\n"
         "  </defs>\n"});
    add({"  <rect x=\"12\" y=\"24\" width=\"8\" height=\"8\" fill=\"", SvgColor(kGray), "\"/>\n"});
    // A stroke is centred on the shape's edge, so radii 9.5 and 12 with a width of 1 reach out to
    // 10 and 12.5, HeadIcon's radii, and in to 9 and 11.5, where the mesh begins.
    add({"  <ellipse cx=\"16\" cy=\"13.5\" rx=\"9.5\" ry=\"12\" fill=\"", SvgColor(kSilver),
         "\" stroke=\"", SvgColor(kBlack), "\" stroke-width=\"1\"/>\n"});
    add({"  <g clip-path=\"url(#inside)\" stroke=\"", SvgColor(kTeal), "\" stroke-width=\"1\">\n"});
    // The step of 4 is HeadIcon's at size 32. The added .5 puts a line of width 1 exactly over
    // pixel column or row u, from u to u + 1.
    for (int u = 0; u < 32; u += 4)
    {
        const std::string at = std::to_string(u) + ".5";
        add({"    <line x1=\"", at, "\" y1=\"0\" x2=\"", at, "\" y2=\"32\"/>\n"});
        add({"    <line x1=\"0\" y1=\"", at, "\" x2=\"32\" y2=\"", at, "\"/>\n"});
    }
    add({"  </g>\n"});
    const std::string navy = SvgColor(kNavy);
    add({"  <rect x=\"11\" y=\"10\" width=\"2\" height=\"2\" fill=\"", navy, "\"/>\n"});
    add({"  <rect x=\"19\" y=\"10\" width=\"2\" height=\"2\" fill=\"", navy, "\"/>\n"});
    // Nine units wide, not eight, because HeadIcon's Line includes both ends, columns 12 to 20.
    add({"  <rect x=\"12\" y=\"19\" width=\"9\" height=\"1\" fill=\"", SvgColor(kDarkRed),
         "\"/>\n"});
    add({"</svg>\n"});
    return svg;
}
