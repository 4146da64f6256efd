#include "core/script/nested_run.h"

#include "core/language/structures.h"
#include "core/script/run_loop.h"

NestedRun::NestedRun(BDS& bds, FrameTag tag, CallKind kind, Handlers handlers)
    : bds_(bds), saved_(bds), depth_(bds.structures.Depth()), isFunction_(tag == FrameTag::Function) {
  StructureFrame* frame = PushFrame(bds, tag, kRunning);
  if (!frame) return;
  entered_ = true;
  frame->callKind = kind;
  if (kind != CallKind::Script) frame->place = kind == CallKind::DialogCallback ? bds.dialogOrigin : ScriptPlace{};

  bds.caller = &saved_;
  bds.pendingTarget = {};
  bds.inLoop = false;
  bds.oneLineIf = OneLineIf::None;
  bds.place.inBody = isFunction_;
  bds.singleStep = 0;
  bds.savedTraceMode = std::exchange(bds.traceMode, kTraceOff);
  bds.pendingLine = nullptr;
  if (handlers == Handlers::Reset) {
    bds.cancelHandler.mode = HandlerMode::StandingGoTo;
    bds.errorHandler.mode = HandlerMode::None;
  }
}

NestedRun::~NestedRun() {
  bds_.structures.PopTo(depth_);
  static_cast<RunContext&>(bds_) = saved_;
}

bool NestedRun::Run(ScriptText& script, Value& result) {
  result.SetInt(0);
  const Flow flow = RunBatchLoop(bds_, script, result);
  result.origin = {};

  const Message error = bds_.error;
  const bool passesThrough = error == Message::Cancel || (error == Message::Exit && isFunction_);
  if (flow != Flow::Stop || error == Message::None || passesThrough) return true;
  if (!IsAlreadyReported(error)) bds_.errors.extraCode = Number(error);
  return Fail(bds_, isFunction_ ? Message::ReportedInFunction : Message::ReportedInScript);
}
