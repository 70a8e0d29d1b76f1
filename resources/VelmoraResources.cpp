/*
 * Registers the application's strings, menus, images and dialog templates, in that order.
 */
#include "VelmoraResources.h"

void VelmoraRegisterResources()
{
    VelmoraRegisterStringTable();
    VelmoraRegisterMenus();
    VelmoraRegisterImages();
    VelmoraRegisterDialogTemplates();
}
