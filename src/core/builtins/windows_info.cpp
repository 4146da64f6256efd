// The version of Windows and the measures of its display.
#include <climits>

#include "base/windows_version.h"
#include "core/language/call.h"

namespace {

// How scripts name the NT family, the only one that can load this library.
constexpr int kPlatformIdCode = 4;

int CountDisplayColors() {
  constexpr int kLargestPalette = 16;
  const Owned<HDC, DeleteDC> display(CreateICA("DISPLAY", nullptr, nullptr, nullptr));
  const int colors = GetDeviceCaps(display.Get(), NUMCOLORS);
  if (colors != -1 && colors <= kLargestPalette) return colors;
  const int bits = GetDeviceCaps(display.Get(), BITSPIXEL);
  return bits >= 31 ? INT_MAX : GetDeviceCaps(display.Get(), PLANES) << bits;
}

int ShowsSounds() {
  BOOL shows = FALSE;
  return SystemParametersInfoA(SPI_GETSHOWSOUNDS, 0, &shows, 0) ? shows : 0;
}

void WinMetrics(Call& call) {
  enum { kWow64 = -7, kDialogUnitX, kDialogUnitY, kPlatform, kWindowsKind, kProcessorKind, kColors };
  switch (const int code = call.Int(1)) {
    case kWow64:
      return call.Return(0);  // a 64-bit process never runs under WOW64
    case kDialogUnitX:
      return call.Return(LOWORD(GetDialogBaseUnits()) / 4.0);
    case kDialogUnitY:
      return call.Return(HIWORD(GetDialogBaseUnits()) / 8.0);
    case kPlatform:
      return call.Return(kPlatformIdCode);
    case kWindowsKind:
      return call.Return(5);
    case kProcessorKind:
      return call.Return(3);
    case kColors:
      return call.Return(CountDisplayColors());
    case SM_SHOWSOUNDS:
      return call.Return(ShowsSounds());
    default:
      return code < 0 ? call.Fail(Message::WinMetricsInvalidCode) : call.Return(GetSystemMetrics(LOWORD(code)));
  }
}

void WinVersion(Call& call) {
  enum { kMinor, kMajor, kBuild, kPack, kPlatform, kSummary, kPackMajor, kPackMinor, kSuites, kProduct, kEngineKind };
  const OSVERSIONINFOEXA version = WindowsVersion();
  switch (call.Int(1)) {
    case kMinor:
      return call.Return(version.dwMinorVersion);
    case kMajor:
      return call.Return(version.dwMajorVersion);
    case kBuild:
      return call.Return(version.dwBuildNumber);
    case kPack:
      return call.Return(TrimLeft<char>(version.szCSDVersion));
    case kPlatform:
      return call.Return(kPlatformIdCode);
    case kSummary:
      return call.Return(Format("%lu-%lu-%lu", version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion));
    case kPackMajor:
      return call.Return(version.wServicePackMajor);
    case kPackMinor:
      return call.Return(version.wServicePackMinor);
    case kSuites:
      return call.Return(version.wSuiteMask);
    case kProduct:
      return call.Return(version.wProductType);
    case kEngineKind:
      return call.Return(2);
    default:
      return call.Fail(Message::WinVersionInvalidLevel);
  }
}

void DosVersion(Call& call) {
  const OSVERSIONINFOEXA version = WindowsVersion();
  call.Return(call.Int(1) ? version.dwMajorVersion : version.dwMinorVersion);
}

void WinConfig(Call& call) {
  constexpr int kFixedConfiguration = 45;
  call.Return(kFixedConfiguration);
}

void IconArrange(Call&) { ArrangeIconicWindows(GetDesktopWindow()); }

const PostingBuiltinGroup kWindowsInfoBuiltins = {
    {Keyword::DosVersion, DosVersion}, {Keyword::IconArrange, IconArrange}, {Keyword::WinConfig, WinConfig},
    {Keyword::WinMetrics, WinMetrics}, {Keyword::WinVersion, WinVersion},
};

}  // namespace
