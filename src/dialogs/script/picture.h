// The colours, fonts and bitmaps of script dialogs.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

constexpr COLORREF kNoColor = 0xFFFFFFFF;

inline bool IsDefault(std::string_view field) { return EqualsNoCase(field, "DEFAULT"); }
// "red|green|blue".
std::optional<COLORREF> DlgParseColor(std::string_view text);
std::string ColorText(COLORREF color);
// "face|size|style|pitch-family"; none for a bad text.
UniqueGdi<HFONT> DlgParseFont(BDS& bds, std::string_view text);
int CharacterHeight(HFONT font);

// A device context with a font selected, until the end of the scope.
class SelectedFont {
 public:
  SelectedFont(HDC context, HFONT font) : context_(context), previous_(SelectObject(context, font)) {}
  SelectedFont(const SelectedFont&) = delete;
  ~SelectedFont() { SelectObject(context_, previous_); }

 private:
  HDC context_;
  HGDIOBJ previous_;
};

struct PictureLibrary;

// A bitmap file, drawn through the system's picture library.
class Picture {
 public:
  // False when the file cannot be loaded, which changes nothing. Without the library no file is read or missed.
  bool Load(BDS& bds, std::string_view fileName);
  void Clear() { *this = {}; }
  explicit operator bool() const { return static_cast<bool>(bitmap_); }
  const std::string& FileName() const { return fileName_; }

  // Stretches the bitmap over the rectangle. False when nothing was drawn.
  bool Draw(HDC context, const RECT& target);
  // True when that has changed the system's palette.
  bool RealizePalette(HDC context, bool background) const;

 private:
  const PictureLibrary* library_ = nullptr;
  std::string fileName_;
  UniqueGdi<HBITMAP> bitmap_;
  UniqueGdi<HPALETTE> palette_;
  std::shared_ptr<void> drawing_;
};
