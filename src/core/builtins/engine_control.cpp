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
  BDS& bds = call.bds;
  const std::string_view pattern = Truncated(call.Text<char>(1), ORN_MAX_NAME_LENGTH + 1);
  if (pattern.empty() || FindLastOf(pattern, "*") != pattern.size() - 1) return;
  const std::string_view prefix = pattern.substr(0, pattern.size() - 1);

  int count = 0;
  // Slot 0 is reserved. Dropping shrinks the table, and can run script code.
  for (size_t slot = 1; slot < bds.Variables().Records().size(); ++slot) {
    VariableRecord& variable = bds.Variables().Records()[slot];
    if (variable.cell.flags == ORN_UNDEFINED || !StartsWithNoCase(variable.name, prefix)) continue;
    count += DropVariable(bds, bds.levels.CurrentNumber(), variable);
  }
  call.Return(count);
}

void ReadViaPointer(Call& call) { GetViaPointer(call.bds, call.Result(), call.Text<char>(1)); }
void WriteViaPointer(Call& call) { SetViaPointer(call.bds, call.Text<char>(1), std::move(call.Arg(2))); }

const BuiltinGroup kEngineControlBuiltins(Posts::Never, {
                                                            {Keyword::Decimals, Decimals},
                                                            {Keyword::DropWild, DropWild},
                                                            {Keyword::Exclusive, Exclusive},
                                                            {Keyword::GetViaPointer, ReadViaPointer},
                                                            {Keyword::RunExit, RunExit},
                                                            {Keyword::SetViaPointer, WriteViaPointer},
                                                            {Keyword::Yields, Yields},
                                                        });

}  // namespace
