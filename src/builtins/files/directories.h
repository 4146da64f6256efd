#pragma once

#include "base/text.h"
#include "core/bds.h"

// Makes a directory the current one, of the process and of its drive. A failure sets the error word and changes
// nothing.
bool DirChange(BDS& bds, CText<wchar_t> directory);
