// The control definitions of the formats 4.0 and 5.0:  x,y,width,height,type,variable,text,value
#include "base/number_text.h"
#include "dialogs/dialog_fields.h"
#include "dialogs/simple/version5.h"

namespace {

constexpr size_t kMaxDefinition = 255;
constexpr size_t kMaxVariableName = 29;
constexpr std::string_view kDefault = "DEFAULT";
constexpr FieldPlace kDefaultPlace = {8, 16, 44, 32};

enum Item { kX, kY, kWidth, kHeight, kType, kVariable, kText, kValue, kItemCount };

// By FieldType.
constexpr std::string_view kTypeNames[] = {"STATICTEXT", "EDITBOX",     "RADIOBUTTON", "CHECKBOX",
                                           "VARYTEXT",   "FILELISTBOX", "PUSHBUTTON",  "ITEMBOX"};

// Quotes protect commas and blanks, but not tabs.
std::vector<std::string> SplitDefinition(std::string_view definition) {
  std::vector<std::string> items(1);
  bool quoted = false;
  for (const char c : definition) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      items.emplace_back();
    } else if (c != '\t' && (quoted || c != ' ')) {
      items.back() += c;
    }
  }
  if (items.size() > kValue && TrimRight(definition).ends_with(',') && items.back().empty()) items.pop_back();
  return items;
}

FieldPlace ReadPlace(const std::vector<std::string>& items, bool isList) {
  const auto pixels = [&](Item item, int (*convert)(int), int fallback) {
    return EqualsNoCase(items[item], kDefault) ? fallback : static_cast<int16_t>(convert(TextToInt(items[item])));
  };
  return {pixels(kX, UnitsToPixelsX, kDefaultPlace.x), pixels(kY, UnitsToPixelsY, kDefaultPlace.y),
          pixels(kWidth, UnitsToPixelsX, kDefaultPlace.width),
          isList ? pixels(kHeight, UnitsToPixelsY, kDefaultPlace.height) : ControlHeight()};
}

std::optional<DlgBoxField> ParseControl(BDS& bds, std::string_view definition) {
  std::vector<std::string> items = SplitDefinition(Truncated(definition, kMaxDefinition));
  const size_t given = items.size();
  items.resize(kItemCount);
  const auto name = std::ranges::find_if(kTypeNames, [&](auto known) { return EqualsNoCase(known, items[kType]); });
  if (name == std::end(kTypeNames)) return Fail(bds, Message::DialogBadControlTypeDefinitionVariable);

  const auto type = static_cast<FieldType>(name - kTypeNames);
  const int value = static_cast<int8_t>(TextToInt(items[kValue]));
  const bool needsValue = type == FieldType::RadioButton || type == FieldType::CheckBox;
  if (needsValue && value == 0) return Fail(bds, Message::DialogBadMissingValueRadioCheckbox);
  if (given > (needsValue || type == FieldType::PushButton ? kItemCount : kValue)) {
    return Fail(bds, Message::DialogTooManyItemsDefinitionVariable);
  }
  return DlgBoxField{.type = type,
                     .name = std::string(Truncated(items[kVariable], kMaxVariableName)),
                     .text = given > kText ? items[kText] : std::string(kDefault),
                     .value = value,
                     .place = ReadPlace(items, type == FieldType::FileList || type == FieldType::ItemBox)};
}

}  // namespace

std::optional<DlgBoxFields> DlgParseControlsV5(BDS& bds) {
  const int count = std::min<int>(DlgVarInt(bds, "NumControls").value_or(0), kMaxFields);
  DlgBoxFields fields;
  for (int number = 1; number <= count; ++number) {
    const auto definition = DlgVarText(bds, Format("%02d", number));
    if (!definition) return Fail(bds, Message::DialogControlDefinitionVariableMissing);
    auto field = ParseControl(bds, *definition);
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
  }
  return fields;
}
