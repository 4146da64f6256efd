#include "dialogs/script/picture.h"

#include <vfw.h>

#include "base/item_list.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "core/values/conversion.h"
#include "dialogs/modal_window.h"

struct PictureLibrary : AreaState {
  UniqueModule module{LoadLibraryExW(L"msvfw32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
  decltype(&DrawDibOpen) open = FindExport<decltype(DrawDibOpen)>(module.Get(), "DrawDibOpen");
  decltype(&DrawDibRealize) realize = FindExport<decltype(DrawDibRealize)>(module.Get(), "DrawDibRealize");
  decltype(&DrawDibDraw) draw = FindExport<decltype(DrawDibDraw)>(module.Get(), "DrawDibDraw");
  decltype(&DrawDibClose) close = FindExport<decltype(DrawDibClose)>(module.Get(), "DrawDibClose");
};

namespace {

constexpr int kMaxTableColors = 256;
constexpr int kFontSizeDivisor = 1024;

struct BitmapDescription {
  BITMAPINFOHEADER header;
  RGBQUAD colors[kMaxTableColors];
};

UINT ReadColorTable(HBITMAP bitmap, RGBQUAD* colors) {
  const Owned<HDC, DeleteDC> memory(CreateCompatibleDC(nullptr));
  SelectObject(memory.Get(), bitmap);
  return GetDIBColorTable(memory.Get(), 0, kMaxTableColors, colors);
}

HPALETTE DlgMakeDibPalette(HDC context, std::span<const RGBQUAD> colors) {
  if (colors.empty()) return CreateHalftonePalette(context);
  struct {
    WORD version = 0x300;
    WORD count;
    PALETTEENTRY entries[kMaxTableColors];
  } palette{.count = static_cast<WORD>(colors.size())};
  std::ranges::transform(colors, palette.entries,
                         [](RGBQUAD color) { return PALETTEENTRY{color.rgbRed, color.rgbGreen, color.rgbBlue, 0}; });
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&palette));
}

HBITMAP DlgLoadBitmapFile(const std::wstring& name) {
  const bool isHere = GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
  const auto path = isHere ? name : SearchSystemPath(name);
  if (!path) return nullptr;
  constexpr UINT kFlags = LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE;
  return static_cast<HBITMAP>(LoadImageW(nullptr, path->c_str(), IMAGE_BITMAP, 0, 0, kFlags));
}

}  // namespace

std::optional<COLORREF> DlgParseColor(std::string_view text) {
  const auto parts = SplitItems(text, "|");
  if (parts.size() != 3) return std::nullopt;
  COLORREF color = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const int level = TextToInt(Trim(parts[i]));
    if (parts[i].empty() || !IsIntegerText(parts[i]) || level < 0 || level > UINT8_MAX) return std::nullopt;
    color |= level << (8 * i);
  }
  return color;
}

std::string ColorText(COLORREF color) {
  return Format("%.3d|%.3d|%.3d", GetRValue(color), GetGValue(color), GetBValue(color));
}

UniqueGdi<HFONT> DlgParseFont(BDS& bds, std::string_view text) {
  const auto parts = SplitItems(text, "|");
  if (parts.size() < 4 || !IsIntegerText(parts[1]) || !IsIntegerText(parts[2]) || !IsIntegerText(parts[3])) return {};
  int style = TextToInt(Trim(parts[2]));
  const auto takeFlag = [&](int flag) {
    const bool present = style > flag;
    if (present) style -= flag;
    return present;
  };
  const int pitchAndSet = TextToInt(Trim(parts[3]));
  LOGFONTW font{};
  font.lfHeight = -std::abs(UnitsToPixelsY(TextToInt(Trim(parts[1]))) / kFontSizeDivisor);
  font.lfStrikeOut = takeFlag(10000);
  font.lfUnderline = takeFlag(1000);
  font.lfItalic = takeFlag(100);
  font.lfWeight = MulDiv(style, 10, 1);
  font.lfPitchAndFamily = LOBYTE(pitchAndSet);
  font.lfCharSet = HIBYTE(pitchAndSet);
  XStrCopy(font.lfFaceName, Widen(bds, parts[0]));
  return UniqueGdi<HFONT>(CreateFontIndirectW(&font));
}

int CharacterHeight(HFONT font) {
  const Owned<HDC, DeleteDC> screen(CreateCompatibleDC(nullptr));
  const SelectedFont selected(screen.Get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Get(), &metrics);
  return metrics.tmHeight;
}

bool Picture::Load(BDS& bds, std::string_view fileName) {
  const PictureLibrary& library = bds.State<PictureLibrary>();
  if (!library.open || !library.realize || !library.draw || !library.close) return true;
  UniqueGdi<HBITMAP> loaded(DlgLoadBitmapFile(Widen(bds, fileName)));
  if (!loaded) return false;
  Clear();
  library_ = &library;
  fileName_ = fileName;
  bitmap_ = std::move(loaded);
  return true;
}

bool Picture::Draw(HDC context, const RECT& target) {
  DIBSECTION section;
  if (!bitmap_ || GetObjectW(bitmap_.Get(), sizeof section, &section) != sizeof section) return false;
  BitmapDescription description{section.dsBmih};
  const UINT colorCount = ReadColorTable(bitmap_.Get(), description.colors);
  if (description.header.biCompression == BI_BITFIELDS) {
    std::memcpy(description.colors, section.dsBitfields, sizeof section.dsBitfields);
  }
  if (!palette_) palette_.Reset(DlgMakeDibPalette(context, {description.colors, colorCount}));
  if (!drawing_) drawing_.reset(library_->open(), library_->close);

  const HPALETTE previous = SelectPalette(context, palette_.Get(), TRUE);
  ::RealizePalette(context);
  const bool drawn = library_->draw(drawing_.get(), context, target.left, target.top, target.right - target.left,
                                    target.bottom - target.top, &description.header, section.dsBm.bmBits, 0, 0,
                                    section.dsBm.bmWidth, section.dsBm.bmHeight, DDF_BACKGROUNDPAL);
  SelectPalette(context, previous, TRUE);
  return drawn;
}

bool Picture::RealizePalette(HDC context, bool background) const {
  return drawing_ && library_->realize(drawing_.get(), context, background) > 0;
}
