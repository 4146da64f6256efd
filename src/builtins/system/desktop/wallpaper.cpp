// The picture on the desktop.
#include <windows.h>

#include <wininet.h>  // the shell's header declares its desktop object only after this one
// clang-format off
#include <shlobj.h>
// clang-format on

#include "base/com_apartment.h"
#include "base/com_ptr.h"
#include "core/language/call.h"
#include "core/values/conversion.h"

// Has each minimised window painted again.
ORN_API BOOL CALLBACK WinEnumXXXIcon(HWND window, LPARAM) {
  if (IsIconic(window)) InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

namespace {

enum Style { kTile = 1, kStretch = 2 };

bool SetWallpaperActiveDesktop(const std::wstring& file, int style) {
  const ComApartment apartment;
  ComPtr<IActiveDesktop> desktop;
  if (!apartment || FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                                            desktop.ReceiveVoid()))) {
    return false;
  }
  WALLPAPEROPT options{.dwSize = sizeof options};
  options.dwStyle = style == kTile ? WPSTYLE_TILE : style == kStretch ? WPSTYLE_STRETCH : WPSTYLE_CENTER;
  desktop->SetWallpaperOptions(&options, 0);
  return SUCCEEDED(desktop->SetWallpaper(file.c_str(), 0)) && SUCCEEDED(desktop->ApplyChanges(AD_APPLY_ALL));
}

void WriteDesktopSetting(const wchar_t* name, wchar_t digit) {
  const wchar_t text[] = {digit, L'\0'};
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, REG_SZ, text, sizeof text);
}

void Wallpaper(Call& call) {
  std::wstring file = Widen(call.bds, call.Text<char>(1));
  const int style = call.Int(2);
  if (SetWallpaperActiveDesktop(file, style)) return;

  WriteDesktopSetting(L"TileWallpaper", style == kTile ? '1' : '0');
  WriteDesktopSetting(L"WallpaperStyle", style == kStretch ? '2' : '0');
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, file.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  if (!file.empty()) return;
  InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
  EnumWindows(WinEnumXXXIcon, 0);
}

const PostingBuiltinGroup kWallpaperBuiltins = {{Keyword::Wallpaper, Wallpaper}};

}  // namespace
