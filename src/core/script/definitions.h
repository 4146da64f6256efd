#pragma once

#include <memory>
#include <string_view>

#include "core/bds.h"

// Turns the lines from #DefineFunction or #DefineSubroutine to their end word into a function, as the run loop passes
// over them.
class DefinitionCollector {
 public:
  bool InBody() const { return inBody_; }

  // Takes a line of one of the four directive kinds. False, with the error word set, when it is out of place.
  bool Take(BDS& bds, const ScriptText& script, const ScriptLine& line, std::string_view text);

 private:
  bool Begin(BDS& bds, const ScriptLine& line, std::string_view header);
  void End(BDS& bds, const ScriptText& script, const ScriptLine& line);

  bool inBody_ = false;
  uint32_t bodyStart_ = 0;
  std::unique_ptr<UdfRecord> record_;  // null while a redefinition is passed over
};
