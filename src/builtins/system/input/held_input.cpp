#include "builtins/system/input/held_input.h"

#include "builtins/system/int_control/int_control.h"
#include "core/script/pump.h"

namespace {

struct KeyRoute : AreaState {
  bool bySendInput = false;
};

bool IsExtendedKey(uint8_t key) {
  const auto within = [key](int first, int last) { return key >= first && key <= last; };
  // With the flag, the left modifiers would arrive as the right ones.
  if (key == VK_LSHIFT || key == VK_LCONTROL || key == VK_LMENU) return false;
  return !within(VK_BACK, VK_SPACE) && !within('0', 'Z') && !within(VK_F1, VK_F24) && !within(VK_OEM_1, VK_OEM_3) &&
         !within(VK_OEM_4, VK_OEM_7);
}

void SendKeyboardInput(const KEYBDINPUT& event) {
  INPUT input{.type = INPUT_KEYBOARD, .ki = event};
  SendInput(1, &input, sizeof input);
}

void EmitKeystroke(BDS& bds, uint8_t key, bool down) {
  const DWORD flags = (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  if (key == kKeypadEnter) key = VK_RETURN;
  const uint8_t scanCode = LOBYTE(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  if (bds.State<KeyRoute>().bySendInput) {
    SendKeyboardInput({.wVk = key, .wScan = scanCode, .dwFlags = flags});
  } else {
    keybd_event(key, scanCode, flags, 0);
  }
}

void SetKeyRoute(IntControlCall& request) {
  const int route = request.Int(1);
  if (route == 0 || route == 1) request.bds.State<KeyRoute>().bySendInput = route;
}

const IntControlGroup kKeyRouteRequests = {{88, SetKeyRoute}};

}  // namespace

HeldKeys::~HeldKeys() {
  pumps_ = 0;
  Release();
}

void HeldKeys::Press(uint8_t key) {
  EmitKeystroke(bds_, key, true);
  keys_[count_++] = key;
  PumpRepeatedly(bds_, pumps_);
}

void HeldKeys::Release() {
  while (count_ > 0) {
    EmitKeystroke(bds_, keys_[--count_], false);
    PumpRepeatedly(bds_, pumps_);
  }
}

void TypeCharacter(wchar_t character) {
  SendKeyboardInput({.wScan = character, .dwFlags = KEYEVENTF_UNICODE});
  SendKeyboardInput({.wScan = character, .dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP});
}

void EmitMouseEvent(DWORD flags, int x, int y) {
  INPUT input{.type = INPUT_MOUSE, .mi = {.dx = x, .dy = y, .dwFlags = flags}};
  SendInput(1, &input, sizeof input);
}

bool IsButtonHeld(int button) {
  // GetAsyncKeyState knows the buttons by where they are, not by what they do.
  const bool swapped = button != VK_MBUTTON && GetSystemMetrics(SM_SWAPBUTTON);
  const int physical = !swapped ? button : button == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
  return GetKeyState(button) < 0 || GetAsyncKeyState(physical) < 0;
}
