// If and Switch.
#include "core/diagnostics/error_info.h"
#include "core/language/evaluator.h"
#include "core/language/structures.h"
#include "core/values/conversion.h"

namespace {

// The condition of an If or ElseIf, which Then or the end of the line must follow.
std::optional<int> ReadBranchCondition(BDS& bds, Value& value) {
  if (!EvalNextExpression(bds, value)) return std::nullopt;
  const Token& next = bds.cursor.token;
  if (!next.IsEnd() && !next.Is(Keyword::Then)) return Fail(bds, Message::ThenNotFound, Message::HintMissingThen);
  return ConditionOf(bds, value);
}

// Steps over a condition in code that is not run, so nothing in it is evaluated.
void SkipCondition(BDS& bds) {
  Cursor& cursor = bds.cursor;
  for (;;) {
    if (NextToken(bds)) {
      if (cursor.token.IsEnd() || cursor.token.Is(Keyword::Then)) return;
    } else {
      // Text that cannot be read as a token is no error in skipped code. The error is dropped and
      // the scan moves on by one character.
      bds.ClearError();
      if (cursor.prog < cursor.line.size()) ++cursor.prog;
    }
  }
}

// Runs the rest of the line when the last If came out as `wanted`.
Flow OneLineBranch(BDS& bds, ScriptRun& run, Value& value, OneLineIf wanted) {
  // A skipped line leaves bds.oneLineIf untouched and runs nothing.
  if (bds.structures.IsSkipping()) return Did(bds, StatementKind::OneLineIf);
  if (bds.oneLineIf == OneLineIf::None) return Fail(bds, Message::NoMatchingOneLineIf);
  if (bds.oneLineIf != wanted) return Did(bds, StatementKind::OneLineIf);
  const Flow flow = ExecuteStatement(bds, run, value);
  // The statement just run may itself be an If that changed bds.oneLineIf, so the outcome is
  // worked out from its value now. The flow returned is still that of the statement.
  Did(bds, StatementKind::OneLineIf, bds.oneLineIf == wanted || bds.oneLineIf == OneLineIf::None);
  return flow;
}

// A Switch refuses a float; a Case rounds it.
std::optional<int> ReadSwitchValue(BDS& bds, Value& value, Floats floats) {
  if (!EvalNextExpression(bds, value) || !RequireLineEnd(bds)) return std::nullopt;
  if (!ValueToInt(bds, value, floats)) return Fail(bds, Message::SwitchNotInteger);
  return value.integer;
}

}  // namespace

// Gives 1 or 0. The integer is tried first, so a value that has both an integer and a float is
// judged by its integer. A float that ValueToInt leaves unconverted counts as true.
std::optional<int> ConditionOf(BDS& bds, Value& value) {
  if (Is(value, ORN_INT) || ValueToInt(bds, value)) return value.integer != 0;
  if (Is(value, ORN_FLOAT)) return true;
  return Fail(bds, Message::NotConvertibleToNumber);
}

Flow IfStatement(BDS& bds, ScriptRun& run, Value& value) {
  std::optional<int> holds = false;
  if (bds.structures.IsSkipping()) {
    // In skipped code `holds` stays false, but ThenStatement must still be reached: a block If has
    // to open a frame there too, or its EndIf would close an outer one.
    SkipCondition(bds);
  } else if (holds = ReadBranchCondition(bds, value); !holds) {
    return Flow::Stop;
  }
  // Then and Else on the same or a later line read the result from here.
  bds.oneLineIf = *holds ? OneLineIf::True : OneLineIf::False;
  return ThenStatement(bds, run, value);
}

Flow ThenStatement(BDS& bds, ScriptRun& run, Value& value) {
  if (!AtLineEnd(bds)) return OneLineBranch(bds, run, value, OneLineIf::True);

  // A block If takes the condition with it, so a one-line Else further down cannot pair with this
  // If.
  const OneLineIf condition = std::exchange(bds.oneLineIf, OneLineIf::None);
  if (bds.structures.IsSkipping()) {
    // The frame opens in kSkippingToEnd, not kSeekingBranch, so that no ElseIf or Else of a
    // skipped If starts to run.
    return PushFrame(bds, FrameTag::If, kSkippingToEnd) ? Did(bds, StatementKind::Skipped) : Flow::Stop;
  }
  if (condition == OneLineIf::None) return Fail(bds, Message::NoMatchingOneLineIf);
  const bool holds = condition == OneLineIf::True;
  if (!PushFrame(bds, FrameTag::If, holds ? kRunning : kSeekingBranch)) return Flow::Stop;
  return Did(bds, StatementKind::BlockIf, holds);
}

Flow ElseStatement(BDS& bds, ScriptRun& run, Value& value) {
  if (!AtLineEnd(bds)) return OneLineBranch(bds, run, value, OneLineIf::False);

  bds.oneLineIf = OneLineIf::None;
  StructureFrame* frame = bds.structures.TopIf(FrameTag::If);
  if (!frame) return Fail(bds, bds.structures.Top() ? Message::ElseWithoutIf : Message::NoOpenStructure);
  // With the tag changed, a second Else or a later ElseIf no longer finds an If frame and fails.
  frame->tag = FrameTag::Else;
  // An earlier ElseIf has run, the whole block is skipped, or a Break or Continue is pending. The
  // state must survive until EndIf.
  if (frame->state != kRunning && frame->state != kSeekingBranch) return Did(bds, StatementKind::Skipped);
  // After a branch that ran, kSeekingBranch merely keeps the Else part from running, as the new
  // tag lets no further branch claim the frame.
  frame->state = frame->state == kRunning ? kSeekingBranch : kRunning;
  return Did(bds, StatementKind::Else, frame->state == kRunning);
}

// At most one branch runs. For a false If, a true ElseIf, another ElseIf and an Else, the state
// goes from kSeekingBranch to kRunning to kSkippingToEnd, and the Else leaves it there. The
// conditions after the branch that ran are not evaluated.
Flow ElseIfStatement(BDS& bds, Value& value) {
  StructureFrame* frame = bds.structures.TopIf(FrameTag::If);
  if (!frame) return Fail(bds, Message::ElseIfWithoutIf);
  if (frame->state == kRunning) frame->state = kSkippingToEnd;
  if (frame->state != kSeekingBranch) return Did(bds, StatementKind::Skipped);

  const auto holds = ReadBranchCondition(bds, value);
  // Steps past Then. Nothing may follow it, as ElseIf has no one-line form.
  if (!holds || !NextToken(bds) || !RequireLineEnd(bds)) return Flow::Stop;
  if (*holds) frame->state = kRunning;
  return Did(bds, StatementKind::ElseIf, *holds);
}

Flow EndIfStatement(BDS& bds) {
  const StructureFrame* frame = bds.structures.Top();
  if (!frame) return Fail(bds, Message::NoOpenStructure);
  if (frame->tag != FrameTag::If && frame->tag != FrameTag::Else) return Fail(bds, Message::EndMismatch);

  // This is how a Break or Continue inside an If reaches its loop.
  const RunState state = frame->state;
  // The state was copied first because the frame is gone after this.
  bds.structures.Pop();
  if (state == kBreakPending || state == kContinuePending) {
    // Each EndIf hands the request out by one frame, so nested Ifs pass it on one after the other.
    // With no frame left there is no loop to receive it.
    if (!bds.structures.Top()) return Fail(bds, Message::BreakWithoutLoop);
    bds.structures.Top()->state = state;
  }
  return Did(bds, StatementKind::End);
}

Flow SwitchStatement(BDS& bds, Value& value) {
  // The value is not evaluated in skipped code, but the frame is needed to pair with the end of
  // this Switch.
  if (bds.structures.IsSkipping()) return OpenBreakable(bds, FrameTag::Switch, kSkippingToEnd);
  const auto wanted = ReadSwitchValue(bds, value, Floats::Refuse);
  // The value is read before the frame opens, so a bad value leaves no frame behind. Until a Case
  // matches, the state is kSeekingBranch.
  if (!wanted || OpenBreakable(bds, FrameTag::Switch, kSeekingBranch) == Flow::Stop) return Flow::Stop;
  bds.structures.Top()->switchValue = *wanted;
  return Did(bds, StatementKind::Switch);
}

// For a Switch on 2, Case 1 leaves the state at kSeekingBranch and Case 2 sets kRunning. Case 3
// then returns at once with the state still kRunning, so execution falls through into it.
Flow CaseStatement(BDS& bds, Value& value) {
  StructureFrame* frame = bds.structures.TopIf(FrameTag::Switch);
  if (!frame) return Fail(bds, Message::CaseWithoutSwitch);
  // A pending Continue makes the Switch test its later Cases again. A pending Break does not, and
  // the values of such Cases are not evaluated.
  if (frame->state != kSeekingBranch && frame->state != kContinuePending) return Did(bds, StatementKind::Case);

  const auto offered = ReadSwitchValue(bds, value, Floats::Round);
  if (!offered) return Flow::Stop;
  // Without a match the state stays as it was, so a pending Continue remains pending for the next
  // Case.
  if (*offered == frame->switchValue) frame->state = kRunning;
  return Did(bds, StatementKind::Case, frame->state == kRunning);
}
