#include "core/diagnostics/error_info.h"

#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/settings_store.h"

namespace {

constexpr size_t kMaxErrorInfoLength = 1024;
constexpr std::string_view kSeparator = "\n\n----------------------------------------\n\xA0\n";

}  // namespace

void AddErrorInfo(BDS& bds, std::string_view text) {
  std::string& info = bds.errors.info;
  if (!info.empty()) info += Truncated(kSeparator, kMaxErrorInfoLength - info.size());
  info += Truncated(text, kMaxErrorInfoLength - info.size());
}

void AddErrorInfo(BDS& bds, std::wstring_view text) { AddErrorInfo(bds, Narrow(text)); }

Failure Fail(BDS& bds, Message error, Message hint) {
  AddErrorInfo(bds, MessageText(hint));
  return Fail(bds, error);
}

void ReportLastError(BDS& bds, DWORD code, const char* call, Tell tell) {
  const LastErrorKeeper keeper;
  SettingsIniWrite("QXDMC64I", "LastError", Format("%d (%s)", static_cast<int>(code), call).c_str());
  if (tell == Tell::ErrorInfoToo) AddErrorInfo(bds, Format("%s error:\n\n    %d", call, static_cast<int>(code)));
}

Failure FailCall(BDS& bds, const char* call, Message error) {
  ReportLastError(bds, GetLastError(), call, Tell::ErrorInfoToo);
  return Fail(bds, error);
}
