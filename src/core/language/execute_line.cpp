/*
 * Runs one line and turns its error, if any, into a decision to go on or stop. ExecuteLine resets
 * the per-line state, runs the statement and records its error; DealWithError then offers the
 * error to the handlers and shows it if none takes it. When the run is observed, the observer
 * hears of the line before it starts and of its outcome before the error is dealt with.
 */
#include "core/language/execute_line.h"

#include "core/diagnostics/boxes.h"
#include "core/diagnostics/observers.h"
#include "core/language/handlers.h"

namespace {

Flow ShowError(BDS& bds, bool variablesAreSet) {
  const Message error = bds.error;
  const Severity severity = SeverityOf(error);
  // In this mode a minor error also fills the error variables, unless a handler mode has that in
  // hand.
  if (bds.errors.mode == ErrorMode::Off && severity == Severity::Minor && !variablesAreSet) {
    SetErrorVariables(bds, ErrorVariables::All);
  }
  const bool goesOn = ShowErrorBox(bds, error, severity, bds.cursor.line);
  return goesOn ? Flow::Next : Flow::Stop;
}

// The order matters: errors that are already settled are cleared first, then a Cancel goes to its
// handler, then an error to the error handler, and only then does a box appear.
[[gnu::noinline]] Flow DealWithError(BDS& bds, ScriptRun& run) {
  if (std::exchange(bds.errors.resumeAfterReport, false)) {
    // Moves the error into handlerCode and clears it in one step, so the next line starts without
    // it.
    bds.errors.handlerCode = std::exchange(bds.error, Message::None);
    return Flow::Next;
  }
  if (bds.error == Message::Handled) {
    // The code left in extraCode becomes the last error of the line, in place of the Handled
    // marker.
    bds.last.error = static_cast<Message>(std::exchange(bds.errors.extraCode, 0));
    bds.ClearError();
    return Flow::Next;
  }
  // A handler function asked in the middle of an assignment is not asked about the same error again.
  const bool askedAlready = std::exchange(bds.errors.passedOn, Message::None) == bds.error;
  if (bds.error == Message::Cancel && !askedAlready && RunCancelHandler(bds, run)) return Flow::Next;

  const bool hasHandler = bds.errorHandler.mode != HandlerMode::None;
  if (IsError(bds.error) && hasHandler && !askedAlready && RunErrorHandler(bds, run)) return Flow::Next;
  // What IsError does not count as an error stops the script without a box.
  return IsError(bds.error) ? ShowError(bds, hasHandler) : Flow::Stop;
}

[[gnu::noinline]] Flow FinishObservedLine(BDS& bds, ScriptRun& run, Flow flow, Value&& value) {
  ObserveOutcome(bds, std::move(value));
  if (bds.Failed()) flow = DealWithError(bds, run);
  // A line that ends the run is reported once more as the last one.
  if (flow != Flow::Next) ObserveLastLine(bds);
  return flow;
}

}  // namespace

Flow ExecuteLine(BDS& bds, ScriptRun& run) {
  // An observer can stop the script here, before the line has changed anything.
  if (bds.Observed() && !ObserveLine(bds)) return Flow::Stop;
  bds.last.kind = StatementKind::Plain;
  bds.last.outcome = false;
  bds.errors.resumeAfterReport = false;
  bds.errors.passedOn = Message::None;

  Value value(bds);
  // A line that was cut is refused whole, since running its beginning could do something else than
  // the full line.
  const Flow flow = run.line->cut ? Fail(bds, Message::LineTooLong)
                                  : CatchOutOfMemory(bds, [&] { return ExecuteStatement(bds, run, value); });
  // Recorded before the handlers run, because DealWithError may clear bds.error.
  bds.last.error = bds.error;
  if (bds.Observed()) return FinishObservedLine(bds, run, flow, std::move(value));
  // After an error the statement's own flow is ignored.
  return bds.Failed() ? DealWithError(bds, run) : flow;
}
