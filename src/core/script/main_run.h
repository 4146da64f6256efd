#pragma once

#include "core/bds.h"

// Runs a text as the host's script, with the state that every run starts from. When a run is in progress already, the
// text runs inside it like a called file.
void RunMainScript(BDS& bds, ScriptText& script);
