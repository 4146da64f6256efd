// GoTo, GoSub and Return.
#include <ranges>

#include "core/language/evaluator.h"
#include "core/language/structures.h"

namespace {

bool IsInsideForEach(const BDS& bds) {
  for (const StructureFrame& frame : std::views::reverse(bds.structures.Frames())) {
    if (frame.tag == FrameTag::ForEach) return true;
    if (frame.tag == FrameTag::Function) break;
  }
  return false;
}

std::optional<std::string_view> ReadLabel(BDS& bds) {
  const auto label = NextWord(bds);
  if (label && label->empty()) return Fail(bds, Message::IncompleteStatement);
  return label;
}

// The frame keeps the one-line If state for the Return; the caller decides what the body starts with.
bool PushGoSub(BDS& bds, const ScriptRun& run, GoSubKind kind) {
  StructureFrame* frame = PushFrame(bds, FrameTag::GoSub, kRunning);
  if (!frame) return false;
  frame->reentry = run.next;
  bds.inLoop = false;
  bds.last.goSubKind = kind;
  Did(bds, StatementKind::GoSub, true);
  return true;
}

void LeaveGoSub(BDS& bds, int index) {
  const StructureFrame& frame = bds.structures.Frames()[index];
  bds.inLoop = frame.savedInLoop;
  bds.oneLineIf = frame.savedOneLineIf;
  bds.structures.PopTo(index);
}

// Lets the statement jump without a search from now on, unless its text could be another next time.
void Remember(const BDS& bds, ScriptRun& run, const Token& keyword) {
  if (!run.line->verbatim || bds.inExecute) return;
  run.script.ResolveJump(*run.line, keyword.start, keyword.Is(Keyword::GoSub), run.next);
}

// The index of the frame that a Return leaves, or -1.
int ReturnFrame(const BDS& bds) {
  const auto frames = bds.structures.Frames();
  const auto isCall = [](FrameTag tag) {
    return tag == FrameTag::GoSub || tag == FrameTag::Call || tag == FrameTag::Function;
  };
  int index = static_cast<int>(frames.size()) - 1;
  while (index >= 0 && !isCall(frames[index].tag)) --index;
  return index;
}

}  // namespace

bool FindGotoLabel(BDS& bds, ScriptRun& run, std::string_view label) {
  const auto target = run.script.FindLabel(label);
  if (!target) return Fail(bds, Message::LabelNotFound);
  run.next = *target;
  return true;
}

bool GoSubLabel(BDS& bds, ScriptRun& run, std::string_view label, GoSubKind kind) {
  if (!PushGoSub(bds, run, kind)) return false;
  bds.oneLineIf = OneLineIf::None;
  if (FindGotoLabel(bds, run, label)) return true;
  LeaveGoSub(bds, bds.structures.Depth() - 1);
  return false;
}

Flow GoToStatement(BDS& bds, ScriptRun& run) {
  if (IsInsideForEach(bds)) return Fail(bds, Message::GoToInsideForEach);
  bds.oneLineIf = OneLineIf::None;
  const Token keyword = bds.cursor.token;
  const auto label = ReadLabel(bds);
  if (!label) return Flow::Stop;
  if (FindGotoLabel(bds, run, *label)) Remember(bds, run, keyword);
  return Flow::Next;
}

Flow GoSubStatement(BDS& bds, ScriptRun& run) {
  if (bds.structures.IsSkipping()) {
    bds.oneLineIf = OneLineIf::None;
    return Did(bds, StatementKind::Skipped);
  }
  const Token keyword = bds.cursor.token;
  const auto label = ReadLabel(bds);
  if (!label || !NextToken(bds) || !RequireLineEnd(bds)) return Flow::Stop;
  if (GoSubLabel(bds, run, *label, GoSubKind::Script)) Remember(bds, run, keyword);
  return bds.error == Message::NestingTooComplex ? Flow::Stop : Flow::Next;
}

// A jump that was found before runs without looking at the line again, so the one-line If state stays as it is, in
// the GoSub's body too.
Flow ResolvedJump(BDS& bds, ScriptRun& run) {
  if (run.line->jumpIsGoSub && !PushGoSub(bds, run, GoSubKind::Script)) return Flow::Stop;
  run.next = run.line->jumpTarget;
  return Flow::Next;
}

Flow ReturnStatement(BDS& bds, ScriptRun& run, Value& value) {
  if (bds.structures.IsSkipping()) return Did(bds, StatementKind::Skipped);
  value.SetInt(0);
  if (!NextToken(bds)) return Flow::Stop;
  const bool hasValue = !bds.cursor.token.IsEnd();
  if (hasValue && !(EvalExpression(bds, value) && RequireLineEnd(bds))) return Flow::Stop;
  Did(bds, StatementKind::GoSub);
  bds.last.goSubKind = GoSubKind::Script;

  const int index = ReturnFrame(bds);
  if (index >= 0 && bds.structures.Frames()[index].tag == FrameTag::GoSub) {
    if (hasValue) return Fail(bds, Message::GoSubReturnsValue);
    run.next = bds.structures.Frames()[index].reentry;
    LeaveGoSub(bds, index);
    return Flow::Next;
  }

  // The frame of a function or a called file stays until its NestedRun ends.
  if (index >= 0) bds.structures.PopTo(index + 1);
  run.result = std::move(value);
  return !bds.Observed() || value.CopyFrom(run.result) ? Flow::Return : Flow::Stop;
}
