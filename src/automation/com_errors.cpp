#include "automation/com_errors.h"

#include <olectl.h>

#include "automation/variants.h"
#include "base/com_ptr.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/diagnostics/settings_store.h"
#include "core/values/conversion.h"

namespace {

constexpr size_t kMaxSystemText = 200;
constexpr size_t kMaxExceptionText = 255;
constexpr int kFirstErrorNumber = 100;

constexpr std::pair<HRESULT, Message> kMessages[] = {
    {DISP_E_UNKNOWNINTERFACE, Message::ComUnknownInterface},
    {DISP_E_MEMBERNOTFOUND, Message::ComMemberNotFound},
    {DISP_E_PARAMNOTFOUND, Message::ComParamNotFound},
    {DISP_E_TYPEMISMATCH, Message::ComTypeMismatch},
    {DISP_E_UNKNOWNNAME, Message::ComUnknownName},
    {DISP_E_NONAMEDARGS, Message::ComNoNamedArgs},
    {DISP_E_BADVARTYPE, Message::ComBadVariableType},
    {DISP_E_EXCEPTION, Message::ComException},
    {DISP_E_OVERFLOW, Message::ComOverflow},
    {DISP_E_BADINDEX, Message::ComBadIndex},
    {DISP_E_UNKNOWNLCID, Message::ComUnknownLcid},
    {DISP_E_ARRAYISLOCKED, Message::ComArrayLocked},
    {DISP_E_BADPARAMCOUNT, Message::ComBadParamCount},
    {DISP_E_PARAMNOTOPTIONAL, Message::ComParamNotOptional},
    {DISP_E_BADCALLEE, Message::ComBadCallee},
    {DISP_E_NOTACOLLECTION, Message::ComNotCollection},
    {TYPE_E_BUFFERTOOSMALL, Message::ComBufferTooSmall},
    {TYPE_E_INVDATAREAD, Message::ComInvalidDataRead},
    {TYPE_E_UNSUPFORMAT, Message::ComUnsupportedFormat},
    {TYPE_E_REGISTRYACCESS, Message::ComAccessProblem},
    {TYPE_E_LIBNOTREGISTERED, Message::ComLibNotRegistered},
    {TYPE_E_UNDEFINEDTYPE, Message::ComUndefinedType},
    {TYPE_E_QUALIFIEDNAMEDISALLOWED, Message::ComQualifiedNameDisallowed},
    {TYPE_E_INVALIDSTATE, Message::ComInvalidState},
    {TYPE_E_WRONGTYPEKIND, Message::ComWrongTypeKind},
    {TYPE_E_ELEMENTNOTFOUND, Message::ComElementNotFound},
    {TYPE_E_AMBIGUOUSNAME, Message::ComAmbiguousName},
    {TYPE_E_DLLFUNCTIONNOTFOUND, Message::ComDllNotFound},
    {TYPE_E_BADMODULEKIND, Message::ComBadModuleKind},
    {TYPE_E_TYPEMISMATCH, Message::ComInvokeMismatch},
    {TYPE_E_IOERROR, Message::ComIoError},
    {TYPE_E_CANTCREATETMPFILE, Message::ComCannotCreateTempfile},
    {TYPE_E_CANTLOADLIBRARY, Message::ComCannotLoadLibrary},
    {CO_E_CLASSSTRING, Message::ComInvalidClassString},
    {CONNECT_E_ADVISELIMIT, Message::ComNoMoreConnections},
    {CONNECT_E_CANNOTCONNECT, Message::ComNoLateBoundHandlers},
    {kClrTypeNotFound, Message::ClrTypeNameNotFound},
    {kClrSignatureNotFound, Message::ClrMemberSignatureNotFound},
    {MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_FILE_NOT_FOUND), Message::DllNotFound},
    {E_ACCESSDENIED, Message::ComAccessDenied},
    {E_OUTOFMEMORY, Message::ComOutOfMemory},
    {E_INVALIDARG, Message::OleInvalidParameter},
};

// A line break in a foreign text would add keys or sections to the settings file.
std::string AsIniValue(std::string text) {
  std::ranges::replace_if(text, [](char c) { return Byte(c) < ' '; }, ' ');
  return std::string(TrimRight<char>(text));
}

std::string AsIniKey(const std::string& text) {
  std::string key(TrimLeft<char>(AsIniValue(text)));
  std::ranges::replace(key, '=', '_');
  if (key.starts_with('[') || key.starts_with(';')) key.front() = '_';
  return key;
}

void RecordComError(HRESULT status, const char* operation) {
  constexpr const char* kSection = "COM & CLR Sub-system";
  char text[kMaxSystemText]{};
  const bool known = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, status, 0,
                                    text, sizeof text, nullptr) != 0;
  SettingsIniWrite(kSection, "Function", operation);
  SettingsIniWrite(kSection, "ErrorCode", Format("%u (0x%08lX)", LOWORD(status), status).c_str());
  SettingsIniWrite(kSection, "ErrorDesc", known ? AsIniValue(text).c_str() : nullptr);
}

bool ErrorHasOwnText(const BDS& bds) {
  using enum Message;
  constexpr ::Message kWithOwnText[] = {ExtenderMinorError, ExtenderModerateError, ExtenderSevereError,
                                        MinorUserError,     ModerateUserError,     SevereUserError,
                                        ReportedByExtender, ReportedByErrorEvent};
  const auto error = bds.error == ReportedInScript ? static_cast<::Message>(bds.errors.extraCode) : bds.error;
  return std::ranges::count(kWithOwnText, error) != 0;
}

}  // namespace

Message MapComError(HRESULT status, const char* operation) {
  RecordComError(status, operation);
  for (const auto& [known, message] : kMessages) {
    if (known == status) return message;
  }
  return HRESULT_FACILITY(status) == FACILITY_URT ? Message::ComException : Message::ComErrorCodeNotRecognized;
}

void RecordComException(BDS& bds, const char* section, BSTR source, BSTR description) {
  const std::string from(Truncated(Narrow(CText(source)), kMaxExceptionText));
  std::string text = Narrow(CText(description));
  if (text.size() > kMaxExceptionText) text = std::string(Truncated(text, kMaxExceptionText)) + "...";
  if (from.empty() && text.empty()) return;
  SettingsIniWrite(section, AsIniKey(from).c_str(), AsIniValue(text).c_str());
  AddErrorInfo(bds, Format("%s:\n\n    %s\n    %s", section, from.c_str(), text.c_str()));
}

ExceptionInfo::~ExceptionInfo() {
  for (BSTR text : {bstrSource, bstrDescription, bstrHelpFile}) {
    if (text) SysFreeString(text);
  }
}

bool RecordServerException(BDS& bds, HRESULT status, ExceptionInfo& exception) {
  constexpr const char* kSection = "COM/CLR Exception";
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, info.Receive());
  if (status == DISP_E_EXCEPTION) {
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    RecordComException(bds, kSection, exception.bstrSource, exception.bstrDescription);
    return true;
  }
  if (!info) return false;
  UniqueBstr source;
  UniqueBstr description;
  info->GetSource(source.Receive());
  info->GetDescription(description.Receive());
  RecordComException(bds, kSection, source.Get(), description.Get());
  return true;
}

bool FillExcepInfo(BDS& bds, EXCEPINFO* exception, HRESULT code) {
  if (!exception) return false;
  *exception = {};
  if (Number(bds.error) < kFirstErrorNumber) return false;
  const Message described = IsError(bds.error) ? bds.error : bds.errors.handlerCode;
  const std::string text = ErrorHasOwnText(bds) ? bds.errors.extenderErrorText : MessageText(described);
  exception->bstrSource = MakeBstr(Widen(bds, bds.host.productName)).Release();
  exception->bstrDescription = MakeBstr(Widen(bds, text)).Release();
  exception->scode = code;
  return true;
}
