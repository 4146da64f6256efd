#include "extensions/extenders.h"

#include <algorithm>
#include <cstring>

#include "base/paths.h"
#include "base/version_info.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/statistics.h"
#include "core/diagnostics/trace.h"
#include "core/language/call.h"
#include "core/values/conversion.h"
#include "extensions/dll_call.h"

namespace {

constexpr size_t kMaxExtenders = 10;
constexpr size_t kMaxExtenderRows = 501;
constexpr int kIdsPerSlot = ORN_MAX_FUNCTION_NUMBER + 1;  // a row's id is (slot + 1) times this, plus its number
constexpr int kWideLevel = ORN_LEVEL_WIDE + ORN_HIGHEST_LEVEL;

struct ExtenderSlot {
  UniqueModule module;
  int level = 0;
  uint32_t context = 0;
};

struct Extenders : AreaState {
  std::array<ExtenderSlot, kMaxExtenders> slots;
  size_t extenderCount = 0;

  std::span<ExtenderSlot> Loaded() { return {slots.data(), extenderCount}; }
};

// The entry is null when the library lacks the one of its level.
Callee CalleeOf(const BDS& bds, HMODULE module, int level, uint32_t* context) {
  const char* name = level == 1 ? "ORNExtender" : level > ORN_LEVEL_WIDE ? "ORNExtender2W" : "ORNExtender2";
  return {FindExport<Callee::Entry>(module, name), bds.host.window, level, context};
}

Callee CalleeOf(const BDS& bds, ExtenderSlot& slot) {
  return CalleeOf(bds, slot.module.Get(), slot.level, &slot.context);
}

void Warn(BDS& bds, HWND owner, std::string_view text, Message caption) {
  EngineMessageBox(bds, owner, text, MessageText(caption), MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

// ---- Loading ----

std::string LoadFailureText(DWORD error) {
  if (IsLibraryMissing(error)) return MessageText(Message::ExtenderNeedsLibraries);
  switch (error) {
    case ERROR_GEN_FAILURE:
      return MessageText(Message::ExtenderWrongPlatform);
    case ERROR_PROC_NOT_FOUND:
      return MessageText(Message::ExtenderWrongPlatformOrClient);
    case ERROR_BAD_EXE_FORMAT:
      return MessageText(Message::ExtenderInvalid);
    case ERROR_DLL_INIT_FAILED:
      return MessageText(Message::ExtenderNotInitialized);
    default:
      return MessageText(Message::WindowsApiErrorCode) + ' ' + IntToText(static_cast<int>(error));
  }
}

Failure ReportLoadFailure(BDS& bds, std::string_view name, DWORD error) {
  if (IsLibraryMissing(error) && !LocateFile(Widen(name))) return Fail(bds, Message::ExtenderNotFound);
  Warn(bds, bds.host.window, LoadFailureText(error), Message::OrnExtenderLoadError);
  return Fail(bds, Message::ExtenderLoadFailed);
}

struct Offer {
  int version = 0;
  int level = 1;
};

Offer Query(HMODULE module) {
  auto* wideQuery = FindExport<ExtenderQuery>(module, "ORNExtenderQueryW");
  auto* query = wideQuery ? wideQuery : FindExport<ExtenderQuery>(module, "ORNExtenderQuery");
  if (!query) return {};
  std::array<wchar_t, 2049> unusedText{};
  std::array<int32_t, ORN_HIGHEST_LEVEL> levels = {1, 2, 3, 4, 5};
  const int version = query(ORN_QUERY_VERSION, unusedText.data(), unusedText.size());
  const int64_t level = query(ORN_QUERY_LEVEL, levels.data(), levels.size());
  return {version, static_cast<int>(wideQuery ? level + ORN_LEVEL_WIDE : level)};
}

// Libraries that are known not to work with this engine.
bool IsOutdated(HMODULE module, int level) {
  constexpr UINT kTitleResource = 1000;
  constexpr int kLastBadControlVersion = 20032;
  char title[64] = {};
  if (level == 1) LoadStringA(module, kTitleResource, title, sizeof title);
  if (EqualsNoCase(title, "ORN ODBC Extender")) return true;

  const std::wstring path = ModuleFileName(module);
  const std::wstring_view root = SplitPath(path).root;
  if (EqualsNoCase(root, L"ktrnt32i") || EqualsNoCase(root, L"ktctl32i")) return true;
  return EqualsNoCase(root, L"ktctl34i") &&
         TextToInt(FileVerInfo(path, L"", L"#FileVersion").value_or(L"")) <= kLastBadControlVersion;
}

bool IsAcceptable(BDS& bds, HMODULE module, Offer offer, int requiredVersion) {
  if (offer.version < requiredVersion) return Fail(bds, Message::ExtenderVersionTooLow);
  if (IsOutdated(module, offer.level)) return Fail(bds, Message::ExtenderOutdated);
  if ((offer.level < 1 || offer.level > ORN_HIGHEST_LEVEL) && offer.level != kWideLevel) {
    return Fail(bds, Message::ExtenderLevelUnsupported);
  }
  return CalleeOf(bds, module, offer.level, nullptr).entry || Fail(bds, Message::NotAnExtender);
}

int SendRequest(BDS& bds, const Callee& callee, int request, void* buffer, int number) {
  ExtenderServices services = FillExtServices(bds, nullptr);
  return callee.Send(bds, request, nullptr, &services, {buffer, AsSlot(number)});
}

bool Initialize(BDS& bds, const Callee& callee) {
  constexpr int kErrorTextSize = 256;
  std::array<wchar_t, kErrorTextSize + 1> buffer{};
  if (callee.level == 1 || SendRequest(bds, callee, ORN_REQUEST_INITIALIZE, buffer.data(), kErrorTextSize) >= 0) {
    return true;
  }
  const std::string text =
      callee.level == kWideLevel ? Narrow(bds, buffer.data()) : reinterpret_cast<const char*>(buffer.data());
  if (!text.empty()) Warn(bds, GetFocus(), text, Message::OrnExtenderLoadError);
  return Fail(bds, Message::ExtenderRefusesToLoad);
}

// ---- Enumeration ----

// Neither the terminator nor the length that an extender gives is trusted.
void SetName(KeywordEntry& row, std::string_view field, size_t length) {
  const std::string name(UpToTerminator(field.substr(0, length)));
  std::ranges::fill(row.name, '\0');
  row.nameLength = static_cast<uint16_t>(XStrCopy(row.name, name));
}

int EnumerateLevel1(BDS& bds, const Callee& callee, int index, KeywordEntry& row) {
  constexpr uint64_t kFiveTexts = 0x11111;
  int32_t version = ORN_SHORT_SERVICES_VERSION;
  ExtenderServicesShort services{ORN_SHORT_SERVICES_VERSION, sizeof services,     DLLServices, bds.host.engine,
                                 bds.host.runAsToken,        bds.host.dialogOwner};
  KeywordEntryV1 record{};
  const int status =
      callee.Send(bds, ORN_REQUEST_ENUMERATE_V1, nullptr, nullptr, {&record, AsSlot(index), &version, &services, ""});
  row = {.id = record.number, .kind = record.kind, .argumentTypes = kFiveTexts, .counts = record.counts};
  SetName(row, {record.name, sizeof record.name}, record.nameLength);
  return status;
}

int EnumerateWide(BDS& bds, const Callee& callee, int index, KeywordEntry& row) {
  KeywordEntryW record{};
  const int status = SendRequest(bds, callee, ORN_REQUEST_ENUMERATE, &record, index);
  row = {record.id, record.kind, record.argumentTypes, record.counts};
  const std::string name = Narrow(bds, UpToTerminator<wchar_t>({record.name, std::size(record.name)}));
  SetName(row, Truncated(name, ORN_MAX_NAME_LENGTH), ORN_MAX_NAME_LENGTH);
  return status;
}

int Enumerate(BDS& bds, const Callee& callee, int index, KeywordEntry& row) {
  if (callee.level == 1) return EnumerateLevel1(bds, callee, index, row);
  if (callee.level == kWideLevel) return EnumerateWide(bds, callee, index, row);
  const int status = SendRequest(bds, callee, ORN_REQUEST_ENUMERATE, &row, index);
  SetName(row, {row.name, sizeof row.name}, row.nameLength);
  return status;
}

bool AddFunctions(BDS& bds, const Callee& callee, int slot) {
  for (int index = 0; bds.names.ExtenderRows().size() < kMaxExtenderRows; ++index) {
    KeywordEntry row{};
    const int status = Enumerate(bds, callee, index, row);
    if (status != ORN_ENUMERATE_FILLED && status != ORN_ENUMERATE_FAILED) break;
    if (status == ORN_ENUMERATE_FAILED || row.id < 0 || row.id > ORN_MAX_FUNCTION_NUMBER) {
      return Fail(bds, Message::ExtenderRefusesToLoad);
    }
    row.id += (slot + 1) * kIdsPerSlot;
    bds.names.AddExtenderRow(row);
  }
  return true;
}

bool IsLoaded(Extenders& extenders, HMODULE module) {
  return std::ranges::any_of(extenders.Loaded(), [&](const ExtenderSlot& slot) { return slot.module.Get() == module; });
}

bool HasRoom(BDS& bds, const Extenders& extenders) {
  if (extenders.extenderCount == kMaxExtenders) return Fail(bds, Message::TooManyExtenders);
  return bds.names.ExtenderRows().size() < kMaxExtenderRows || Fail(bds, Message::ExtenderTableFull);
}

bool MyAddExtender(BDS& bds, CText<char> name, int requiredVersion) {
  Extenders& extenders = bds.State<Extenders>();
  if (!IsLoaded(extenders, GetModuleHandleA(name.c_str())) && !HasRoom(bds, extenders)) return false;
  UniqueModule module = LoadLibraryQuietly(name);
  if (!module) return ReportLoadFailure(bds, name, GetLastError());
  TraceExtenderLoaded(bds, ModuleFileName(module.Get()));

  const Offer offer = Query(module.Get());
  if (!IsAcceptable(bds, module.Get(), offer, requiredVersion)) return false;
  if (IsLoaded(extenders, module.Get())) return true;
  if (!HasRoom(bds, extenders)) return false;

  // The slot is taken before the extender runs, since it may pump and let a script add another.
  const int index = static_cast<int>(extenders.extenderCount++);
  ExtenderSlot& slot = extenders.slots[index] = {std::move(module), offer.level};
  const Callee callee = CalleeOf(bds, slot);
  if (Initialize(bds, callee)) return AddFunctions(bds, callee, index);
  slot = {};
  if (&slot == &extenders.Loaded().back()) --extenders.extenderCount;
  return false;
}

void AddExtender(Call& call) {
  call.Return(MyAddExtender(call.bds, call.Text<char>(call.Has(3) ? 3 : 1), call.Int(2)));
}

std::vector<std::string> ExtenderPaths(BDS& bds) {
  std::vector<std::string> paths;
  for (const ExtenderSlot& slot : bds.State<Extenders>().Loaded()) {
    if (slot.module) paths.push_back(Narrow(ModuleFileName(slot.module.Get())));
  }
  return paths;
}

int CountExtenders(BDS& bds, int) { return static_cast<int>(bds.State<Extenders>().extenderCount); }

const PostingBuiltinGroup kExtenderBuiltins = {{Keyword::AddExtender, AddExtender}};
const StatisticsGroup kExtenderStatistics = {{Statistic::Extenders, CountExtenders},
                                             {Statistic::ExtenderPaths, ExtenderPaths}};

}  // namespace

std::optional<ExtenderFunction> FindExtenderFunction(BDS& bds, int id) {
  const int word = bds.names.Row(id).id;
  const Callee callee = CalleeOf(bds, bds.State<Extenders>().slots[word / kIdsPerSlot - 1]);
  if (callee.entry) return ExtenderFunction{callee, word % kIdsPerSlot};
  Warn(bds, GetFocus(), MessageText(Message::ExtenderEntryMissingAtCall), Message::InternalError);
  return std::nullopt;
}

void NotifyExtendersClose(BDS& bds) {
  Extenders* extenders = bds.FindState<Extenders>();
  if (!extenders) return;
  for (ExtenderSlot& slot : extenders->Loaded()) {
    if (!slot.module) continue;
    Callee callee = CalleeOf(bds, slot);
    if (!callee.entry) {
      return Warn(bds, GetFocus(), MessageText(Message::ExtenderEntryMissingAtClose), Message::InternalError);
    }
    if (!IsWindow(callee.window)) callee.window = GetFocus();
    if (slot.level == 1) {
      callee.Send(bds, ORN_REQUEST_CLOSE_V1, nullptr, nullptr, {"", "", "", "", ""});
    } else {
      SendRequest(bds, callee, ORN_REQUEST_CLOSE, nullptr, 0);
    }
  }
}

void FreeAllExtenders(BDS& bds) {
  Extenders* extenders = bds.FindState<Extenders>();
  if (!extenders) return;
  for (ExtenderSlot& slot : extenders->Loaded()) slot = {};
  extenders->extenderCount = 0;
}
