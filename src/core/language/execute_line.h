#pragma once

#include "core/language/statements.h"

// Runs the current line and deals with what went wrong in it: a Cancel or an error goes to its handler, and an error
// that no handler takes is shown.
Flow ExecuteLine(BDS& bds, ScriptRun& run);
