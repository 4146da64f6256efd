// DLLServices: the numbered operations with which the host and extenders query and steer an instance.
#include <algorithm>

#include "core/bds.h"
#include "core/script/intake.h"
#include "core/script/parse_data.h"

namespace {

constexpr size_t kMaxFileName = 259;
constexpr size_t kMaxVersionText = 4099;
constexpr size_t kMaxNoticeLine = 2056;

struct ServiceCall {
  BDS& bds;
  char* text1;
  char* text2;
  int64_t number;
  void* pointer;

  CText<char> Text1() const { return text1; }
  CText<char> Text2() const { return text2; }
  int64_t PointerAsNumber() const { return reinterpret_cast<intptr_t>(pointer); }

  // Gives a setting's value and, when the number lies from 0 to `highest`, makes that the new one.
  int64_t Exchange(int& setting, int highest) const {
    return number >= 0 && number <= highest ? std::exchange(setting, static_cast<int>(number)) : setting;
  }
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

struct Service {
  int code;
  int64_t (*handler)(const ServiceCall&);
};

constexpr Service kServices[] = {
    {ORN_SERVICE_SET_VERSION, SetVersion},
    {ORN_SERVICE_SET_NOTICES, SetNotices},
    {ORN_SERVICE_LAST_ERROR, LastRunError},
    {ORN_SERVICE_LAST_RESULT, LastRunResult},
    {ORN_SERVICE_STOP, Stop},
    {ORN_SERVICE_DECODE_SCRIPT, DecodeScript},
    {ORN_SERVICE_PARSE_COMMAND_LINE, ParseCommandLine},
    {ORN_SERVICE_SET_LOG_MODE, SetLogMode},
    {ORN_SERVICE_SET_INCLUDE_OPTIONS, SetIncludeOptions},
    {ORN_SERVICE_SET_SCRIPT_FILE, SetScriptFile},
};

}  // namespace

int64_t DLLServices(HGLOBAL engine, int code, char* text1, char* text2, int64_t number, void* pointer) {
  const EngineAccess bds(engine);
  const auto service = std::ranges::find(kServices, static_cast<int16_t>(code), &Service::code);
  if (!bds.HasVariables() || service == std::end(kServices)) return 0;

  const Restorer pending(bds->error, Message::None);
  const int64_t result =
      CatchOutOfMemory(*bds, [&] { return service->handler({*bds, text1, text2, number, pointer}); });
  return bds->Failed() ? 0 : result;
}
