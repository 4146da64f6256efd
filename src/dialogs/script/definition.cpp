// Reading the variables that describe a dialog.
#include "base/number_text.h"
#include "core/values/conversion.h"
#include "dialogs/script/dialog_record.h"

namespace {

// A larger count is cut to this without an error: with 400, controls 301 to 400 are never looked
// up.
constexpr int kMaxControls = 300;
constexpr size_t kMaxDefinition = 2049;
constexpr size_t kMaxName = 30;
// In the order x, y, width, height, which is also the index order of Place::SetUnits.
constexpr int kDefaultPlace[] = {8, 16, 44, 32};
constexpr std::string_view kNotFound = "<NOT FOUND>";

// Hands out the comma-separated fields of a text.
class FieldReader {
 public:
  // Keeps a view and no copy, so the text must outlive the reader.
  explicit FieldReader(std::string_view text) : rest_(text) {}

  // A comma at the very end adds no empty field: once the "5" of "5," is read, nothing is left and
  // this is true.
  bool AtEnd() const { return rest_.empty(); }
  // Reads up to the next comma outside quotes and consumes that comma. Quotes are dropped, so
  // "a,b" in quotes is one field of three characters. With doubledQuotes, a pair of quotes inside
  // a quoted part stands for one: "say ""hi""" gives say "hi", while without it the same text
  // gives say hi. Tabs vanish unless they are quoted and quotedTabs is set. At the end of the text
  // it gives an empty field, so callers ask AtEnd first to tell a missing field from an empty one.
  std::string Next(bool doubledQuotes = false, bool quotedTabs = false) {
    rest_ = TrimLeft(rest_);
    std::string field;
    for (bool quoted = false; !rest_.empty();) {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == ',' && !quoted) break;
      if (c == '"' && quoted && doubledQuotes && rest_.starts_with('"')) {
        field += c;
        rest_.remove_prefix(1);
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c != '\t' || (quoted && quotedTabs)) {
        field += c;
      }
    }
    while (field.size() > 1 && field.back() == ' ') field.pop_back();
    return field;
  }

 private:
  std::string_view rest_;
};

// Reads one control's definition. Each step answers the error that it found, or None.
class ControlParser {
 public:
  ControlParser(DialogRecord& dialog, int number, std::string_view text) : dialog_(dialog), fields_(text) {
    control_.number = number;
  }

  Message Parse() {
    // The steps share one reader, so their order is the order of the fields in the text. ReadType
    // must also run before the later steps, which look at the kind that it sets. The first error
    // ends the reading.
    for (const auto step : {&ControlParser::ReadPlace, &ControlParser::ReadType, &ControlParser::ReadName,
                            &ControlParser::ReadOptionalFields}) {
      if (const Message error = (this->*step)(); error != Message::None) return error;
    }
    return Message::None;
  }
  // To be called once, after Parse has answered None; it moves the definition out of the parser.
  ControlDefinition Take() { return std::move(control_); }

 private:
  // Needs control_.kind, so it may be used only after ReadType has found the type.
  bool Is(ControlType type) const { return control_.kind->type == type; }

  Message ReadPlace() {
    for (size_t i = 0; i < std::size(kDefaultPlace); ++i) {
      if (fields_.AtEnd()) return Message::DialogTooFewItemsControlsDefinition;
      const std::string field = fields_.Next();
      if (field.empty()) return Message::DialogXYWidthHeightControlAttributeBad;
      // DEFAULT stands for the value at the same position: "DEFAULT,20,60,DEFAULT" gives 8, 20, 60
      // and 32.
      control_.place.SetUnits(i, IsDefault(field) ? kDefaultPlace[i] : TextToInt(field));
    }
    return Message::None;
  }

  Message ReadType() {
    if (fields_.AtEnd()) return Message::DialogTooFewItemsControlsDefinition;
    control_.kind = DlgControlTypeByName(fields_.Next(), dialog_.IsNamed());
    if (!control_.kind) return Message::DialogBadControlTypeDefinitionVariable;
    // The control being read is not in the dialog's list yet, so a match is an earlier control of
    // the same kind.
    const bool repeated = dialog_.Find([&](const Control& other) { return other.kind == control_.kind; });
    if (repeated && Is(ControlType::FileListBox)) return Message::DialogFoundSecondFilelistboxControl;
    if (repeated && Is(ControlType::MenuBar)) return Message::DialogFoundSecondMenubar;
    // Menus come before all other controls, in the order of their definitions.
    if (Is(ControlType::MenuBar)) control_.tabOrder = INT_MIN;
    // Numbers start at 1, so item 5 gets INT_MIN + 5 and lands behind a menu bar, which has
    // INT_MIN itself. ReadTabOrder leaves this value alone for menu items.
    if (Is(ControlType::MenuItem)) control_.tabOrder = INT_MIN + control_.number;
    return Message::None;
  }

  Message ReadName() {
    // The numbered format has no name field, so nothing may be consumed here, or the fields after
    // it would shift by one.
    if (!dialog_.IsNamed()) return Message::None;
    if (fields_.AtEnd()) return Message::DialogTooFewItemsControlsDefinition;
    const std::string field = fields_.Next();
    // DEFAULT names control 7 "7". The checks below look at the field as written, so 30 characters
    // pass and 31 are refused.
    control_.name = IsDefault(field) ? IntToText(control_.number) : field;
    if (field.empty()) return Message::DialogControlNameMissing;
    return field.size() > kMaxName ? Message::DialogControlNameLong : Message::None;
  }

  // The table lists the remaining fields in the order of their positions, and the kind's bits say
  // which of them it takes. For a kind with a variable and a value, "v,DEFAULT,1" reads v, passes
  // over the text position, reads 1 and ends with nothing wanted. A field other than DEFAULT at a
  // position that the kind does not take gives that rule's unsupported error.
  Message ReadOptionalFields() {
    struct Rule {
      uint32_t bits;
      Message (ControlParser::*read)(const std::string&);
      Message unsupported;
    };
    static constexpr Rule kRules[] = {
        {kVariableField, &ControlParser::ReadVariable, Message::DialogBadVariableAttributeFoundDefinition},
        {kTextField, &ControlParser::ReadText, Message::DialogUnsupportedTextAttributeDefinitionVariable},
        {kValueField, &ControlParser::ReadValue, Message::DialogUnsupportedValueAttributeDefinitionVariable},
        {kTabOrderField, &ControlParser::ReadTabOrder, Message::DialogUnsupportedValueAttributeDefinitionVariable},
        {kStyleField, &ControlParser::ReadStyle, Message::DialogUnsupportedValueAttributeDefinitionVariable},
        {kFontField, &ControlParser::ReadFont, Message::DialogUnsupportedFontAttributeDefinitionVariable},
        {kTextColorField, &ControlParser::ReadTextColor, Message::DialogUnsupportedTextColorAttributeDefinition},
        {kBackColorField | kBitmapField, &ControlParser::ReadBackground,
         Message::DialogUnsupportedBackgroundColorAttributeDefinition},
    };
    // Holds the kind's fields that have not been met yet; a bit left over at the end means that
    // the text stopped too early.
    uint32_t wanted = control_.kind->fields;
    for (const Rule& rule : kRules) {
      if (fields_.AtEnd()) break;
      const bool isText = rule.bits == kTextField;
      // Once nothing more is wanted, a further field is one too many. The variable and text
      // positions are exempt, so there DEFAULT is accepted even from a kind that takes neither.
      if (!wanted && !isText && rule.bits != kVariableField) return Message::DialogTooManyItemsDefinitionVariable;
      // Doubled quotes count in the text field alone, and quoted tabs survive only in the text of
      // an item box.
      const std::string field = fields_.Next(isText, isText && Is(ControlType::ItemBox));
      if (IsDefault(field)) {
        // A wanted value has no default, unlike the other wanted fields, which DEFAULT leaves as
        // they are.
        if (wanted & rule.bits & kValueField) return Message::DialogBadMissingValueAttributeDefinition;
      } else if (const Message error = wanted & rule.bits ? (this->*rule.read)(field) : rule.unsupported;
                 error != Message::None) {
        return error;
      }
      // Cleared for DEFAULT as well, since that also meets the demand for the field. Colour and
      // bitmap share one position, so both bits go together.
      wanted &= ~rule.bits;
    }
    if (!fields_.AtEnd()) return Message::DialogTooManyItemsDefinitionVariable;
    return wanted ? Message::DialogTooFewItemsControlsDefinition : Message::None;
  }

  Message ReadVariable(const std::string& field) {
    // A COM control keeps the whole field and may leave it empty; for the others it is cut to 30
    // characters and must not be empty.
    control_.variable = Is(ControlType::ComControl) ? field : Truncated(field, kMaxName);
    if (field.empty() && !Is(ControlType::ComControl)) return Message::DialogUnsupportedVariableNameAttributeDefinition;
    // For a menu item this field names the parent menu, so its own name, in any case of letters,
    // would make it its own parent.
    const bool ownParent = Is(ControlType::MenuItem) && EqualsNoCase(control_.variable, control_.name);
    return ownParent ? Message::DialogInvalidMenuParent : Message::None;
  }

  Message ReadText(const std::string& field) {
    control_.text = Widen(dialog_.bds, field);
    return Message::None;
  }

  Message ReadValue(const std::string& field) {
    if (!IsIntegerText(field)) return Message::DialogBadMissingValueAttributeDefinition;
    control_.value = TextToInt(field);
    // Zero is refused except for the two kinds of button, where it is a valid value.
    const bool mayBeZero = Is(ControlType::PushButton) || Is(ControlType::PictureButton);
    return control_.value || mayBeZero ? Message::None : Message::DialogBadMissingValueRadioCheckbox;
  }

  // A menu item's number goes to value, because its tabOrder already holds the place that ReadType
  // gave it. The number is stored before the text is checked; that does no harm, since a failed
  // Parse means the definition is never taken.
  Message ReadTabOrder(const std::string& field) {
    (Is(ControlType::MenuItem) ? control_.value : control_.tabOrder) = TextToInt(field);
    return IsIntegerText(field) ? Message::None : Message::DialogBadMissingTabOrderAttribute;
  }

  Message ReadStyle(const std::string& field) {
    control_.style = TextToInt(field);
    return IsIntegerText(field) ? Message::None : Message::DialogBadMissingStyleAttributeDefinition;
  }

  Message ReadFont(const std::string& field) {
    control_.ownFont = DlgParseFont(dialog_.bds, field);
    return control_.ownFont ? Message::None : Message::DialogBadFontAttributeDefinitionVariable;
  }

  Message ReadTextColor(const std::string& field) {
    // kNoColor doubles as the mark of a failed reading, so a text that yields it is refused as
    // well.
    control_.textColor = DlgParseColor(field).value_or(kNoColor);
    return control_.textColor != kNoColor ? Message::None : Message::DialogBadTextColorAttributeDefinition;
  }

  Message ReadBackground(const std::string& field) {
    // A kind with the bitmap bit takes the field as a picture's file name, even if it has the
    // colour bit too.
    if (control_.kind->fields & kBitmapField) {
      control_.image.Load(dialog_.bds, field);  // a control does without a picture that is missing
      return Message::None;
    }
    const auto color = DlgParseColor(field);
    if (!color) return Message::DialogBadBackgroundColorAttributeDefinition;
    control_.backColor = *color;
    control_.backBrush.Reset(CreateSolidBrush(*color));
    return Message::None;
  }

  DialogRecord& dialog_;
  FieldReader fields_;
  ControlDefinition control_;
};

// Reads the definitions in number order, makes a control from each and then sorts them. A count of
// 0 is valid and leaves the dialog without controls. On an error the controls made so far stay in
// the record.
bool DlgParseControls(DialogRecord& dialog, int count) {
  if (count < 0) return DialogErrorReport(dialog.bds, Message::ArrayNoMemory);
  for (int number = 1; number <= std::min(count, kMaxControls); ++number) {
    // Three digits with leading zeros: control 7 is described by the variable with the suffix 007.
    const std::string suffix = Format("%3.3d", number);
    const auto text = DlgVarText(dialog.bds, suffix);
    if (!text) return DialogErrorReport(dialog.bds, Message::DialogControlDefinitionVariableMissing, suffix, kNotFound);
    // The parser sees at most kMaxDefinition characters, while an error report quotes the whole
    // text. The parser reads from a view, so text has to live until Parse is done.
    ControlParser parser(dialog, number, Truncated(*text, kMaxDefinition));
    if (const Message error = parser.Parse(); error != Message::None) {
      return DialogErrorReport(dialog.bds, error, suffix, *text);
    }
    ControlDefinition definition = parser.Take();
    ControlFactory& make = definition.kind->make;
    // ownedControls keeps the control alive and controls holds a plain pointer to it. The pointer
    // stays valid when either vector grows, because the control itself does not move.
    dialog.controls.push_back(dialog.ownedControls.emplace_back(make(dialog, std::move(definition))).get());
  }
  // Equal tab orders fall back to the number, which is unique, so the result is the same on each
  // run. With tab orders 2, 1 and 1 for controls 1, 2 and 3, the order becomes 2, 3, 1.
  std::ranges::sort(dialog.controls, {}, [](const Control* each) { return std::pair(each->tabOrder, each->number); });
  return true;
}

// Reports a variable in the form "nameWidth=12".
Failure ReportSize(BDS& bds, Message error, const std::string& attribute) {
  // A missing variable shows as nothing after the equals sign, as in "nameWidth=".
  return DialogErrorReport(
      bds, error, bds.State<DialogFields>().dlgName + attribute + "=" + DlgVarText(bds, attribute).value_or(""));
}

bool ReadPlace(DialogRecord& dialog) {
  BDS& bds = dialog.bds;
  const int remembered[] = {bds.settings.dlgLastX, bds.settings.dlgLastY};
  // Set directly and not through SetUnits, so that kCentered stays -1 instead of being converted
  // as a length.
  dialog.place.x = dialog.place.y = DialogRecord::kCentered;
  for (size_t axis = 0; axis < 2; ++axis) {
    int start = DlgVarInt(bds, axis ? "y" : "x").value_or(DialogRecord::kCentered);
    // A coordinate of -1 counts as missing: the remembered one is used, and if that is -1 too, the
    // axis stays centered.
    if (start == DialogRecord::kCentered) start = remembered[axis];
    if (start != DialogRecord::kCentered) dialog.place.SetUnits(axis, start);

    const char* attribute = axis ? "Height" : "Width";
    const int size = DlgVarInt(bds, attribute).value_or(-1);
    // A missing size and a negative one are the same error; 0 passes.
    if (size < 0) return ReportSize(bds, Message::DialogXYWidthHeightVariablesBad, attribute);
    dialog.place.SetUnits(2 + axis, size);
  }
  return true;
}

// Needs the dialog's size in pixels, so ReadPlace must have run. Without the variable the minimum
// is the full size. Either of the two variables makes the dialog resizable by being there, even
// when its value equals the full size.
bool ReadMinimum(DialogRecord& dialog, const char* attribute, int (*toPixels)(int), int size, LONG& minimum) {
  const auto units = DlgVarInt(dialog.bds, attribute);
  minimum = units ? toPixels(*units) : size;
  if (minimum < 0 || minimum > size)
    return ReportSize(dialog.bds, Message::DialogMinimumSizeGreaterThanDialog, attribute);
  dialog.resizable |= units.has_value();
  return true;
}

bool ReadFontAndColor(DialogRecord& dialog) {
  BDS& bds = dialog.bds;
  if (const std::string font = DlgVarText(bds, "Font").value_or(""); !font.empty() && !IsDefault(font)) {
    dialog.font = DlgParseFont(bds, font);
    if (!dialog.font) return DialogErrorReport(bds, Message::DialogBadFontDescriptionAssignedDialog, "Font", font);
  }
  const auto text = DlgVarText(bds, "TextColor");
  if (!text || IsDefault(*text)) return true;
  dialog.textColor = DlgParseColor(*text).value_or(kNoColor);
  if (dialog.textColor != kNoColor) return true;
  return DialogErrorReport(bds, Message::DialogBadColorDescriptionAssignedDialogTextColorVariable, "TextColor", *text);
}

// Takes at most one colour and one picture, in either order, and reads no further than the second
// entry. A picture that does not load is forgiven when there is a colour to paint instead.
bool ReadBackground(BDS& bds, Background& background) {
  const std::string text = DlgVarText(bds, "Background").value_or("");
  FieldReader entries(text);
  bool bitmapMissing = false;
  for (int i = 0; i < 2 && !entries.AtEnd(); ++i) {
    const std::string entry = entries.Next();
    if (IsDefault(entry)) continue;
    // A bar marks a colour; an entry without one is taken as a file name.
    const bool isColor = FindFirstOf<char>(entry, "|") != entry.npos;
    if (isColor ? static_cast<bool>(background.brush) : static_cast<bool>(background.picture)) {
      return DialogErrorReport(bds, Message::DialogBackgroundVariableCanContainOnly);
    }
    if (!isColor) {
      bitmapMissing = !background.picture.Load(bds, entry);
    } else if (const auto color = DlgParseColor(entry)) {
      background.brush.Reset(CreateSolidBrush(*color));
      background.text = entry;
    } else {
      return DialogErrorReport(bds, Message::DialogBadColorDescriptionAssignedDialogBackgroundVariable, "Background",
                               text);
    }
  }
  // When both are given, scripts get the picture's name back and not the colour.
  if (background.picture) background.text = background.picture.FileName();
  if (!bitmapMissing || background.brush) return true;
  return DialogErrorReport(bds, Message::DialogCannotLoadDialogBackgroundImage, "Background", text);
}

}  // namespace

// The place comes first because the minimum sizes are checked against it, and the controls come
// last, so each is made with the dialog's font, colours and sizes already in the record. The first
// failure, already reported, stops the rest.
bool ParseDialog(DialogRecord& dialog) {
  BDS& bds = dialog.bds;
  if (!ReadPlace(dialog)) return false;
  const auto count = DlgVarInt(bds, "NumControls");
  if (!count) return DialogErrorReport(bds, Message::DialogDialogControlCountMissing, "NumControls", kNotFound);
  dialog.caption = DlgHeaderText(bds, "Caption").value_or(L"").substr(0, DialogRecord::kMaxCaption);
  dialog.procedure = Truncated(DlgVarText(bds, "Procedure").value_or(""), kMaxName);
  return ReadFontAndColor(dialog) && ReadBackground(bds, dialog.background) &&
         ReadMinimum(dialog, "MinWidth", UnitsToPixelsX, dialog.place.width, dialog.minimum.cx) &&
         ReadMinimum(dialog, "MinHeight", UnitsToPixelsY, dialog.place.height, dialog.minimum.cy) &&
         DlgParseControls(dialog, *count);
}
