// SysParamInfo: the actions of SystemParametersInfo by their own numbers, with all values as text.
#include <cstring>

#include "base/number_text.h"
#include "builtins/system/information/parameter_records.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"

namespace {

constexpr UINT kNumberReads[] = {0x01, 0x05, 0x0A, 0x0E, 0x10, 0x16, 0x19, 0x1B, 0x26, 0x38, 0x44, 0x46, 0x4A, 0x4F,
                                 0x50, 0x53, 0x54, 0x59, 0x5E, 0x5F, 0x62, 0x64, 0x66, 0x68, 0x6A, 0x6E, 0x70, 0x72};
constexpr UINT kNumberWrites[] = {0x02, 0x06, 0x0B, 0x0F, 0x11, 0x17, 0x1A, 0x1C, 0x1D, 0x1E, 0x20,
                                  0x21, 0x25, 0x31, 0x39, 0x45, 0x47, 0x4B, 0x4C, 0x4D, 0x51, 0x52,
                                  0x55, 0x56, 0x5D, 0x60, 0x63, 0x65, 0x67, 0x69, 0x6B, 0x6F};
constexpr UINT kReloads[] = {SPI_SETDESKPATTERN, SPI_SETCURSORS, SPI_SETICONS, SPI_SETLANGTOGGLE};

using ParametersCall = decltype(&SystemParametersInfoA);

// The same font with its face name in 16-bit characters.
LOGFONTW WideFont(const LOGFONTA& font) {
  LOGFONTW wide{};
  std::memcpy(&wide, &font, offsetof(LOGFONTA, lfFaceName));
  XStrCopy(wide.lfFaceName, Widen(UpToTerminator<char>({font.lfFaceName, LF_FACESIZE})));
  return wide;
}

bool IsAmong(UINT action, std::span<const UINT> actions) { return std::ranges::find(actions, action) != actions.end(); }

// These come in pairs: the even action reads, and the odd one takes the value in place of the pointer.
bool IsPaired(UINT action) {
  return (action >= 0x1000 && action <= 0x100F) || (action >= 0x1012 && action <= 0x1025) || action == 0x103E ||
         action == 0x103F || (action >= 0x2000 && action <= 0x2011);
}

class ParameterCall {
 public:
  explicit ParameterCall(Call& call)
      : call_(call), action_(call.Int(1)), value_(call.Text<char>(2)), setting_(call.Has(3)) {}

  void Run() {
    const bool isSpacing = action_ == SPI_ICONHORIZONTALSPACING || action_ == SPI_ICONVERTICALSPACING;
    if (const RecordLayout* layout = FindRecordLayout(action_)) {
      return action_ == layout->getAction ? ReadRecord(*layout) : WriteRecord(*layout);
    }
    if (IsAmong(action_, kNumberReads) || (IsPaired(action_) && action_ % 2 == 0) || (isSpacing && !setting_)) {
      return ReadNumber();
    }
    if (IsAmong(action_, kNumberWrites) || isSpacing || IsPaired(action_) || action_ == SPI_SETMOUSESPEED ||
        action_ == SPI_SETDEFAULTINPUTLANG) {
      return WriteNumber();
    }
    if (IsAmong(action_, kReloads)) return Write(0, nullptr);
    if (action_ == SPI_GETDESKWALLPAPER) return ReadWallpaper();
    if (action_ == SPI_SETDESKWALLPAPER) return WriteWallpaper();
    if (action_ == SPI_GETWINDOWSEXTENSION)
      return call_.Return(SystemParametersInfoA(action_, 1, nullptr, 0) ? "1" : "0");
    call_.Fail(Message::SysParamInfoInvalidRequestNumber);
  }

 private:
  // A refusal becomes the answer.
  bool Ask(UINT number, void* pointer, UINT update = 0, ParametersCall ask = SystemParametersInfoA) {
    if (ask(action_, number, pointer, update)) return true;
    ReportLastError(call_.bds, GetLastError(), "SystemParametersInfo");
    call_.Return("*UNSUPPORTED*");
    return false;
  }

  void Write(UINT number, void* pointer, ParametersCall ask = SystemParametersInfoA) {
    if (Ask(number, pointer, call_.Int(3), ask)) call_.Return("");
  }

  bool RequireValue() { return setting_ || Fail(call_.bds, Message::SysParamInfoValueMissing); }

  void ReadNumber() {
    intptr_t number = 0;  // the input language is as wide as a pointer
    if (Ask(0, &number)) call_.Return(IntToText(static_cast<int>(number)));
  }

  void WriteNumber() {
    if (!RequireValue()) return;
    if (!IsIntegerText(value_)) return call_.Fail(Message::SysParamInfoValueNotNumber);
    const int number = TextToInt(Trim(value_));
    void* asPointer = LongToPtr(number);
    if (action_ == SPI_SETDEFAULTINPUTLANG) return Write(0, &asPointer);
    if (action_ == SPI_SETMOUSECLICKLOCK || action_ == SPI_SETMOUSECLICKLOCKTIME) return Write(number, asPointer);
    IsPaired(action_) || action_ == SPI_SETMOUSESPEED ? Write(0, asPointer) : Write(number, nullptr);
  }

  void ReadRecord(const RecordLayout& layout) {
    ParameterRecord record(layout);
    if (Ask(layout.size, record.Address())) call_.Return(record.Text());
  }

  void WriteRecord(const RecordLayout& layout) {
    if (!RequireValue()) return;
    if (action_ == SPI_SETWORKAREA && value_.empty()) return Write(0, nullptr);
    ParameterRecord record(layout);
    // The text lacks the last field, which must stay as it is.
    if (action_ == SPI_SETNONCLIENTMETRICS) SystemParametersInfoA(layout.getAction, layout.size, record.Address(), 0);
    if (!record.Parse(call_.bds, value_)) return;
    // Wine passes the 8-bit font of this one on unconverted, and keeps its face name as garbage.
    if (action_ == SPI_SETICONTITLELOGFONT) {
      LOGFONTW font = WideFont(*static_cast<const LOGFONTA*>(record.Address()));
      return Write(sizeof font, &font, SystemParametersInfoW);
    }
    Write(layout.size, record.Address());
  }

  void ReadWallpaper() {
    char path[500] = {};
    if (Ask(sizeof path - 1, path)) call_.Return(path);
  }

  void WriteWallpaper() {
    if (!RequireValue()) return;
    const std::optional<std::string_view> path = value_ == "*DEFAULT*" ? std::nullopt : std::optional(value_);
    if (SetWallpaper(path, call_.Int(3))) return call_.Return("");
    ReportLastError(call_.bds, GetLastError(), "SystemParametersInfo");
    call_.Return("*UNSUPPORTED*");
  }

  Call& call_;
  const UINT action_;
  const std::string_view value_;
  const bool setting_;
};

void SysParamInfo(Call& call) {
  if (call.Count() == 2) return call.Fail(Message::SysParamInfoIncorrectNumberParameters);
  if (call.Int(3) & ~(SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    return call.Fail(Message::SysParamInfoInvalidIniUpdateFlag);
  ParameterCall(call).Run();
}

const PostingBuiltinGroup kSystemParameterBuiltins = {{Keyword::SysParamInfo, SysParamInfo}};

}  // namespace
