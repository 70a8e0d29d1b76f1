#include "MessageBox.h"
#include "Resource.h"
#include "VelmoraResources.h"

namespace
{
const CStringTableEntry kStrings[] = {
    {104, "Windows sockets initialization failed."},
    {128, "Velmora\n\nVelmor\n\n\nVelmora.Document\nVelmor Document"},
    {32771, "Edit properties for this app\nEdit properties for this app"},
    {32772, "Select the geometry for the head\nSelect the geometry for the head"},
    {32773, "Get information on this computer's implementation of OpenGL\nGet information on "
            "this computer's implementation of OpenGL"},
    {32774, "Show or hide the clusters' colors on the head\nToggle Cluster Colors"},
    {32775, "Write every cluster, with its name, color and faces, to a file\nExport Clusters"},
    {32776, "Add the clusters of a file made by Export Clusters to the cluster list\nImport "
            "Clusters"},
    {32777, "Write the head as it is drawn now, every blend shape at its weight, to an OBJ "
            "file\nExport Mixed Head"},
    {ID_BLEND_ADD_SHAPES, "Add several OBJ files of the head at once as blend shapes, named "
                          "after their files\nAdd Blend Shapes"},
    {ID_BLEND_WEIGHTS, "Show the weight of every blend shape in a window of its own\nBlend "
                       "Shape Weights"},
    {57344, "Velmora"},
    {57345, "Ready"},
    {57600, "Create a new document\nNew"},
    {57601, "Open an existing document\nOpen"},
    {57602, "Close the active document\nClose"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {57616, "Open this document"},
    {57617, "Open this document"},
    {57618, "Open this document"},
    {57619, "Open this document"},
    {57620, "Open this document"},
    {57621, "Open this document"},
    {57622, "Open this document"},
    {57623, "Open this document"},
    {57624, "Open this document"},
    {57625, "Open this document"},
    {57626, "Open this document"},
    {57627, "Open this document"},
    {57628, "Open this document"},
    {57629, "Open this document"},
    {57630, "Open this document"},
    {57631, "Open this document"},
    {57632, "Erase the selection\nErase"},
    {57633, "Erase everything\nErase All"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57636, "Find the specified text\nFind"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57640, "Repeat the last action\nRepeat"},
    {57641, "Replace specific text with different text\nReplace"},
    {57642, "Select the entire document\nSelect All"},
    {57643, "Undo the last action\nUndo"},
    {57644, "Redo the previously undone action\nRedo"},
    {57653, "Split the active window into panes\nSplit"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},
    {59136, "EXT"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59140, "OVR"},
    {59141, "REC"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
    {61184, "Change the window size"},
    {61185, "Change the window position"},
    {61186, "Reduce the window to an icon"},
    {61187, "Enlarge the window to full size"},
    {61188, "Switch to the next document window"},
    {61189, "Switch to the previous document window"},
    {61190, "Close the active window and prompts to save the documents"},
    {61202, "Restore the window to normal size"},
    {61203, "Activate Task List"},
};
} // namespace

void VelmoraRegisterStringTable()
{
    AfxSetStringTable(kStrings, static_cast<int>(sizeof(kStrings) / sizeof(kStrings[0])));
}
