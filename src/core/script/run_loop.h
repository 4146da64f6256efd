#pragma once

#include "core/bds.h"
#include "core/language/statements.h"

// Runs a text line by line until it ends, a Return leaves it or something stops the run. `result` receives the value
// of that Return. Whatever error stops the run has been shown, and is left in the error word.
Flow RunBatchLoop(BDS& bds, ScriptText& script, Value& result);
