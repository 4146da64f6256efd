// Asking which keys are down or toggled on.
#include "builtins/system/input/key_states.h"

#include "builtins/system/input/held_input.h"
#include "builtins/system/int_control/int_control.h"
#include "core/script/pump.h"

namespace {

constexpr int kVirtualKeyCount = 256;
constexpr DWORD kPauseWhileKeysAreDown = 250;

enum KeyGroups { kBothGroups, kCtrlGroup, kShiftGroup, kEitherGroup };

// KeyToggleSet is KeyToggleGet with a second argument.
void KeyToggle(Call& call) {
  const int key = call.Int(1);
  if (key < 0 || key >= kVirtualKeyCount) return;
  const bool on = IsToggledOn(key);
  if (call.Has(2) && on != (call.Int(2) != 0)) FlipToggle(key);
  call.Return(on);
}

// The right mouse button counts as Shift, and the middle one as Ctrl.
void IsKeyDown(Call& call) {
  const int which = call.Int(1);
  const bool shift = IsKeyHeld(VK_SHIFT) || IsButtonHeld(VK_RBUTTON);
  const bool ctrl = IsKeyHeld(VK_CONTROL) || IsButtonHeld(VK_MBUTTON);
  call.Return((which == kBothGroups && ctrl && shift) || (which == kCtrlGroup && ctrl) ||
              (which == kShiftGroup && shift) || (which == kEitherGroup && (ctrl || shift)));
}

const PostingBuiltinGroup kKeyStateBuiltins = {
    {Keyword::IsKeyDown, IsKeyDown},
    {Keyword::KeyToggleGet, KeyToggle},
    {Keyword::KeyToggleSet, KeyToggle},
};

bool IsAnyKeyDown() {
  for (int key = 0; key < kVirtualKeyCount; ++key) {
    if (GetAsyncKeyState(key) < 0) return true;
  }
  return false;
}

void WaitForAllKeysUp(IntControlCall& request) {
  while (!request.bds.run.exitRequested && IsAnyKeyDown()) TimedMessageWait(request.bds, kPauseWhileKeysAreDown);
}

const IntControlGroup kKeyStateRequests = {{80, WaitForAllKeysUp}};

}  // namespace

// Unlike GetKeyboardState, this brings the state of a thread that gets no input up to date.
bool IsToggledOn(uint8_t key) { return GetKeyState(key) & 1; }

void FlipToggle(uint8_t key) {
  const uint8_t scanCode = LOBYTE(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  keybd_event(key, scanCode, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(key, scanCode, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}
