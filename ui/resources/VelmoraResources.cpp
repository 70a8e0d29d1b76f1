/*
 * Runs the resource registration functions one after another, the two for dialog templates last.
 */
#include "VelmoraResources.h"

#include "Templates130_134.h"

void VelmoraRegisterResources()
{
    VelmoraRegisterStringTable();
    VelmoraRegisterMenus();
    VelmoraRegisterImages();
    VelmoraRegisterDialogTemplates();
    VelmoraRegisterHeadShapeAndClusterTemplates();
}
