#pragma once

#include "core/bds.h"

// Script code running inside a statement: a function, a callback or a called file. It gets a structure frame and a
// fresh context; the caller's context and frames come back when the guard ends.
class NestedRun {
 public:
  // A function or a called file starts without the caller's handlers.
  enum class Handlers { Reset, Keep };

  NestedRun(BDS& bds, FrameTag tag, CallKind kind = CallKind::Script, Handlers handlers = Handlers::Reset);
  NestedRun(const NestedRun&) = delete;
  ~NestedRun();

  // False, with the error word set, when the structure stack is full.
  explicit operator bool() const { return entered_; }

  // Runs the text. The result is the value of its Return, or the integer 0. When an error that has been shown stops
  // it, the error word says so, so that the caller stops without showing it again, and the answer is false.
  bool Run(ScriptText& script, Value& result);

 private:
  BDS& bds_;
  const RunContext saved_;
  const int depth_;
  const bool isFunction_;
  bool entered_ = false;
};
