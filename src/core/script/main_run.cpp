#include "core/script/main_run.h"

#include "core/diagnostics/controls.h"
#include "core/script/nested_run.h"
#include "core/script/pump.h"
#include "core/script/run_loop.h"

namespace {

constexpr DWORD kSettleTime = 20;

void ResetForRun(BDS& bds) {
  bds.run = {.stackFloor = bds.run.stackFloor};
  bds.errors.mode = ErrorMode::Cancel;
  bds.errors.handlerCode = Message::None;
  bds.errors.info.clear();
  bds.singleStep = 0;
  bds.inLoop = false;
  bds.oneLineIf = OneLineIf::None;
  bds.last = LastStatement(bds);
  bds.pendingLine = nullptr;
  bds.State<ButtonCaptions>().Take();
  bds.ClearError();
}

void SettleAndShowCursor(BDS& bds, const char* cursor) {
  bds.run.mouseCursor = LoadCursorA(nullptr, cursor);
  TimedMessageWait(bds, kSettleTime);
  PumpMessages(bds);
  SetCursor(bds.run.mouseCursor);
}

}  // namespace

void RunMainScript(BDS& bds, ScriptText& script) {
  Value result(bds);
  if (bds.run.active > 0) {
    NestedRun nested(bds, FrameTag::Call);
    if (nested) nested.Run(script, result);
    return;
  }

  ResetForRun(bds);
  SettleAndShowCursor(bds, IDC_WAIT);
  RunBatchLoop(bds, script, result);
  bds.structures.PopTo(0);
  bds.place.script = nullptr;
  bds.pendingTarget = {};
  bds.last.value.SetInt(0);
  result.SetInt(0);

  // Callbacks can run in the pump, but the host asks how the script itself ended.
  const Restorer lastResult(bds.run.lastResult);
  const Restorer lastError(bds.run.lastError);
  SettleAndShowCursor(bds, IDC_ARROW);
}
