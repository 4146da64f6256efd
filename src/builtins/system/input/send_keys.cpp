// Typing into the window that has the focus.
#include "builtins/system/input/send_keys.h"

#include "builtins/system/input/held_input.h"
#include "builtins/system/input/key_states.h"
#include "builtins/system/input/key_text.h"
#include "builtins/system/int_control/int_control.h"
#include "builtins/system/windows/foreground.h"
#include "builtins/system/windows/window_names.h"
#include "builtins/system/windows/window_program.h"
#include "core/diagnostics/modal.h"
#include "core/script/pump.h"
#include "core/values/conversion.h"

namespace {

constexpr int kPumpsPerStep = 2;
constexpr int kMalformedGroup = -1;
constexpr size_t kTargetTitleLength = 79;

// Finding a window's program takes a list of all processes, so the last answer is kept.
struct LastKeyTarget : AreaState {
  HWND window = nullptr;
  std::wstring title;
  bool canBeWaitedFor = false;
};

bool CanBeWaitedFor(BDS& bds, HWND window) {
  LastKeyTarget& last = bds.State<LastKeyTarget>();
  const std::wstring title = WindowTitle(window).substr(0, kTargetTitleLength);
  if (window != last.window || title != last.title) {
    last.canBeWaitedFor = !IsConsoleWindow(window) && GetWindowExeName(bds, window) != k16BitProgramName;
    last.title = title;
    last.window = window;
  }
  return last.canBeWaitedFor;
}

// Alt goes up before the key does, so that it does not activate the menu bar.
void Strike(BDS& bds, const KeyItem& item, int pumps) {
  HeldKeys others(bds, pumps);
  HeldKeys key(bds, pumps);
  HeldKeys alts(bds, pumps);
  for (const ModifierKey& modifier : kModifierKeys) {
    if (item.modifiers & modifier.bit) (modifier.bit & kAnyAlt ? alts : others).Press(modifier.key);
  }
  item.character ? TypeCharacter(item.character) : key.Press(item.key);
  alts.Release();
  key.Release();
  others.Release();
}

void SendItem(BDS& bds, const KeyItem& item) {
  const HWND target = GetForegroundWindow();
  WaitForKeyTarget(bds, target);
  // A console keeps its keys in a buffer, and needs no time between them.
  const bool hurried = bds.settings.consoleFastKeys && IsConsoleWindow(target);
  const int pumps = hurried ? 0 : kPumpsPerStep;

  PumpRepeatedly(bds, pumps);
  {
    std::optional<InputUnblocked> unblocked;
    if (item.modifiers & kAnyAlt) unblocked.emplace(bds);
    for (int i = 0; i < item.count && !bds.run.exitRequested; ++i) Strike(bds, item, pumps);
  }
  PumpRepeatedly(bds, pumps);
  if (!hurried) TimedMessageWait(bds, bds.settings.keystrokeDelay);
}

// Keeps a lock key off while a text is typed. The thread's own picture of the keyboard lags while it does not read its
// messages, as after the exit request, so the presses are counted instead of asking again.
class LockKeyOff {
 public:
  LockKeyOff(uint8_t key, bool wanted) : key_(key), wasOn_(wanted && IsToggledOn(key)) {
    if (wasOn_) FlipToggle(key_);
  }
  LockKeyOff(const LockKeyOff&) = delete;
  ~LockKeyOff() {
    if (wasOn_ && !turnedOn_) FlipToggle(key_);
  }

  void Notice(const KeyItem& item) { turnedOn_ ^= item.key == key_ && item.count % 2 == 1; }

 private:
  uint8_t key_;
  bool wasOn_;
  bool turnedOn_ = false;  // by the text itself
};

int TypeText(BDS& bds, std::wstring_view text) {
  LockKeyOff numLock(VK_NUMLOCK, IsConsoleWindow(GetForegroundWindow()));
  LockKeyOff capsLock(VK_CAPITAL, true);
  while (!text.empty() && !bds.run.exitRequested) {
    const auto item = ParseSendKeyString(text);
    if (!item) return kMalformedGroup;
    SendItem(bds, *item);
    numLock.Notice(*item);
    capsLock.Notice(*item);
  }
  return 0;
}

// The keys are the last argument.
void SendKey(Call& call) {
  const std::wstring text = Widen(call.bds, call.Text<char>(call.Count()));
  call.Return(text.empty() ? 0 : TypeText(call.bds, text));
  PumpRepeatedly(call.bds, kPumpsPerStep);
}

void SendKeysTo(Call& call) {
  if (!call.Text<char>(1).empty()) WinActivate(call);
  if (!call.bds.Failed()) SendKey(call);
}

void SendKeysChild(Call& call) {
  WinActiveChild(call);
  if (!call.bds.Failed()) SendKey(call);
}

const PostingBuiltinGroup kSendKeyBuiltins = {
    {Keyword::SendKey, SendKey},
    {Keyword::SendKeysChild, SendKeysChild},
    {Keyword::SendKeysTo, SendKeysTo},
};

void SetInputDelays(IntControlCall& request) {
  request.Exchange(request.bds.settings.keystrokeDelay, 0, INT_MAX);
  if (request.Int(2) >= 0) request.bds.settings.mouseClickDelay = request.Int(2);
}

void SetIdleWait(IntControlCall& request) { request.Exchange(request.bds.settings.waitIdleBeforeKeys, 0, 1); }
void SetConsoleFastKeys(IntControlCall& request) { request.Exchange(request.bds.settings.consoleFastKeys, 0, 1); }

const IntControlGroup kSendKeyRequests = {{35, SetInputDelays}, {43, SetIdleWait}, {45, SetConsoleFastKeys}};

}  // namespace

void WaitForKeyTarget(BDS& bds, HWND window) {
  if (window && bds.settings.waitIdleBeforeKeys && CanBeWaitedFor(bds, window)) WaitWindowProcessIdle(bds, window);
}
