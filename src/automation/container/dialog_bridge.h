// What script dialogs do with hosted controls, without touching COM. `window` is of the class "OrnComWin". False means
// that the error word is set, or that the window is gone.
#pragma once

#include "automation/event_info.h"

bool DlgComControlEventAdd(BDS& bds, HWND window, Value& eventName, std::string_view procedureName, int identifier,
                           DialogProcedureCall procedure);
bool DlgComControlEventRemove(BDS& bds, HWND window, Value& eventName);
void DlgComControlFreezeEvents(HWND window, bool freeze);
bool DlgComControlGetObject(BDS& bds, HWND window, Value& object);
// From a file or a URL.
bool DlgLoadPictureObject(BDS& bds, Value& source, Value& picture);
// The background colour.
void DlgComControlSetAmbientColor(HWND window, COLORREF color);
// Whether the scripts of a web page run whatever its zone says.
void DlgComControlSetFlag(HWND window, bool scriptsAllowed);
