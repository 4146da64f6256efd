// The structure words. Each is entered with its keyword as the current token, whether its region runs or is skipped.
#pragma once

#include <optional>

#include "core/language/statements.h"

// Opens a frame at the current line. Null, with the error word set, when the stack is full.
inline StructureFrame* PushFrame(BDS& bds, FrameTag tag, RunState state) {
  StructureFrame* frame = bds.structures.Push({.place = bds.place,
                                               .tag = tag,
                                               .state = state,
                                               .savedInLoop = bds.inLoop,
                                               .savedOneLineIf = bds.oneLineIf,
                                               .reentry = static_cast<uint32_t>(bds.place.lineOffset)});
  return frame ? frame : Fail(bds, Message::NestingTooComplex);
}

// Records what the statement was and did; the statement goes on to the next line.
inline Flow Did(BDS& bds, StatementKind kind, bool outcome = false) {
  bds.last.kind = kind;
  bds.last.outcome = outcome;
  return Flow::Next;
}

// branches.cpp
std::optional<int> ConditionOf(BDS& bds, Value& value);
Flow IfStatement(BDS& bds, ScriptRun& run, Value& value);
Flow ThenStatement(BDS& bds, ScriptRun& run, Value& value);
Flow ElseStatement(BDS& bds, ScriptRun& run, Value& value);
Flow ElseIfStatement(BDS& bds, Value& value);
Flow EndIfStatement(BDS& bds);
Flow SwitchStatement(BDS& bds, Value& value);
Flow CaseStatement(BDS& bds, Value& value);

// loops.cpp
Flow OpenBreakable(BDS& bds, FrameTag tag, RunState state);
Flow WhileStatement(BDS& bds, Value& value);
Flow ForStatement(BDS& bds, ScriptRun& run, Value& value);
Flow ToStatement(BDS& bds, Value& value);
Flow ForEachStatement(BDS& bds, Value& value);
Flow BreakStatement(BDS& bds, RunState pending);
// Next, EndWhile and EndSwitch; `tag` is For for both kinds of For.
Flow CloseBreakable(BDS& bds, ScriptRun& run, FrameTag tag);

// jumps.cpp
Flow GoToStatement(BDS& bds, ScriptRun& run);
Flow GoSubStatement(BDS& bds, ScriptRun& run);
Flow ResolvedJump(BDS& bds, ScriptRun& run);
Flow ReturnStatement(BDS& bds, ScriptRun& run, Value& value);
// Opens a GoSub frame that comes back to the next line, and jumps. No frame stays when the label is missing.
bool GoSubLabel(BDS& bds, ScriptRun& run, std::string_view label, GoSubKind kind);
bool FindGotoLabel(BDS& bds, ScriptRun& run, std::string_view label);
