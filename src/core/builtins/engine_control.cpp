// Built-ins that tune the engine itself.
#include "core/language/call.h"
#include "core/values/pointers.h"

namespace {

void Decimals(Call& call) {
  constexpr int kMostPlaces = 8;
  const int places = call.Int(1);
  const int setting = places < kDecimalsExponent ? kDecimalsDefault : std::min(places, kMostPlaces);
  call.Return(std::exchange(call.bds.settings.decimals, setting));
}

void Exclusive(Call& call) { call.Return(std::exchange(call.bds.run.fastPumping, call.Int(1) != 0)); }

void ReadViaPointer(Call& call) { GetViaPointer(call.bds, call.Result(), call.Text<char>(1)); }
void WriteViaPointer(Call& call) { SetViaPointer(call.bds, call.Text<char>(1), std::move(call.Arg(2))); }

const BuiltinGroup kEngineControlBuiltins(Posts::Never, {
                                                            {Keyword::Decimals, Decimals},
                                                            {Keyword::Exclusive, Exclusive},
                                                            {Keyword::GetViaPointer, ReadViaPointer},
                                                            {Keyword::SetViaPointer, WriteViaPointer},
                                                        });

}  // namespace
