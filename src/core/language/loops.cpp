// While, For and ForEach, with Break and Continue.
#include "core/diagnostics/error_info.h"
#include "core/language/evaluator.h"
#include "core/language/operators.h"
#include "core/language/scanner.h"
#include "core/language/structures.h"
#include "core/values/conversion.h"
#include "core/values/foreign_values.h"
#include "core/values/variables.h"

namespace {

// A number passes as it is, and anything else is converted in place.
bool RequireCounter(BDS& bds, Value& value) {
  return (value.flags & (ORN_INT | ORN_FLOAT)) || ValueToNumber(bds, value) || Fail(bds, Message::ForNotNumeric);
}

// Called with the cursor on the word before the expression, which is the =, To or By.
bool ReadCounter(BDS& bds, Value& value) {
  return NextToken(bds) && EvalLogical(bds, value) && RequireCounter(bds, value);
}

double AsDouble(const Value& number) { return Is(number, ORN_INT) ? number.integer : number.real; }

// Stores a fresh value made from the number alone, so a counter converted from a text becomes a
// plain integer or float in the variable.
bool StoreCounter(BDS& bds, Symbol name, const Value& number) {
  VariableRecord* variable = bds.Variables().Declare(bds, name);
  if (!variable) return false;
  StoreValue(bds, variable->cell, Is(number, ORN_INT) ? MakeValue(bds, number.integer) : MakeValue(bds, number.real));
  return true;
}

// The line must end here, with or without a By.
bool ReadStep(BDS& bds, Value& step) {
  step.SetInt(1);
  return (!bds.cursor.token.Is(Keyword::By) || ReadCounter(bds, step)) && RequireLineEnd(bds);
}

// First comes from the For line and adds no step; Later comes from the To when the loop goes
// round.
enum class Pass { First, Later };

// With To current: reads the limit and the step, moves the counter on and decides whether the body runs.
Flow TestCounter(BDS& bds, Value& counter, Pass pass) {
  StructureFrame* frame = bds.structures.TopIf(FrameTag::For);
  if (!frame) return Fail(bds, Message::ToWithoutFor);
  Value limit(bds);
  if (!ReadCounter(bds, limit)) return Flow::Stop;

  // The variable is read anew, so a change that the body made to it counts. The limit and the step
  // are evaluated on every pass too.
  const VariableRecord* variable = bds.Variables().Find(frame->variable);
  if (!variable) return Fail(bds, Message::ForNotNumeric);
  Value step(bds);
  if (!counter.CopyFrom(variable->cell) || !RequireCounter(bds, counter) || !ReadStep(bds, step)) return Flow::Stop;
  // A step that was converted from a text never counts as negative.
  const bool countsDown = (step.flags == ORN_INT || step.flags == ORN_FLOAT) && AsDouble(step) < 0;
  if (pass == Pass::Later && !ApplyBinaryOperator(bds, Keyword::Plus, counter, step)) return Flow::Stop;
  // Stored before the test, so the variable ends one step past the limit: For i = 1 To 3 leaves i
  // at 4.
  if (!StoreCounter(bds, frame->variable, counter)) return Flow::Stop;

  if (frame->state != kRunning) {
    frame->state = kSkippingToEnd;
    return Did(bds, StatementKind::Skipped);
  }
  // The limit itself is included. Counting down from 3 to 1 by -1 runs for 3, 2 and 1, and stops
  // at 0.
  const bool goesOn = countsDown ? AsDouble(limit) <= AsDouble(counter) : AsDouble(limit) >= AsDouble(counter);
  // kSeekingBranch skips the body and makes CloseBreakable drop the frame.
  frame->state = goesOn ? kRunning : kSeekingBranch;
  return Did(bds, StatementKind::For, goesOn);
}

// The text that names the collection, and what a pointer at its start stands for. A loop starts afresh when it changes.
std::string CollectionText(BDS& bds) {
  const std::string_view rest = RestOfLine(bds);
  std::string text(rest);
  if (!rest.starts_with('*')) return text;
  const std::string_view name = TrimLeft(rest.substr(1));
  if (const VariableRecord* pointer = FindVariable(bds, name.substr(0, WordLength(name)))) {
    // With "a" in p, the rest "*p" becomes "*pa". Once p holds "b" it is "*pb", which
    // FindCollection takes for a new collection.
    text += TextOf<char>(bds, pointer->cell);
  }
  return text;
}

// A variable is read again on every pass; any other expression is evaluated once.
bool FindCollection(BDS& bds, ForEachLoop& loop) {
  std::string text = CollectionText(bds);
  // The same expression as on the last pass: its result is still in loop.held.
  if (text == loop.collectionText && !loop.variable) return true;
  // The position belongs to the old collection and would be meaningless in another.
  if (text != loop.collectionText) loop.position.reset();
  const ValueCell* known = text == loop.collectionText ? Resolve(bds, loop.variable) : nullptr;
  if (known && HasValue(*known)) return true;

  if (!NextToken(bds) || !EvalLogical(bds, loop.held) || !RequireLineEnd(bds)) return false;
  loop.collectionText = std::move(text);
  // Only a whole variable is remembered by its origin. An array element or a computed result is
  // kept in loop.held.
  loop.variable = loop.held.origin.element == Origin::kWholeVariable ? loop.held.origin : Origin{};
  // The variable itself is read from now on, so its copy is let go.
  if (loop.variable) loop.held.SetInt(0);
  return true;
}

// With the loop variable current.
Flow NextElement(BDS& bds, StructureFrame& frame, ForEachLoop& loop, Value& element) {
  if (!NextToken(bds)) return Flow::Stop;
  if (!EqualsNoCase(TokenText(bds), "in") || AtLineEnd(bds)) return Fail(bds, Message::ForEachSyntax);
  if (!FindCollection(bds, loop)) return Flow::Stop;

  const ValueCell* inVariable = Resolve(bds, loop.variable);
  const bool found = Foreign().forEachNext(bds, inVariable ? *inVariable : loop.held, loop.position, element);
  // Comes before any use of `found`, since a failure must not pass for the end of the collection.
  if (bds.Failed()) return Flow::Stop;
  if (found && !AssignVariable(bds, VariableHere(bds, frame.variable), std::move(element))) return Flow::Stop;
  // The element was moved into the variable, so it is copied back for the observers.
  const ValueCell* stored = found && bds.Observed() ? Resolve(bds, VariableHere(bds, frame.variable)) : nullptr;
  if (stored) element.CopyFrom(*stored);
  frame.state = found ? kRunning : kSeekingBranch;
  return Did(bds, StatementKind::For, found);
}

// ForEach runs its whole line again on every pass. A running ForEach frame on top that was opened
// on this line means another pass and not a new loop.
bool IsForEachComingRound(BDS& bds) {
  const StructureFrame* frame = bds.structures.TopIf(FrameTag::ForEach);
  return frame && frame->state == kRunning && frame->place.lineOffset == bds.place.lineOffset;
}

}  // namespace

Flow OpenBreakable(BDS& bds, FrameTag tag, RunState state) {
  if (!PushFrame(bds, tag, state)) return Flow::Stop;
  // Set after the push, because the frame holds the earlier value that CloseBreakable puts back.
  bds.inLoop = true;
  return state == kSkippingToEnd ? Did(bds, StatementKind::Skipped) : Flow::Next;
}

Flow WhileStatement(BDS& bds, Value& value) {
  // A skipped loop still gets a frame, so that its own end closes it and not the block around it.
  if (bds.structures.IsSkipping()) return OpenBreakable(bds, FrameTag::While, kSkippingToEnd);
  if (!NextToken(bds)) return Flow::Stop;
  if (bds.cursor.token.IsEnd()) return Fail(bds, Message::IncompleteStatement);
  const auto holds = EvalExpression(bds, value) && RequireLineEnd(bds) ? ConditionOf(bds, value) : std::nullopt;
  if (!holds) return Flow::Stop;
  Did(bds, StatementKind::While, *holds);
  // A false condition opens a frame as well, for the line that ends the While to close.
  return OpenBreakable(bds, FrameTag::While, *holds ? kRunning : kSeekingBranch);
}

Flow ForStatement(BDS& bds, ScriptRun& run, Value& value) {
  if (bds.structures.IsSkipping()) return OpenBreakable(bds, FrameTag::For, kSkippingToEnd);
  // A reference to the cursor's token, so each test below sees what NextToken has just read.
  const Token& token = bds.cursor.token;
  if (!NextToken(bds) || !token.IsName()) return FailUnlessFailed(bds, Message::ForSyntax);
  const Symbol variable = token.name;
  if (!NextToken(bds) || !token.Is(Keyword::Assign)) return FailUnlessFailed(bds, Message::ForSyntax);
  if (!ReadCounter(bds, value) || !StoreCounter(bds, variable, value)) return Flow::Stop;
  if (!token.Is(Keyword::To)) return Fail(bds, Message::ForSyntax);
  if (OpenBreakable(bds, FrameTag::For, kRunning) == Flow::Stop) return Flow::Stop;

  // Next comes back to the To. After substitution, a position in the line is not one in the script.
  StructureFrame& frame = *bds.structures.Top();
  frame.variable = variable;
  frame.rereadsLine = !run.line->verbatim;
  if (run.line->verbatim) frame.reentry += token.start;
  // The test comes before the first pass: For i = 5 To 1 never runs its body.
  return TestCounter(bds, value, Pass::First);
}

// Reached when Next resumes at the To, so the step is added before the test.
Flow ToStatement(BDS& bds, Value& value) { return TestCounter(bds, value, Pass::Later); }

Flow ForEachStatement(BDS& bds, Value& value) {
  StructureStack& stack = bds.structures;
  if (stack.IsSkipping()) return OpenBreakable(bds, FrameTag::ForEach, kSkippingToEnd);
  if (!NextToken(bds) || !bds.cursor.token.IsName()) return FailUnlessFailed(bds, Message::ForEachSyntax);
  if (!IsForEachComingRound(bds) && OpenBreakable(bds, FrameTag::ForEach, kRunning) == Flow::Stop) return Flow::Stop;
  // The state of a ForEach is kept apart from its frame and matched to it by depth. Later passes
  // find it here with its position.
  if (stack.loops.empty() || stack.loops.back()->depth != stack.Depth()) {
    stack.loops.push_back(std::make_unique<ForEachLoop>(ForEachLoop{.depth = stack.Depth(), .held = Value(bds)}));
  }

  StructureFrame& frame = *stack.Top();
  ForEachLoop& loop = *stack.loops.back();
  frame.variable = bds.cursor.token.name;
  // When the script goes on after an error here, the same error on every pass would keep it in the loop for ever.
  if (loop.failed) {
    frame.state = kSeekingBranch;
    return Did(bds, StatementKind::For);
  }
  const Flow flow = NextElement(bds, frame, loop, value);
  // Covers syntax errors, a failed collection and a failed assignment alike.
  loop.failed = flow == Flow::Stop;
  return flow;
}

Flow BreakStatement(BDS& bds, RunState pending) {
  const bool isBreak = pending == kBreakPending;
  // inLoop is false in the body of a GoSub, so a Break there can't end a loop of its caller.
  if (!bds.inLoop || !bds.structures.Top()) {
    return Fail(bds, isBreak ? Message::BreakOutsideLoop : Message::ContinueOutsideLoop);
  }
  const bool obeyed = !bds.structures.IsSkipping();
  // Marks only the top frame, which may be an If inside the loop.
  if (obeyed) bds.structures.Top()->state = pending;
  return Did(bds, isBreak ? StatementKind::Break : StatementKind::Continue, obeyed);
}

Flow CloseBreakable(BDS& bds, ScriptRun& run, FrameTag tag) {
  StructureFrame* frame = bds.structures.Top();
  if (!frame) return Fail(bds, Message::NoOpenStructure);
  // Next closes a For and a ForEach alike, so a ForEach frame is accepted where a For is expected.
  if (frame->tag != tag && !(tag == FrameTag::For && frame->tag == FrameTag::ForEach)) {
    return Fail(bds, Message::EndMismatch);
  }

  // Running off the end of the body and Continue both go round. A pending Break, a finished loop
  // and a skipped one drop out, and a Switch never repeats.
  const bool goesRound = tag != FrameTag::Switch && (frame->state == kRunning || frame->state == kContinuePending);
  if (goesRound) {
    run.next = frame->reentry;
    run.resumesFor = frame->rereadsLine;
    // Ends a pending Continue; TestCounter and IsForEachComingRound both rely on the frame running
    // again.
    frame->state = kRunning;
  }
  // A While line opens its frame anew on every pass.
  if (!goesRound || tag == FrameTag::While) {
    // Read from the frame before Pop removes it.
    bds.inLoop = frame->savedInLoop;
    bds.structures.Pop();
  }
  return Did(bds, StatementKind::End);
}
