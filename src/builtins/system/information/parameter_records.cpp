#include "builtins/system/information/parameter_records.h"

#include <cstring>

#include "base/item_list.h"
#include "base/number_text.h"

namespace {

constexpr std::string_view kFontFields = "dddddbbbbbbbbn";
constexpr std::string_view kNullText = "(null)";
constexpr size_t kMaxTextItem = 2048;

constexpr RecordLayout kLayouts[] = {
    {SPI_GETMOUSE, SPI_SETMOUSE, "ddd", ',', 0},
    {SPI_GETICONTITLELOGFONT, SPI_SETICONTITLELOGFONT, kFontFields, '|', sizeof(LOGFONTA)},
    {SPI_GETNONCLIENTMETRICS, SPI_SETNONCLIENTMETRICS, "zdddddFddFddFFF", '\t', sizeof(NONCLIENTMETRICSA)},
    {SPI_GETMINIMIZEDMETRICS, SPI_SETMINIMIZEDMETRICS, "zdddd", '\t', sizeof(MINIMIZEDMETRICS)},
    {SPI_GETICONMETRICS, SPI_SETICONMETRICS, "zdddF", '\t', sizeof(ICONMETRICSA)},
    {SPI_GETWORKAREA, SPI_SETWORKAREA, "dddd", ',', 0},
    {SPI_GETFILTERKEYS, SPI_SETFILTERKEYS, "zuuuuu", '\t', sizeof(FILTERKEYS)},
    {SPI_GETTOGGLEKEYS, SPI_SETTOGGLEKEYS, "zu", '\t', sizeof(TOGGLEKEYS)},
    {SPI_GETMOUSEKEYS, SPI_SETMOUSEKEYS, "zuuuuuu", '\t', sizeof(MOUSEKEYS)},
    {SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS, "zu", '\t', sizeof(STICKYKEYS)},
    {SPI_GETACCESSTIMEOUT, SPI_SETACCESSTIMEOUT, "zuu", '\t', sizeof(ACCESSTIMEOUT)},
    {SPI_GETSERIALKEYS, SPI_SETSERIALKEYS, "zussuuu", '\t', sizeof(SERIALKEYSA)},
    {SPI_GETSOUNDSENTRY, SPI_SETSOUNDSENTRY, "zuuuuuuuuusu", '\t', sizeof(SOUNDSENTRYA)},
    {SPI_GETHIGHCONTRAST, SPI_SETHIGHCONTRAST, "zus", '\t', sizeof(HIGHCONTRASTA)},
    {SPI_GETANIMATION, SPI_SETANIMATION, "zd", '\t', sizeof(ANIMATIONINFO)},
};
static_assert(sizeof(NONCLIENTMETRICSA) == 344);

// Every field follows the one before it without a gap.
template <class T>
T Take(const char* bytes, size_t& offset) {
  T value;
  std::memcpy(&value, bytes + std::exchange(offset, offset + sizeof value), sizeof value);
  return value;
}

template <class T>
void Put(char* bytes, size_t& offset, T value) {
  std::memcpy(bytes + std::exchange(offset, offset + sizeof value), &value, sizeof value);
}

using FaceName = std::array<char, LF_FACESIZE>;

}  // namespace

bool SetWallpaper(std::optional<std::string_view> path, UINT update) {
  if (!path) return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, update);
  std::wstring wide = Widen(*path);
  // Wine cuts a longer one short where it says that it took it, and its 8-bit call cuts at 255 characters.
  if (wide.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, wide.data(), update);
}

const RecordLayout* FindRecordLayout(UINT action) {
  const auto found = std::ranges::find_if(
      kLayouts, [&](const RecordLayout& layout) { return layout.getAction == action || layout.setAction == action; });
  return found == std::end(kLayouts) ? nullptr : found;
}

ParameterRecord::ParameterRecord(const RecordLayout& layout) : layout_(layout) {
  if (size_t offset = 0; layout.fields.starts_with('z')) Put(bytes_, offset, layout.size);
  if (layout.getAction != SPI_GETSERIALKEYS) return;
  // Here alone the caller provides the room for the texts.
  size_t offset = offsetof(SERIALKEYSA, lpszActivePort);
  Put(bytes_, offset, texts_.emplace_back(MAX_PATH, '\0').data());
  Put(bytes_, offset, texts_.emplace_back(MAX_PATH, '\0').data());
}

std::string ParameterRecord::Text() const {
  size_t offset = 0;
  return FieldsText(layout_.fields, layout_.separator, offset);
}

std::string ParameterRecord::FieldsText(std::string_view fields, char separator, size_t& offset) const {
  std::string text;
  for (const char field : fields) (text += FieldText(field, offset)) += separator;
  text.pop_back();
  return text;
}

std::string ParameterRecord::FieldText(char field, size_t& offset) const {
  switch (field) {
    case 'F':
      return FieldsText(kFontFields, '|', offset);
    case 'n':
      return std::string(UpToTerminator<char>({Take<FaceName>(bytes_, offset).data(), LF_FACESIZE}));
    case 's': {
      const char* text = Take<const char*>(bytes_, offset);
      return std::string(text ? text : kNullText);
    }
    case 'b':
      return IntToText(Take<BYTE>(bytes_, offset));
    case 'd':
      return IntToText(Take<int>(bytes_, offset));
    default:
      return IntToText(Take<UINT>(bytes_, offset));
  }
}

bool ParameterRecord::Parse(BDS& bds, std::string_view text) {
  size_t offset = 0;
  return ParseFields(bds, text, layout_.fields, layout_.separator, offset);
}

bool ParameterRecord::ParseFields(BDS& bds, std::string_view text, std::string_view fields, char separator,
                                  size_t& offset) {
  const auto items = SplitItems(text, {&separator, 1});
  if (items.size() != fields.size()) return Fail(bds, Message::SysParamInfoItemCount);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!ParseField(bds, items[i], fields[i], offset)) return false;
  }
  return true;
}

bool ParameterRecord::ParseField(BDS& bds, std::string_view item, char field, size_t& offset) {
  if (field == 'F') return ParseFields(bds, item, kFontFields, '|', offset);
  if (field == 'z') {
    Put(bytes_, offset, layout_.size);
  } else if (field == 'n') {
    FaceName name{};
    XStrCopy(name, item);
    Put(bytes_, offset, name);
  } else if (field == 's') {
    Put(bytes_, offset, item == kNullText ? nullptr : texts_.emplace_back(Truncated(item, kMaxTextItem)).data());
  } else if (!IsIntegerText(item)) {
    return Fail(bds, Message::SysParamInfoItemNotInteger);
  } else if (field == 'b') {
    Put(bytes_, offset, static_cast<BYTE>(TextToInt(Trim(item))));
  } else {
    Put(bytes_, offset, TextToInt(Trim(item)));
  }
  return true;
}
