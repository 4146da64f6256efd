// The table of control types.
#include "dialogs/script/control.h"

namespace {

using enum ControlType;

// Maps the type names of dialog scripts to rows that hold the definition fields and style bits a
// type takes, its window class and the factory that makes it. The masks build on each other and
// are combined in the rows. A lookup by name returns a pointer to a row, which a control carries
// as `kind`; Control::Has masks the control's style with that row, so a bit missing there has no
// effect.
constexpr uint32_t kPlain = kTextField | kTabOrderField | kStyleField;
constexpr uint32_t kColored = kPlain | kFontField | kTextColorField | kBackColorField;
// Comes to 0x3E5. The bitmap (0x2) and value (0x8) fields stay out, so a row that takes one adds
// it itself.
constexpr uint32_t kBound = kColored | kVariableField;

constexpr uint32_t kCommon = kHidden | kDisabled;
constexpr uint32_t kLabelStyles = kCommon | kCentered | kRightAligned;
constexpr uint32_t kEditStyles = kCommon | kReadOnly | kDigitsOnly | kCaretAtStart | kCaretAtEnd;
constexpr uint32_t kButtonStyles = kCommon | kDefaultButton | kFlat | kShield;
constexpr uint32_t kMenuStyles = kCommon | kMenuChecked | kMenuRadioMark | kMenuSeparator | kMenuBreak;
constexpr uint32_t kReportStyles = kCommon | kNoHeader | kHeadingsIn | kGridLines | kSingleSelection |
                                   kFullRowSelection | kAscending | kDescending | kEditableLabels | kCheckBoxes |
                                   kHeadingsOut;

// One row per type: radio buttons find their group by comparing `kind` pointers, not types.
// MENUBAR's empty style mask makes Has false for every bit, so IsUsable is true for it whatever
// the script sets.
const ControlTypeEntry kControlTypes[] = {
    {StaticText, "STATICTEXT", kColored, kLabelStyles, L"Static", MakeStaticText},
    {EditBox, "EDITBOX", kBound, kEditStyles | kPassword, L"Edit", MakeEditBox},
    {RadioButton, "RADIOBUTTON", kBound | kValueField, kCommon, L"Button", MakeRadioButton},
    {CheckBox, "CHECKBOX", kBound | kValueField, kCommon, L"Button", MakeCheckBox},
    {VaryText, "VARYTEXT", kBound, kLabelStyles, L"Static", MakeStaticText},
    {FileListBox, "FILELISTBOX", kBound, kCommon | kExactHeight, L"ListBox", MakeFileList},
    {PushButton, "PUSHBUTTON", kColored | kValueField, kButtonStyles, L"Button", MakePushButton},
    {ItemBox, "ITEMBOX", kBound, kCommon | kExactHeight, L"ListBox", MakeItemBox},
    {PictureButton, "PICTUREBUTTON", kPlain | kValueField | kBitmapField, kButtonStyles, L"Button", MakePushButton},
    {ControlType::Picture, "PICTURE", kPlain | kBitmapField, kCommon, L"Static", MakePicture},
    {DropListBox, "DROPLISTBOX", kBound, kCommon | kListOnly, L"ComboBox", MakeDropListBox},
    {MultiLineBox, "MULTILINEBOX", kBound, kEditStyles, L"Edit", MakeMultiLineBox},
    {GroupBox, "GROUPBOX", kColored, kCommon, L"Button", MakeGroupBox},
    {Calendar, "CALENDAR", kPlain | kVariableField | kFontField, kCommon, L"SysMonthCal32", MakeCalendar},
    {Spinner, "SPINNER", kBound, kCommon | kReadOnly, L"Edit", MakeSpinner},
    {ComControl, "COMCONTROL", kBound, kHidden | kUrlAction, L"OrnComWin", MakeComControl},
    {MenuBar, "MENUBAR", 0, 0, nullptr, MakeMenuBar},
    {MenuItem, "MENUITEM", kPlain | kVariableField, kMenuStyles, nullptr, MakeMenuItem},
    {ReportView, "REPORTVIEW", kBound, kReportStyles, L"SysListView32", MakeReportView},
};

}  // namespace

const ControlTypeEntry* DlgControlTypeByName(std::string_view name, bool namedFormat) {
  // Replaced before the search, so both spellings reach the same row.
  if (EqualsNoCase(name, "CALENDER")) name = "CALENDAR";
  for (const ControlTypeEntry& entry : kControlTypes) {
    // Relies on the order of ControlType: MenuBar is 17, so without the named format only types 1
    // to 16 are found, and MENUITEM (18) or REPORTVIEW (19) gives null.
    if (EqualsNoCase(name, entry.name) && (namedFormat || entry.type < MenuBar)) return &entry;
  }
  return nullptr;
}
