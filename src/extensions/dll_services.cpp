// DLLServices: the numbered operations with which the host and extenders query and steer an instance.
#include "extensions/dll_services.h"

#include <algorithm>

#include "base/item_list.h"
#include "builtins/files/open_files.h"
#include "builtins/system/programs/data_files.h"
#include "builtins/system/programs/run_as.h"
#include "builtins/system/windows/menu_commands.h"
#include "builtins/system/windows/placement.h"
#include "core/diagnostics/call_stack.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/settings_store.h"
#include "core/language/call.h"
#include "core/script/intake.h"
#include "core/script/parse_data.h"
#include "dialogs/dialog_fields.h"

namespace {

constexpr size_t kMaxFileName = 259;
constexpr size_t kMaxVersionText = 4099;
constexpr size_t kMaxNoticeLine = 2056;
constexpr size_t kMaxHelpAddress = 255;

struct ServiceClaim : AreaState {
  void* dllServicesOwner = nullptr;
};

int64_t SetVersion(const ServiceCall& call) {
  call.bds.host.versionText = Truncated(call.Text1(), kMaxVersionText);
  call.bds.host.noticeLine = Truncated(call.Text2(), kMaxNoticeLine);
  return 1;
}

int64_t SetNotices(const ServiceCall& call) {
  return std::exchange(call.bds.host.noticeBits, static_cast<uint32_t>(call.number));
}

int64_t LastRunError(const ServiceCall& call) { return Number(call.bds.run.lastError); }
int64_t LastRunResult(const ServiceCall& call) { return call.bds.run.lastResult; }

int64_t Stop(const ServiceCall& call) {
  RunControl& run = call.bds.run;
  run.exitRequested = run.breakSeen = true;
  run.reportBreak = call.number != 0;
  return 1;
}

int64_t DecodeScript(const ServiceCall& call) {
  if (!call.text1 || call.PointerAsNumber() < 0) return 0;
  return DecodeScriptBuffer(call.bds, {call.text1, static_cast<size_t>(call.PointerAsNumber())});
}

int64_t ParseCommandLine(const ServiceCall& call) {
  if (call.text1) return ParseData(call.bds, call.Text1());
  return call.text2 ? ParseData(call.bds, reinterpret_cast<const wchar_t*>(call.text2)) : 0;
}

int64_t SetLogMode(const ServiceCall& call) {
  if (!call.Text1().empty()) call.bds.settings.logFileName = Truncated(call.Text1(), kMaxFileName);
  return call.Exchange(call.bds.settings.logMode, 1);
}

int64_t SetIncludeOptions(const ServiceCall& call) {
  return call.Exchange(call.bds.settings.includeOptions, Settings::kExpandIncludes | Settings::kCallIncludes);
}

int64_t SetScriptFile(const ServiceCall& call) {
  call.bds.scriptFile = call.bds.symbols.Intern(Truncated(call.Text1(), kMaxFileName));
  return 1;
}

int64_t Succeed(const ServiceCall&) { return 1; }
int64_t RunControlBits(const ServiceCall& call) { return call.bds.settings.runControlBits; }
int64_t ExitRequested(const ServiceCall& call) { return call.bds.run.exitRequested; }
int64_t FileDelimiter(const ServiceCall& call) { return Byte(call.bds.settings.fileListDelimiter); }
int64_t HostWindow(const ServiceCall& call) { return reinterpret_cast<intptr_t>(call.bds.host.window); }
int64_t SetShowHidden(const ServiceCall& call) { return call.Exchange(call.bds.settings.fileListShowHidden, 1); }
int64_t CheckFile(const ServiceCall& call) { return IsOpenFile(call.bds, call.number) ? call.number : 0; }

int64_t LineOffset(const ServiceCall& call) {
  const ScriptPlace& place = call.bds.place;
  return place.script ? int64_t{place.script->Base()} + place.lineOffset : 0;
}

int64_t SetDialogHook(const ServiceCall& call) {
  return std::exchange(call.bds.State<DialogFields>().hostDialogHook, call.number != 0);
}

int64_t SetWebHelp(const ServiceCall& call) {
  if (!call.Text1().empty()) call.bds.settings.webHelpAddress = Truncated(call.Text1(), kMaxHelpAddress);
  return call.Exchange(call.bds.settings.webHelpOption, 1);
}

int64_t Claim(const ServiceCall& call) {
  void*& owner = call.bds.State<ServiceClaim>().dllServicesOwner;
  if (owner != (call.number ? nullptr : call.pointer)) return 0;
  owner = call.number ? call.pointer : nullptr;
  return 1;
}

// The names must come in the order of the keyword table.
int64_t EnableBuiltins(const ServiceCall& call) {
  if (!call.text1 || call.Text2().empty()) return 0;
  bool allHandled = true;
  auto from = kKeywordTable.begin();
  for (const std::string_view name : SplitItems<char>(call.Text1(), call.Text2().substr(0, 1))) {
    if (name.empty()) continue;
    const auto row = std::ranges::find(from, kKeywordTable.end(), name, RowName);
    if (row != kKeywordTable.end()) from = row + 1;
    if (row == kKeywordTable.end() || row->id == Id(Keyword::Spare)) {
      allHandled = false;
    } else {
      call.bds.names.SetDisabled(static_cast<Keyword>(row->id), call.number == 0);
    }
  }
  return allHandled;
}

// ---- Texts ----

int64_t Scramble(const ServiceCall& call) {
  ScrambleScriptBlock({call.text1, call.Text1().size()});
  return 1;
}

int64_t Uncompress(const ServiceCall& call) {
  return UncompressBuffer(call.text1, static_cast<uint32_t>(call.number),
                          static_cast<uint32_t>(call.PointerAsNumber()));
}

bool CopyUnlessEmpty(char* buffer, int64_t size, std::string_view text) {
  if (!buffer || text.empty()) return false;
  CopyOut(buffer, size, text);
  return true;
}

int64_t LastLoggedBox(const ServiceCall& call) {
  const bool hasText = CopyUnlessEmpty(call.text1, call.number, call.bds.errors.loggedText);
  return CopyUnlessEmpty(call.text2, call.number, call.bds.errors.loggedCaption) || hasText;
}

int64_t KeptText(const ServiceCall& call) {
  return CopyUnlessEmpty(call.text1, call.number, call.bds.settings.hostKeptText);
}

int64_t AddInfo(const ServiceCall& call) {
  if (!call.Text1().empty()) AddErrorInfo(call.bds, call.Text1());
  return 1;
}

int64_t CallStack(const ServiceCall& call) {
  const std::string listing = StructureStackToString(call.bds, StackForm::Display, "\r\n");
  if (listing.empty()) return 0;
  UniqueGlobal block(GlobalAlloc(GHND, listing.size() + 1));
  const LockedBlock<char> text(block.Get());
  if (!text) return 0;
  listing.copy(text.Get(), listing.size());
  return reinterpret_cast<intptr_t>(block.Release());
}

// ---- Windows and programs ----

int64_t FindMenuItem(const ServiceCall& call) {
  return FindMenuItemByPath(Widen(call.Text1()), static_cast<HMENU>(call.pointer));
}

int64_t SaveWindowPlace(const ServiceCall& call) {
  SettingsRegSetString("MAIN", call.Text1().c_str(), WindowPositionText(reinterpret_cast<HWND>(call.number)).c_str());
  return 1;
}

int64_t RestoreWindowPlace(const ServiceCall& call) {
  ItemWalker<char> items(call.Text1(), ",");
  const auto next = [&items] { return TextToInt(items.Next().value_or("")); };
  PlaceWindow(call.bds, reinterpret_cast<HWND>(call.number), RECT{next(), next(), next(), next()});
  return 1;
}

int64_t ActivateByName(const ServiceCall& call) {
  BDS& bds = call.bds;
  Value name = MakeValue(bds, call.Text1()), result(bds);
  return CallBuiltin(bds, Keyword::WinActivate, bds.names.Row(Id(Keyword::WinActivate)).argumentTypes, {&name, 1},
                     result);
}

int64_t LaunchDataFile(const ServiceCall& call) {
  return RunDataFile(call.bds, static_cast<int>(call.number), call.Text1(), call.pointer != nullptr, false);
}

int64_t SetToken(const ServiceCall& call) {
  return reinterpret_cast<intptr_t>(SetRunAsToken(call.bds, call.pointer, static_cast<uint32_t>(call.number)));
}

constexpr Service kServices[] = {
    {ORN_SERVICE_SET_VERSION, SetVersion},
    {ORN_SERVICE_SET_NOTICES, SetNotices},
    {ORN_SERVICE_LAST_ERROR, LastRunError},
    {ORN_SERVICE_LAST_RESULT, LastRunResult},
    {ORN_SERVICE_LINE_OFFSET, LineOffset},
    {ORN_SERVICE_STOP, Stop},
    {ORN_SERVICE_SET_DIALOG_HOOK, SetDialogHook},
    {ORN_SERVICE_DECODE_SCRIPT, DecodeScript},
    {ORN_SERVICE_PARSE_COMMAND_LINE, ParseCommandLine},
    {ORN_SERVICE_SET_ERROR, Succeed},
    {ORN_SERVICE_RUN_CONTROL_BITS, RunControlBits},
    {ORN_SERVICE_FIND_MENU_ITEM, FindMenuItem},
    {ORN_SERVICE_RUN_DATA_FILE, LaunchDataFile},
    {ORN_SERVICE_SAVE_WINDOW_PLACE, SaveWindowPlace},
    {ORN_SERVICE_PLACE_WINDOW, RestoreWindowPlace},
    {ORN_SERVICE_ACTIVATE_WINDOW, ActivateByName},
    {ORN_SERVICE_SET_SHOW_HIDDEN, SetShowHidden},
    {ORN_SERVICE_SCRAMBLE, Scramble},
    {ORN_SERVICE_FILE_DELIMITER, FileDelimiter},
    {ORN_SERVICE_SET_LOG_MODE, SetLogMode},
    {ORN_SERVICE_ENABLE_BUILTINS, EnableBuiltins},
    {ORN_SERVICE_LAST_LOGGED_BOX, LastLoggedBox},
    {ORN_SERVICE_SET_WEB_HELP, SetWebHelp},
    {ORN_SERVICE_PING, Succeed},
    {ORN_SERVICE_SET_RUN_AS_TOKEN, SetToken},
    {ORN_SERVICE_UNCOMPRESS, Uncompress},
    {ORN_SERVICE_EXIT_REQUESTED, ExitRequested},
    {ORN_SERVICE_SET_INCLUDE_OPTIONS, SetIncludeOptions},
    {ORN_SERVICE_SET_SCRIPT_FILE, SetScriptFile},
    {ORN_SERVICE_ADD_ERROR_INFO, AddInfo},
    {ORN_SERVICE_HOST_WINDOW, HostWindow},
    {ORN_SERVICE_KEPT_TEXT, KeptText},
    {ORN_SERVICE_CLAIM, Claim},
    {ORN_SERVICE_CALL_STACK, CallStack},
    {ORN_SERVICE_CHECK_FILE, CheckFile},
};

const Service* FindService(int code) {
  for (const auto table : {std::span<const Service>(kServices), ValueServices()}) {
    if (const auto found = std::ranges::find(table, code, &Service::code); found != table.end()) return &*found;
  }
  return nullptr;
}

}  // namespace

int64_t DLLServices(HGLOBAL engine, int code, char* text1, char* text2, int64_t number, void* pointer) {
  const EngineAccess bds(engine);
  const Service* service = FindService(static_cast<int16_t>(code));
  if (!bds.HasVariables() || !service) return 0;
  if (service->code == ORN_SERVICE_SET_ERROR) bds->error = static_cast<Message>(number);

  const Restorer pending(bds->error, Message::None);
  const int64_t result =
      CatchOutOfMemory(*bds, [&] { return service->handler({*bds, text1, text2, number, pointer}); });
  return bds->Failed() ? 0 : result;
}
