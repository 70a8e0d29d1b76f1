// The application's resources: string table, menu and accelerators, toolbar and its
// bitmap, icons and dialog templates. Registered once at start-up (and by tests that
// build windows from them); registering again replaces them with the same tables.
#pragma once

#include <string>

void VelmoraRegisterResources();

// The parts, for tests that want one of them.
void VelmoraRegisterStringTable();
void VelmoraRegisterMenus();
void VelmoraRegisterImages();
void VelmoraRegisterDialogTemplates();

// The application icon at any size, for the installed desktop icons.
struct CPixelImage;
CPixelImage VelmoraDrawApplicationIcon(int size);
// The same icon as a scalable picture: the text of an SVG file.
std::string VelmoraApplicationIconSvg();
