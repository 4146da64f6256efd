#pragma once

#include "core/bds.h"

// How a statement ends. After Stop the error word says why; Next may come with an error too.
enum class Flow { Return = -1, Stop = 0, Next = 1 };

// One text on its way through the run loop.
struct ScriptRun {
  ScriptText& script;
  Value& result;  // of the Return that ends it
  ScriptLine* line = nullptr;
  uint32_t next = 0;        // where the next line is read; jumps change it
  bool resumesFor = false;  // the next line is a For, to be run from its To
};

// Runs the statement at the read position. `value` receives what it computed, for the trace and the debugger.
Flow ExecuteStatement(BDS& bds, ScriptRun& run, Value& value);
