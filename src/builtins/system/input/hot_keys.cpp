// Waiting for hot keys, and recognising those of the host's menus.
#include "base/item_list.h"
#include "base/key_names.h"
#include "builtins/system/windows/window_commands.h"
#include "core/language/call.h"
#include "core/script/pump.h"
#include "orn/menus.h"

namespace {

constexpr size_t kMaxKeySpecs = 100;
constexpr DWORD kPollInterval = 20;
constexpr double kZeroTimeout = 0.0001;
constexpr double kNoLimit = -1;
// What GetAsyncKeyState gives for a key that is down and has been pressed since it was last asked.
constexpr uint16_t kFreshlyPressed = 0x8001;

// The keys of the last wait. An empty item of a list keeps its number, but has no key.
struct AwaitedKeys : AreaState {
  std::vector<std::optional<KeySpec>> specs;
};

KeySpec KeyOfCharacter(char c) {
  const char upper = UpperCase(c);
  return IsDigit(upper) || (upper >= 'A' && upper <= 'Z') ? upper : LOBYTE(VkKeyScanA(upper));
}

// A "{" that opens no known name is passed over.
std::optional<KeySpec> ParseKeySpec(std::string_view text) {
  KeySpec modifiers = 0;
  for (; !text.empty(); text.remove_prefix(1)) {
    if (const KeySpec modifier = KeySpecModifier(text.front())) {
      modifiers |= modifier;
      continue;
    }
    if (text.front() != '{') return modifiers | KeyOfCharacter(text.front());
    const std::string_view name = text.substr(1, text.find('}') - 1);
    if (name.size() == 1) return modifiers | KeyOfCharacter(name.front());
    if (const auto key = FindKeyByName(name)) return modifiers | *key;
  }
  return std::nullopt;
}

bool SetAwaitedKeys(BDS& bds, std::span<const std::string_view> texts) {
  auto& specs = bds.State<AwaitedKeys>().specs;
  specs.clear();
  for (const std::string_view text : texts.first(std::min(texts.size(), kMaxKeySpecs))) {
    const auto spec = ParseKeySpec(text);
    if (!spec && !text.empty()) return Fail(bds, Message::WaitForKeyInvalidKeyCodes);
    specs.push_back(spec);
  }
  return true;
}

KeySpec HeldModifiers() {
  return (IsKeyHeld(VK_SHIFT) ? kKeySpecShift : 0) | (IsKeyHeld(VK_CONTROL) ? kKeySpecCtrl : 0) |
         (IsKeyHeld(VK_MENU) ? kKeySpecAlt : 0);
}

// The number of the first key that is being pressed, or 0.
size_t PollKeySpecs(BDS& bds) {
  const auto& specs = bds.State<AwaitedKeys>().specs;
  const KeySpec held = HeldModifiers();
  for (size_t i = 0; i < specs.size(); ++i) {
    // Asking for a key uses up its press, so the modifiers come first.
    if (!specs[i] || (*specs[i] & kKeySpecModifiers) != held) continue;
    if (static_cast<uint16_t>(GetAsyncKeyState(*specs[i] & kKeySpecKey)) == kFreshlyPressed) return i + 1;
  }
  return 0;
}

size_t AwaitKey(BDS& bds, double seconds) {
  const ULONGLONG start = GetTickCount64();
  while (!bds.run.exitRequested) {
    if (const size_t number = PollKeySpecs(bds)) return number;
    if (seconds >= -kZeroTimeout && static_cast<double>(GetTickCount64() - start) >= std::trunc(seconds * 1000)) break;
    TimedMessageWait(bds, kPollInterval);
    PumpMessages(bds);
  }
  return 0;
}

void WaitForKey(Call& call) {
  std::vector<std::string_view> texts;
  for (int i = 1; call.Has(i) && !call.Text<char>(i).empty(); ++i) texts.push_back(call.Text<char>(i));
  if (SetAwaitedKeys(call.bds, texts)) call.Return(AwaitKey(call.bds, kNoLimit));
}

// The empty list stands for the keys of the wait before.
void WaitForKeyEx(Call& call) {
  const std::string_view list = call.Text<char>(1);
  if (list.empty() || SetAwaitedKeys(call.bds, SplitItems(list, "\t"))) call.Return(AwaitKey(call.bds, call.Float(2)));
}

const PostingBuiltinGroup kHotKeyBuiltins = {{Keyword::WaitForKey, WaitForKey}, {Keyword::WaitForKeyEx, WaitForKeyEx}};

std::optional<KeySpec> KeySpecOfMessage(UINT message, uint8_t key) {
  const KeySpec held = HeldModifiers();
  if (message == WM_KEYDOWN) {
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return std::nullopt;
    return held | kKeySpecVirtual | key;
  }
  // Ctrl turns the letters into the characters 1 to 26.
  if ((held & kKeySpecCtrl) && key >= 1 && key <= 26) key += 'A' - 1;
  return held | Byte(UpperCase(static_cast<char>(key)));
}

}  // namespace

int HotKeyCheck(HGLOBAL engine, HWND window, UINT message, WPARAM key, const MenuHotkeyTable* table) {
  const EngineAccess bds(engine);
  const auto pressed = bds && table ? KeySpecOfMessage(message, LOBYTE(key)) : std::nullopt;
  if (!pressed) return 0;
  for (const MenuHotkey hotkey : std::span(table->entries, std::min<size_t>(table->count, ORN_MAX_MENU_HOTKEYS))) {
    if (hotkey.key != *pressed) continue;
    if (IsWindowEnabled(window)) CatchOutOfMemory(*bds, [&] { PostCommand(*bds, window, WM_COMMAND, hotkey.command); });
    return 1;
  }
  return 0;
}
