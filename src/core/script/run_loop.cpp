#include "core/script/run_loop.h"

#include "core/diagnostics/boxes.h"
#include "core/diagnostics/observers.h"
#include "core/language/execute_line.h"
#include "core/language/scanner.h"
#include "core/language/tokenizer.h"
#include "core/script/definitions.h"
#include "core/script/line_markers.h"
#include "core/script/notices.h"
#include "core/script/pump.h"
#include "core/script/substitution.h"

namespace {

// Where the To of a For stands in a line, for a loop whose line is substituted again on every pass.
size_t FindTo(BDS& bds, std::string_view line) {
  for (size_t at = LabelLength(line); at < line.size();) {
    const Token token = ScanToken(bds, line, at).token;
    if (token.Is(Keyword::To) && !line.substr(0, token.start).ends_with('.')) return token.start;
    at = std::max<size_t>(token.end, at + 1);
  }
  return 0;
}

class RunLoop {
 public:
  RunLoop(BDS& bds, ScriptText& script, Value& result) : bds_(bds), run_{.script = script, .result = result} {}

  Flow Run() {
    const int depth = bds_.structures.Depth();
    Flow flow = Flow::Next;
    for (run_.line = run_.script.LineAt(0); run_.line; run_.line = run_.script.LineAfter(*run_.line, run_.next)) {
      ReadLine();
      flow = TakeLine();
      if (bareLabel_) continue;
      if (flow != Flow::Next) return flow;
      if (!MayGoOn()) return Flow::Stop;
    }
    if (definitions_.InBody()) return Fatal(Message::UnfinishedDefinition);
    if (bds_.Observed() && flow == Flow::Next) ObserveEndOfText(bds_, bds_.structures.Depth() != depth);
    return flow;
  }

 private:
  void ReadLine() {
    const ScriptLine& line = *run_.line;
    run_.script.ReadScriptLine(line, buffer_);
    run_.next = line.next;
    bareLabel_ = false;
    bds_.place.script = &run_.script;
    bds_.place.lineOffset = line.start;
    bds_.pendingTarget = {};
    bds_.ClearError();
    StartLine(bds_, {buffer_, line.length}, line.verbatim ? &run_.line->tokens : nullptr);
  }

  Flow TakeLine() {
    const ScriptLine& line = *run_.line;
    if (line.kind == LineKind::Empty) return Flow::Next;
    if (line.kind != LineKind::Statement) {
      return definitions_.Take(bds_, run_.script, line, bds_.cursor.line) ? Flow::Next : Fatal(bds_.error);
    }
    if (definitions_.InBody()) return line.cut ? Fatal(Message::LineTooLong) : Flow::Next;
    if (!line.verbatim && !line.cut && !Substitute()) return Fatal(bds_.error);
    return RunStatement();
  }

  bool Substitute() {
    const bool resumesFor = std::exchange(run_.resumesFor, false);
    const auto substituted = SubstitutePercentVars(bds_, bds_.cursor.line);
    if (!substituted) {
      if (!bds_.structures.IsSkipping()) return false;
      bds_.ClearError();
      return true;
    }
    const size_t start = resumesFor ? FindTo(bds_, *substituted) : 0;
    StartLine(bds_, {buffer_, XStrCopy(buffer_, std::string_view(*substituted).substr(start))}, nullptr);
    return true;
  }

  Flow RunStatement() {
    Cursor& cursor = bds_.cursor;
    if (cursor.line.starts_with(':')) {
      cursor.prog = static_cast<uint16_t>(LabelLength(cursor.line));
      bareLabel_ = AtLineEnd(bds_);
      // A text that ends in a label counts as having returned.
      if (bareLabel_) return Flow::Return;
    }
    if (bds_.settings.echoLinesToDebugger && !bds_.settings.logMode) {
      OutputDebugStringA(Format(">>>>>%s<<<<<\r\n", cursor.line.c_str()).c_str());
    }
    if (bds_.host.noticeBits & ORN_NOTIFY_LINE) {
      SendLineNotice(bds_);
      if (bds_.error == Message::StopRequested) return Flow::Stop;
      bds_.ClearError();
    }
    return ExecuteLine(bds_, run_);
  }

  bool MayGoOn() {
    RunControl& run = bds_.run;
    PumpBetweenStatements(bds_);
    if (!run.exitRequested) {
      // A callback that ran in the pump may have ended the run.
      return !IsControlCode(bds_.error) || bds_.error == Message::Cancel;
    }
    if (run.breakSeen && run.reportBreak && !(bds_.settings.runControlBits & Settings::kStopSilently)) {
      run.breakSeen = false;
      const Restorer pending(bds_.error);
      // A line that marks where a text comes from is none of the script's: the stop came before its first line.
      const bool beforeFirstLine = ParseLineMarker(bds_.cursor.line).has_value();
      if (beforeFirstLine) bds_.place.lineOffset = -1;
      ShowFatalError(bds_, Message::TerminatedByUser, beforeFirstLine ? "" : bds_.cursor.line);
    }
    return false;
  }

  Flow Fatal(Message error) { return ShowFatalError(bds_, error, bds_.cursor.line); }

  BDS& bds_;
  ScriptRun run_;
  DefinitionCollector definitions_;
  bool bareLabel_ = false;
  char buffer_[kMaxSubstitutedLength + 1];
};

}  // namespace

Flow RunBatchLoop(BDS& bds, ScriptText& script, Value& result) {
  const Restorer active(bds.run.active, bds.run.active + 1);
  bds.assignmentAllowed = true;
  bds.ClearError();

  RunLoop loop(bds, script, result);
  const auto ended = CatchOutOfMemory(bds, [&] { return std::optional(loop.Run()); });
  if (!ended) CatchOutOfMemory(bds, [&] { ShowFatalError(bds, bds.error, bds.cursor.line); });
  const Flow flow = ended.value_or(Flow::Stop);

  bds.run.lastResult = script.Length() == 0 ? 0 : static_cast<int>(flow);
  bds.run.lastError = bds.error;
  bds.cursor = {};
  return flow;
}
