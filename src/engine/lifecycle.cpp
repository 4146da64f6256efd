// The life of an instance, from ViReDllInit's version check to its teardown, and the running of the host's scripts.
#include <mutex>

#include "automation/ole.h"
#include "base/module.h"
#include "base/paths.h"
#include "base/random.h"
#include "core/bds.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/settings_store.h"
#include "core/hooks.h"
#include "core/script/intake.h"
#include "core/script/main_run.h"
#include "core/script/pump.h"
#include "core/values/arrays.h"
#include "dialogs/modal_window.h"
#include "extensions/callbacks.h"
#include "extensions/dll_call.h"
#include "extensions/extenders.h"

namespace {

constexpr size_t kMaxProductName = 19;

// Recursive, because a callback that runs in one of the pumps may set up another instance.
std::recursive_mutex initMutex;

uint32_t CheckVersion(uint64_t interfaceWord) {
  if ((interfaceWord >> 8 & 0xFF) == ORN_INTERFACE_VERSION) return BDS::kBlockSize;
  MessageBoxA(GetFocus(), "Version Interface Incompatible", "DLL mismatch", MB_SETFOREGROUND);
  return 0;
}

void SetHostWindow(BDS& bds, HWND window) {
  bds.host.window = window;
  bds.host.dialogOwner = GetParent(window) ? GetParent(window) : window;
}

// An instance whose script is running cannot be set up afresh under it.
bool IsRunning(HGLOBAL engine) {
  const EngineAccess bds(engine);
  return bds && bds->run.active > 0;
}

uint32_t Create(HGLOBAL engine, uint64_t hostValue, const char* hostName) {
  const LockedBlock<void> block(engine);
  if (!block || GlobalSize(engine) < sizeof(BDS) || IsRunning(engine)) return 0;
  SeedRandomFromClock();
  static bool firstTime = true;
  if (std::exchange(firstTime, false)) BuildScrambleTable();
  DialogWindowClass::RegisterAll();

  BDS& bds = *new (block.Get()) BDS;
  bds.host.engine = engine;
  bds.host.value = hostValue;
  bds.host.productName = Truncated(CText(hostName), kMaxProductName);
  bds.settings.sounds = SettingsRegGetInt("MAIN", "Sounds", 0) != 0;
  bds.settings.prettyDialogs = SettingsRegGetInt("MAIN", "PrettyDialogs", 1) != 0;
  bds.settings.webHelpAddress = MessageText(Message::SupportAddress);
  bds.settings.webHelpOption = !bds.settings.webHelpAddress.empty();
  PumpMessagesNoDelay(bds);
  return sizeof(VariableRecord);
}

// Where Windows lets a window of default size end: just above the icons.
int MeasureDefaultWindowBottom() {
  const UniqueWindow probe(CreateWindowExW(0, L"STATIC", L"x", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, EngineModule(), nullptr));
  RECT frame{};
  GetWindowRect(probe.Get(), &frame);
  return frame.bottom;
}

bool AttachVariables(BDS& bds, HWND window, HGLOBAL table, uint16_t capacity) {
  const LockedBlock<VariableRecord> records(table);
  if (!records || capacity == 0 || GlobalSize(table) < capacity * sizeof(VariableRecord)) return false;
  bds.levels.AttachMain(table, records.Get(), capacity);
  SetHostWindow(bds, window);
  bds.settings.decimals = kDecimalsDefault;
  bds.settings.defaultWindowBottom = MeasureDefaultWindowBottom();
  PumpMessagesNoDelay(bds);
  return true;
}

bool AttachHeap(BDS& bds, char* base, uint64_t committedBytes, HeapRecord* record) {
  if (!base || !bds.heap.Format(base, committedBytes, record && record->valid ? record : nullptr)) return false;
  PumpMessagesNoDelay(bds);
  RememberDriveDirectory();
  return true;
}

// Texts stay: they lie in the host's memory, and it may still read them.
void ReleaseArraysAndObjects(BDS& bds) {
  for (size_t slot = 0; slot < bds.levels.Main().Records().size(); ++slot) {
    ValueCell& cell = bds.levels.Main().Records()[slot].cell;
    if (cell.flags & (ORN_ARRAY | ORN_VARIANT)) FreeValueContents(bds, cell);
  }
  bds.last.value.SetInt(0);
  FreeUnclaimedArrays(bds);
}

// The order matters: outside code is told before what it may still use is gone, and unloaded only after that. What
// needs no particular place is released with its area's state, when the BDS is destroyed. A step that runs out of
// memory does not keep the later ones from running.
void TearDown(BDS& bds) {
  const auto pumpFourTimes = [](BDS& bds) {
    for (int i = 0; i < 4; ++i) PumpMessages(bds);
  };
  const auto freeCallbacks = [](BDS& bds) { DllCallbackFreeAll(bds); };
  for (void (*step)(BDS&) : {FreeLoadedLibraries, NotifyExtendersClose, ReleaseArraysAndObjects, +freeCallbacks,
                             FreeAllExtenders, EndIgnoreInput, +pumpFourTimes, ComTerminate, PumpMessages}) {
    CatchOutOfMemory(bds, [&] { step(bds); });
  }
}

uint32_t Init(HWND window, HGLOBAL engine, uint64_t a, int mode, uint64_t b, const void* s1, void* s2) {
  if (mode == ORN_INIT_CHECK_VERSION) return CheckVersion(a);
  if (mode == ORN_INIT_CREATE) return Create(engine, b, static_cast<const char*>(s1));

  const EngineAccess bds(engine);
  if (!bds || bds->run.active > 0) return 0;
  switch (mode) {
    case ORN_INIT_VARIABLES:
      return AttachVariables(*bds, window, reinterpret_cast<HGLOBAL>(a), static_cast<uint16_t>(b));
    case ORN_INIT_HEAP:
      return AttachHeap(*bds, reinterpret_cast<char*>(a), b, static_cast<HeapRecord*>(s2));
    case ORN_INIT_DESTROY:
      bds->host.entry = reinterpret_cast<HostEntry*>(s2);
      TearDown(*bds);
      std::destroy_at(&*bds);
      return 1;
    default:
      return 0;
  }
}

std::optional<std::string> ReadHostScript(HGLOBAL script) {
  const LockedBlock<char> bytes(script);
  return bytes ? UnicodeScriptToAnsi({bytes.Get(), GlobalSize(script)}) : std::nullopt;
}

bool RunHostScript(BDS& bds, HGLOBAL block, HostEntry* hostEntry, const KeywordEntry* hostKeywords) {
  auto text = ReadHostScript(block);
  if (!text || !PrepareScript(bds, *text, bds.ScriptFileName(), "")) return false;
  ScriptText script(*text, block);
  SecureZeroMemory(text->data(), text->size());

  // A run inside a run keeps the outer one's host functions, whose ids are in use.
  if (bds.run.active == 0) {
    bds.host.entry = hostEntry;
    bds.names.SetHostRows(hostKeywords);
  }
  RunMainScript(bds, script);
  return true;
}

}  // namespace

uint32_t ViReDllInit(HWND window, HGLOBAL engine, uint64_t a, int mode, uint64_t b, const void* s1, void* s2) {
  const std::lock_guard lock(initMutex);
  try {
    return Init(window, engine, a, static_cast<int16_t>(mode), b, s1, s2);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int64_t ProcessZuDevBuffer(HWND window, HGLOBAL engine, HGLOBAL script, HostEntry* hostEntry,
                           const KeywordEntry* hostKeywords) {
  const EngineAccess bds(engine);
  if (!bds.HasVariables() || !bds->heap.IsAttached()) return 0;
  SetHostWindow(*bds, window);
  return CatchOutOfMemory(*bds, [&] { return RunHostScript(*bds, script, hostEntry, hostKeywords); });
}
