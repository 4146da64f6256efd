// IgnoreInput, which keeps the user's keyboard and mouse out while a script works.
#include "core/hooks.h"
#include "core/language/call.h"

namespace {

constexpr int kAskOnly = -1;

struct InputBlocking : AreaState {
  bool inputBlocked = false;
  int suspensions = 0;  // boxes can open on top of each other
};

void IgnoreInput(Call& call) {
  const int mode = call.Int(1);
  InputBlocking& state = call.bds.State<InputBlocking>();
  if (mode < kAskOnly || mode > 1) return call.Return(-1);
  call.Return(state.inputBlocked);
  if (mode != kAskOnly) BlockInput(state.inputBlocked = mode);
}

const PostingBuiltinGroup kInputBlockingBuiltins = {{Keyword::IgnoreInput, IgnoreInput}};

}  // namespace

void SuspendIgnoreInput(BDS& bds, bool suspend) {
  InputBlocking& state = bds.State<InputBlocking>();
  state.suspensions += suspend ? 1 : -1;
  if (state.inputBlocked) BlockInput(state.suspensions == 0);
}

void EndIgnoreInput(BDS& bds) {
  InputBlocking* state = bds.FindState<InputBlocking>();
  if (state && std::exchange(state->inputBlocked, false)) BlockInput(false);
}
