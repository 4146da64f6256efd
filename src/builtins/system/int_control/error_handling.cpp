// The IntControl requests that concern errors and their handlers.
#include "builtins/system/int_control/int_control.h"
#include "core/builtins/errors.h"

namespace {

void InstallHandler(IntControlCall& request, Handler& handler) {
  const auto mode = static_cast<HandlerMode>(request.Int(1));
  const bool discardsErrorInfo = request.Int(2) == 1;
  const auto function = request.Text(3).substr(0, ORN_MAX_NAME_LENGTH);

  request.Answer(static_cast<int>(handler.mode));
  if (mode >= HandlerMode::None && mode <= HandlerMode::Function) handler.mode = mode;
  if (mode == HandlerMode::Function) handler.function = request.bds.symbols.Intern(function);
  if (discardsErrorInfo) request.bds.errors.info.clear();
}

void SetCancelHandler(IntControlCall& request) { InstallHandler(request, request.bds.cancelHandler); }
void SetErrorHandler(IntControlCall& request) { InstallHandler(request, request.bds.errorHandler); }

void RaiseError(IntControlCall& request) {
  CmdErrorEvent(request.bds, request.Int(1), request.Int(2), request.Text(3));
}

void SetExecuteErrorMode(IntControlCall& request) {
  request.Exchange(request.bds.settings.executeErrorMode, Settings::kExecuteAsks, Settings::kExecuteHides);
}

const IntControlGroup kErrorRequests = {
    {72, SetCancelHandler},
    {73, SetErrorHandler},
    {79, RaiseError},
    {87, SetExecuteErrorMode},
};

}  // namespace
