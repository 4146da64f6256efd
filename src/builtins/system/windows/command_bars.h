// Menus that are not Windows menus but automation objects of a running application.
#pragma once

#include "base/text.h"

// Executes the control that captions separated by "|" lead to from the active menu bar. `application` is a ProgID.
bool ExecuteCommandBarPath(CText<wchar_t> application, std::wstring_view path);
