/*
 * Holds the application's user-visible strings in one constant table, keyed by number, and hands
 * it over in a single call. Most entries use a command's or control's own id as the key, which is
 * how the framework finds the prompt and tooltip for a menu item or button. The rest are the
 * document string, the application title, the idle message, the status bar indicators, the system
 * menu prompts and one error message.
 */
#include "CommandIds.h"
#include "MessageBox.h"
#include "Resource.h"
#include "VelmoraResources.h"

#include <iterator>

namespace
{
// In a command's or button's entry, the text before the newline is the long prompt for the status
// bar and the text after it the short tooltip or name; entries without a newline, such as the
// recent files, have the prompt alone. IDR_MAINFRAME is different: it is the document template
// string, whose seven fields are told apart by position, so its newlines must all stay even where
// nothing stands between them. "Velmora" is field one, "Velmor" field three, "Velmora.Document"
// field six and "Velmor Document" field seven. Keys are plain numbers, so controls of different
// dialogs can meet here: 1011 is IDC_NEW_BLEND_SHAPE and also IDC_CLUSTER_CHANGE_COLOR.
const CStringTableEntry kStrings[] = {
    {IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {IDR_MAINFRAME, "Velmora\n\nVelmor\n\n\nVelmora.Document\nVelmor Document"},
    {ID_EDIT_PROPERTIES, "Edit properties for this app\nEdit properties for this app"},
    {ID_FACE_SHAPE, "Select the geometry for the head\nSelect the geometry for the head"},
    {ID_OPENGL_INFO,
     "Get information on this computer's implementation of OpenGL\nGet information on "
     "this computer's implementation of OpenGL"},
    {ID_VIEW_CLUSTER_COLORS,
     "Show or hide the clusters' colors on the head\nToggle Cluster Colors"},
    {ID_FILE_EXPORT_CLUSTERS,
     "Write every cluster, with its name, color and faces, to a file\nExport Clusters"},
    {ID_FILE_IMPORT_CLUSTERS,
     "Add the clusters of a file made by Export Clusters to the cluster list\nImport "
     "Clusters"},
    {ID_FILE_EXPORT_MIXED_HEAD,
     "Write the head as it is drawn now, every blend shape at its weight, to an OBJ "
     "file\nExport Mixed Head"},
    {ID_BLEND_ADD_SHAPES,
     "Add several OBJ files of the head at once as blend shapes, named after their files\nAdd "
     "Blend Shapes"},
    {ID_BLEND_WEIGHTS,
     "Show the weight of every blend shape in a window of its own\nBlend Shape Weights"},
    {ID_VIEW_HEAD_FILLS,
     "Let the head view grow and shrink with the window, the lists and sliders keeping their "
     "size beside it\nHead View Fills the Window"},
    // The dialog bar's buttons and the Print button, which the design gives no prompt:
    // ours.
    {IDC_HEAD, "Load another head from an OBJ file\nLoad another head from an OBJ file"},
    {IDC_DISP, "Switch between lit shading and wireframe\nSwitch between lit shading and "
               "wireframe"},
    {IDC_CENTER, "Bring the head back to its starting view\nBring the head back to its "
                 "starting view"},
    {ID_FILE_PRINT, "Print is not available\nPrint is not available"},
    // The form's two New buttons, which show the same text: what each one adds, and its
    // name for assistive technologies.
    {IDC_NEW_BLEND_SHAPE,
     "Add a blend shape: a name and an OBJ file of the same head\nNew blend shape"},
    {IDC_NEW_CLUSTER, "Add an empty cluster at the top of the cluster list\nNew cluster"},
    {AFX_IDS_APP_TITLE, "Velmora"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE2, "Open this document"},
    {ID_FILE_MRU_FILE3, "Open this document"},
    {ID_FILE_MRU_FILE4, "Open this document"},
    {ID_FILE_MRU_FILE5, "Open this document"},
    {ID_FILE_MRU_FILE6, "Open this document"},
    {ID_FILE_MRU_FILE7, "Open this document"},
    {ID_FILE_MRU_FILE8, "Open this document"},
    {ID_FILE_MRU_FILE9, "Open this document"},
    {ID_FILE_MRU_FILE10, "Open this document"},
    {ID_FILE_MRU_FILE11, "Open this document"},
    {ID_FILE_MRU_FILE12, "Open this document"},
    {ID_FILE_MRU_FILE13, "Open this document"},
    {ID_FILE_MRU_FILE14, "Open this document"},
    {ID_FILE_MRU_FILE15, "Open this document"},
    {ID_FILE_MRU_FILE16, "Open this document"},
    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {AFX_IDS_SCSIZE, "Change the window size"},
    {AFX_IDS_SCMOVE, "Change the window position"},
    {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
    {AFX_IDS_SCMAXIMIZE, "Enlarge the window to full size"},
    {AFX_IDS_SCNEXTWINDOW, "Switch to the next document window"},
    {AFX_IDS_SCPREVWINDOW, "Switch to the previous document window"},
    {AFX_IDS_SCCLOSE, "Close the active window and prompts to save the documents"},
    {AFX_IDS_SCRESTORE, "Restore the window to normal size"},
    {AFX_IDS_SCTASKLIST, "Activate Task List"},
};
} // namespace

// The table has no closing entry, so its length goes along with it. The length is taken from the
// array itself, and a string can be added or removed without adjusting a count. The array has
// static storage and stays valid for the whole run of the program.
void VelmoraRegisterStringTable()
{
    AfxSetStringTable(kStrings, static_cast<int>(std::size(kStrings)));
}
