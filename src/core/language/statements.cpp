#include "core/language/statements.h"

#include "base/number_text.h"
#include "core/diagnostics/boxes.h"
#include "core/hooks.h"
#include "core/language/assignment.h"
#include "core/language/evaluator.h"
#include "core/language/structures.h"
#include "core/script/pump.h"

namespace {

constexpr int kExecuteCancelled = 999;

// An error that a function, a called file or ErrorEvent has reported already is told by the number it stands for.
std::string ExecuteErrorText(const BDS& bds, Message error) {
  const int number = bds.errors.extraCode;
  if (error == Message::ReportedByErrorEvent) return IntToText(number) + ":  " + bds.errors.extenderErrorText;
  return NumberedMessage(IsAlreadyReported(error) ? static_cast<Message>(number) : error);
}

Flow Execute(BDS& bds, ScriptRun& run, Value& value) {
  if (RestOfLine(bds).starts_with(';')) return Flow::Next;
  const Restorer inExecute(bds.inExecute, true);
  const Flow flow = CatchOutOfMemory(bds, [&] { return ExecuteStatement(bds, run, value); });
  const Message error = bds.error;
  const bool isReportable = !IsControlCode(error) || (IsAlreadyReported(error) && error != Message::ReportedByExtender);
  if (flow != Flow::Stop || !isReportable) return flow;

  if (!ShowExecuteError(bds, ExecuteErrorText(bds, error))) {
    bds.errors.extraCode = kExecuteCancelled;
    return Fail(bds, Message::ReportedInScript);
  }
  bds.ClearError();
  return Flow::Next;
}

[[gnu::noinline]] Flow StatementWord(BDS& bds, ScriptRun& run, Value& value) {
  const Keyword word = bds.cursor.token.id;
  switch (word) {
    case Keyword::GoTo:
      return GoToStatement(bds, run);
    case Keyword::Execute:
      return Execute(bds, run, value);
    case Keyword::Exit:
      bds.oneLineIf = OneLineIf::None;
      return Fail(bds, Message::Exit);
    case Keyword::Yield:
      PumpMessages(bds);
      return Flow::Next;
    case Keyword::Beep:
      MessageBeep(static_cast<UINT>(-1));
      MessageBeep(MB_OK);
      return Flow::Next;
    default:
      if (Id(word) < kFirstHostId || Id(word) >= kFirstUdfId) return Fail(bds, Message::StatementNotDefined);
      CallExtenderFunction(bds, Id(word), value);
      return Flow::Next;
  }
}

// "End If" and the like.
Flow EndStatement(BDS& bds, ScriptRun& run) {
  if (!NextToken(bds)) return Flow::Stop;
  switch (bds.cursor.token.id) {
    case Keyword::If:
      return EndIfStatement(bds);
    case Keyword::For:
      return CloseBreakable(bds, run, FrameTag::For);
    case Keyword::While:
      return CloseBreakable(bds, run, FrameTag::While);
    case Keyword::Switch:
    case Keyword::Select:
      return CloseBreakable(bds, run, FrameTag::Switch);
    default:
      return Fail(bds, Message::UnidentifiedEnd);
  }
}

// The structure words that end the reach of a one-line If.
Flow BlockWord(BDS& bds, ScriptRun& run, Value& value) {
  bds.oneLineIf = OneLineIf::None;
  switch (bds.cursor.token.id) {
    case Keyword::ElseIf:
      return ElseIfStatement(bds, value);
    case Keyword::EndIf:
      return EndIfStatement(bds);
    case Keyword::While:
      return WhileStatement(bds, value);
    case Keyword::EndWhile:
      return CloseBreakable(bds, run, FrameTag::While);
    case Keyword::For:
      return ForStatement(bds, run, value);
    case Keyword::To:
      return ToStatement(bds, value);
    case Keyword::ForEach:
      return ForEachStatement(bds, value);
    case Keyword::Next:
    case Keyword::EndFor:
      return CloseBreakable(bds, run, FrameTag::For);
    case Keyword::Switch:
    case Keyword::Select:
      return SwitchStatement(bds, value);
    case Keyword::Case:
      return CaseStatement(bds, value);
    case Keyword::EndSwitch:
    case Keyword::EndSelect:
      return CloseBreakable(bds, run, FrameTag::Switch);
    case Keyword::Break:
      return BreakStatement(bds, kBreakPending);
    case Keyword::Continue:
      return BreakStatement(bds, kContinuePending);
    case Keyword::End:
      return EndStatement(bds, run);
    case Keyword::Return:
      return ReturnStatement(bds, run, value);
    default:
      return Fail(bds, Message::StatementNotDefined);
  }
}

Flow StructureWord(BDS& bds, ScriptRun& run, Value& value) {
  switch (bds.cursor.token.id) {
    case Keyword::If:
      return IfStatement(bds, run, value);
    case Keyword::Then:
      return ThenStatement(bds, run, value);
    case Keyword::Else:
      return ElseStatement(bds, run, value);
    case Keyword::GoSub:
      return GoSubStatement(bds, run);
    default:
      return BlockWord(bds, run, value);
  }
}

}  // namespace

Flow ExecuteStatement(BDS& bds, ScriptRun& run, Value& value) {
  if (!HasStackRoom(bds)) return Flow::Stop;
  const bool skipping = bds.last.skipped = bds.structures.IsSkipping();
  SkipBlanks(bds);
  if (bds.cursor.prog == run.line->jumpAt) return skipping ? Flow::Next : ResolvedJump(bds, run);

  const bool viaPointer = SkipPointerPrefix(bds);
  const bool read = viaPointer ? NextTokenUndeclared(bds) : NextToken(bds);
  const Token& first = bds.cursor.token;
  if (first.kind == ORN_KIND_STRUCTURE) return StructureWord(bds, run, value);
  if (skipping) {
    bds.ClearError();
    return Did(bds, StatementKind::Skipped);
  }

  if (!read) return Flow::Stop;
  if (first.IsEnd()) return Fail(bds, Message::IncompleteStatement);
  if (first.kind == ORN_KIND_STATEMENT) return StatementWord(bds, run, value);
  if (!EvalStatement(bds, value, viaPointer, AssignedValue::Discard) || !RequireLineEnd(bds)) return Flow::Stop;
  return Did(bds, StatementKind::Plain);
}
