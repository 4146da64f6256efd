#include "builtins/system/int_control/int_control.h"

#include "core/hooks.h"

namespace {

constexpr int kHighestRequest = 101;

constinit std::array<void (*)(IntControlCall&), kHighestRequest + 1> handlers{};

void ForwardToHost(IntControlCall& request, int number) {
  const auto id = request.bds.names.FindHostId("intcontrol");
  if (!id) return request.Fail(Message::IntControlInvalidOpcode);
  const std::string numberText = IntToText(number);
  CallExtenderFunction(request.bds, *id, request.call.Result(),
                       {numberText.c_str(), request.Text(1).c_str(), request.Text(2).c_str(), request.Text(3).c_str(),
                        request.Text(4).c_str()});
}

void IntControl(Call& call) {
  const int number = call.Int(1);
  IntControlCall request(call);
  if (number < 0 || number > kHighestRequest || !handlers[number]) return ForwardToHost(request, number);
  request.Answer("1");
  handlers[number](request);
}

const PostingBuiltinGroup kIntControlBuiltins = {{Keyword::IntControl, IntControl}};

}  // namespace

IntControlGroup::IntControlGroup(std::initializer_list<IntControlRequest> requests) {
  for (const auto [number, handler] : requests) {
    // Two handlers for one request would leave the answer to the order of static construction.
    if (handlers.at(number)) std::abort();
    handlers.at(number) = handler;
  }
}
