#pragma once

#include <memory>
#include <vector>

#include "core/script/script_text.h"
#include "core/values/symbols.h"

// A function or subroutine that a script has defined.
struct UdfRecord {
  Symbol name;
  bool isSubroutine;  // it runs in its caller's variables
  Symbol definingFile;
  std::vector<Symbol> parameters;
  std::unique_ptr<ScriptText> body;
};
