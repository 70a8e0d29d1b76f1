// velmora-icongen FOLDER: writes the application icon as FOLDER/<n>x<n>/apps/velmora.png
// for the sizes a desktop looks for, drawn by the same code as the window's icon.
#include "Resources.h"
#include "VelmoraResources.h"

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: velmora-icongen FOLDER\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    for (int size : sizes)
    {
        QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(folder))
        {
            std::fprintf(stderr, "velmora-icongen: cannot create %s\n", qPrintable(folder));
            return 1;
        }
        QImage image = AfxImageFromPixels(VelmoraDrawApplicationIcon(size));
        QString file = folder + QStringLiteral("/velmora.png");
        if (!image.save(file, "PNG"))
        {
            std::fprintf(stderr, "velmora-icongen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
