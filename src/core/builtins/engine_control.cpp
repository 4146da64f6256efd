// Built-ins that tune the engine itself.
#include "core/language/call.h"
#include "core/script/pump.h"
#include "core/values/pointers.h"
#include "core/values/variables.h"

namespace {

void Decimals(Call& call) {
  constexpr int kMostPlaces = 8;
  const int places = call.Int(1);
  const int setting = places < kDecimalsExponent ? kDecimalsDefault : std::min(places, kMostPlaces);
  call.Return(std::exchange(call.bds.settings.decimals, setting));
}

void Exclusive(Call& call) { call.Return(std::exchange(call.bds.run.fastPumping, call.Int(1) != 0)); }

void Yields(Call& call) {
  for (int i = 0; i < call.Int(1); ++i) PumpMessages(call.bds);
  call.Return(1);
}

void RunExit(Call& call) { call.Fail(Message::RunExitNotSupported); }

void DropWild(Call& call) {
  const std::string_view pattern = Truncated(call.Text<char>(1), ORN_MAX_NAME_LENGTH + 1);
  if (pattern.empty() || FindLastOf(pattern, "*") != pattern.size() - 1) return;
  call.Return(DropVariables(call.bds, pattern.substr(0, pattern.size() - 1)));
}

void ReadViaPointer(Call& call) { GetViaPointer(call.bds, call.Result(), call.Text<char>(1)); }
void WriteViaPointer(Call& call) { SetViaPointer(call.bds, call.Text<char>(1), std::move(call.Arg(2))); }

const BuiltinGroup kEngineControlBuiltins = {
    {Keyword::Decimals, Decimals},   {Keyword::DropWild, DropWild},
    {Keyword::Exclusive, Exclusive}, {Keyword::GetViaPointer, ReadViaPointer},
    {Keyword::RunExit, RunExit},     {Keyword::SetViaPointer, WriteViaPointer},
    {Keyword::Yields, Yields},
};

}  // namespace
