// The natives the kernel classes declare whose routines are not built yet.
#include "startup/NotBuiltNatives.h"

namespace varno {
namespace {

// Class (as the native table spells it) and native name. Nothing here is registered, so
// each keeps the placeholder routine of its method, which raises "native Method is not
// implemented." when called. The part that builds a native registers it from its own file
// and takes its line off this list.
constexpr TNativeName kNotBuiltYet[] = {
    // The root class's natives of the screen and files.
    {"classes.lang.Object", "fileExists"},
    {"classes.lang.Object", "moveFile"},
    {"classes.lang.Object", "deleteFile"},
    {"classes.lang.Object", "_inspect"},
    {"classes.lang.Object", "_dynamicInspect"},
    // Off-screen panels.
    {"Panel", "_n_init"},
    {"Panel", "_n_free"},
    {"Panel", "_n_resize"},
    {"Panel", "_n_regetWidth"},
    {"Panel", "_n_regetHeight"},
    {"Panel", "_n_setTransparentColor"},
    {"Panel", "_n_getPixel"},
    {"Panel", "_n_drawSprite"},
    {"Panel", "_n_drawDxSprite"},
    {"Panel", "_n_drawLine"},
    {"Panel", "_n_fillRect"},
    {"Panel", "_n_fillPolygon"},
    {"Panel", "_n_drawText"},
    {"Panel", "_n_copyRect"},
    {"Panel", "_n_draw"},
    {"Panel", "_n_save"},
    {"Panel", "_n_load"},
    // Byte, resource and text streams.
    {"BinWriter", "_n_init"},
    {"BinWriter", "_n_writeInt"},
    {"BinWriter", "_n_toB64"},
    {"BinWriter", "_n_free"},
    {"BinReader", "_n_init"},
    {"BinReader", "_n_readInt"},
    {"BinReader", "_n_free"},
    {"ResourceReader", "_n_init"},
    {"ResourceReader", "_n_read"},
    {"ResourceReader", "_n_readInt"},
    {"ResourceReader", "_n_close"},
    {"ResourceWriter", "_n_init"},
    {"ResourceWriter", "_n_write"},
    {"ResourceWriter", "_n_writeInt"},
    {"ResourceWriter", "_n_close"},
    {"FileReader", "_n_FileReader"},
    {"FileReader", "_n_close"},
    {"FileReader", "_n_eof"},
    {"FileReader", "_n_read"},
    {"FileReader", "_n_readLn"},
    {"FileWriter", "_n_FileWriter"},
    {"FileWriter", "_n_close"},
    {"FileWriter", "_n_write"},
    {"FileWriter", "_n_writeLn"},
    // Input devices.
    {"JoyStick", "_n_getX"},
    {"JoyStick", "_n_getY"},
    {"JoyStick", "_n_left"},
    {"JoyStick", "_n_right"},
    {"JoyStick", "_n_up"},
    {"JoyStick", "_n_down"},
    {"JoyStick", "_n_getButtons"},
    {"MouseManager", "_n_moveCursor"},
    {"MouseManager", "_n_showCursor"},
    {"MouseManager", "_n_refreshXY"},
    // Dialogs and the text editor.
    {"InputBox", "_n_open"},
    {"InputBox", "_n_getStatus"},
    {"InputBox", "_n_getText"},
    {"SelectBox", "_n_open"},
    {"SelectBox", "_n_getStatus"},
    {"classes.util.TextEditor", "_n_edit"},
    {"classes.util.TextEditor", "_n_isEditing"},
    {"classes.util.TextEditor", "_n_getText"},
    {"classes.util.TextEditor", "_n_setText"},
    // Web ranking.
    {"Ranking", "_n_openBrowser"},
    {"Ranking", "_n_setParam"},
    {"Ranking", "_n_clearParam"},
};

}  // namespace

std::span<const TNativeName> NotBuiltNatives() { return kNotBuiltYet; }

}  // namespace varno
