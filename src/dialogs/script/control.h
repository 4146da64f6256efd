// What every control of a script dialog has. Each type is a class in controls/ that overrides what it does differently.
#pragma once

#include <memory>

#include "core/bds.h"
#include "dialogs/script/picture.h"

class Call;
class Control;
struct ControlDefinition;
struct DialogRecord;

enum class ControlType {
  StaticText = 1,
  EditBox,
  RadioButton,
  CheckBox,
  VaryText,
  FileListBox,
  PushButton,
  ItemBox,
  PictureButton,
  Picture,
  DropListBox,
  MultiLineBox,
  GroupBox,
  Calendar,
  Spinner,
  ComControl,
  MenuBar,
  MenuItem,
  ReportView
};

// The fields of a definition that a type takes.
enum Field : uint32_t {
  kTextField = 0x1,
  kBitmapField = 0x2,
  kVariableField = 0x4,
  kValueField = 0x8,
  kFontField = 0x20,
  kTextColorField = 0x40,
  kBackColorField = 0x80,
  kTabOrderField = 0x100,
  kStyleField = 0x200,
};

// The style bits of scripts.
enum Style : uint32_t {
  kHidden = 0x1,
  kDisabled = 0x2,
  kListOnly = 0x4,
  kReadOnly = 0x8,
  kPassword = 0x10,
  kDefaultButton = 0x20,
  kDigitsOnly = 0x40,
  kFlat = 0x80,
  kExactHeight = 0x100,
  kCentered = 0x200,
  kRightAligned = 0x400,
  kCaretAtStart = 0x800,
  kCaretAtEnd = 0x1000,
  kShield = 0x2000,
  kUrlAction = 0x4000,
  kMenuChecked = 0x8000,
  kMenuRadioMark = 0x10000,
  kMenuSeparator = 0x20000,
  kMenuBreak = 0x40000,
  kNoHeader = 0x80000,
  kHeadingsIn = 0x100000,
  kGridLines = 0x200000,
  kSingleSelection = 0x400000,
  kFullRowSelection = 0x800000,
  kAscending = 0x1000000,
  kDescending = 0x2000000,
  kEditableLabels = 0x4000000,
  kCheckBoxes = 0x8000000,
  kHeadingsOut = 0x10000000,
};

using ControlFactory = std::unique_ptr<Control>(DialogRecord&, ControlDefinition&&);

struct ControlTypeEntry {
  ControlType type;
  const char* name;
  uint32_t fields;
  uint32_t styles;  // those that count; any other is ignored
  const wchar_t* windowClass;
  ControlFactory& make;
};

// Null for a name that the format does not know.
const ControlTypeEntry* DlgControlTypeByName(std::string_view name, bool namedFormat);

// In pixels, from the corner of the dialog's client area.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;

  // Sets the first, second, third or fourth of the four from dialog units.
  void SetUnits(size_t which, int units);
  RECT Rect() const { return {x, y, x + width, y + height}; }
};

struct ControlDefinition {
  const ControlTypeEntry* kind = nullptr;
  int number = 0;
  std::string name;
  std::string variable;  // empty for none; a menu item's parent; whatever a COM control makes of it
  std::wstring text;
  Place place;
  int value = 0;  // a menu item's position
  int tabOrder = 0;
  uint32_t style = 0;
  UniqueGdi<HFONT> ownFont;
  COLORREF textColor = kNoColor;
  COLORREF backColor = kNoColor;
  UniqueGdi<HBRUSH> backBrush;
  Picture image;
};

// The numbers of DialogControlGet and DialogControlSet.
enum class Property {
  Checked = 1,
  RadioState,
  EditText,
  Title,
  Items,
  Selection,
  Date,
  Position,
  TabStops,
  FirstVisible,
  BackColor,
  Bitmap,
  TextColor,
  AddItem,
  RemoveItem,
  RadioChoice,
  Place,
  MenuItems,
  Handle,
  Headings,
  ColumnWidths,
  AddColumn,
  DeleteColumn,
  RowsByText,
  RefuseEdit,
  CheckedRows,
  ColumnAlignments
};

struct PropertyRequest {
  // Of a set request's value, which has been converted as the property needs.
  int Int() const { return argument->integer; }
  CText<wchar_t> Text() const { return argument->Text<wchar_t>(); }
  CText<char> NarrowText() const { return argument->Text<char>(); }
  // Always true, for `return request.Answer(...)`.
  template <class T>
  bool Answer(const T& content) const {
    result = MakeValue(bds, content);
    return true;
  }

  BDS& bds;
  Property property;
  Value* argument;  // null when a get request has none
  Value& result;
};

// Submenus have owners of their own, and must not go with the menu that shows them.
void DestroyMenuAlone(HMENU menu);
using OwnedMenu = Owned<HMENU, DestroyMenuAlone>;

// A control outlives its window. Whatever fails here has set the error word and reported it.
class Control : public ControlDefinition {
 public:
  static constexpr int kFirstId = 100;

  Control(DialogRecord& owner, ControlDefinition&& definition);
  virtual ~Control() = default;

  virtual bool Create() = 0;
  // Runs when every control of the dialog exists.
  virtual void Finish() {}
  // Takes the focus that the dialog starts with, if it is a control that can.
  virtual bool TakeFirstFocus();
  virtual HWND FocusWindow() const { return window; }
  // What scripts are told is the control's window.
  virtual HANDLE Handle() const { return window; }

  // Runs for all controls before any is stored.
  virtual void PrepareStore() {}
  // Gives the variable the control's value. False keeps the dialog open.
  virtual bool Store() { return true; }
  // False for a property that the type does not have.
  virtual bool Get(const PropertyRequest& request);
  virtual bool Set(const PropertyRequest& request);
  // For hosted controls: a request of DialogObject, and the pause in events while the procedure runs.
  virtual bool ObjectRequest(Call&) { return false; }
  virtual void FreezeEvents(bool) {}

  virtual void OnCommand(int /*notification*/) {}
  virtual LRESULT OnNotify(NMHDR&) { return 0; }
  virtual void OnDrawItem(const DRAWITEMSTRUCT&) {}
  // Sets the colours for a WM_CTLCOLOR message; null when the system's will do.
  virtual HBRUSH OnColor(HDC context, HWND painted);

  // Adds or removes style bits; false when that changes nothing.
  bool ChangeStyle(uint32_t bits, bool add);
  virtual Place Bounds() const;
  // Paints the control again, with the part of the dialog that shows through it.
  void Repaint() const;

  bool Is(ControlType type) const { return kind->type == type; }
  bool IsMenu() const { return Is(ControlType::MenuBar) || Is(ControlType::MenuItem); }
  bool Has(uint32_t bits) const { return style & kind->styles & bits; }
  bool IsUsable() const { return !Has(kHidden | kDisabled); }
  bool SharesVariable(const Control& other) const {
    return !variable.empty() && EqualsNoCase(variable, other.variable);
  }
  HFONT Font() const;

  DialogRecord& dialog;
  BDS& bds;
  int position = 0;      // in the final tab order
  bool grouped = false;  // it lies inside a group box
  HWND window = nullptr;
  OwnedMenu popup;  // its context menu, an item's submenu, or the bar

 protected:
  // Makes `window`, with the script's styles added to the given ones.
  bool CreateChild(DWORD windowStyle, DWORD extendedStyle, CText<wchar_t> title = {}, void* parameter = nullptr);
  // Registers window classes of the common controls.
  bool LoadCommonControls(DWORD classes) const;
  DWORD GroupStyle() const { return grouped ? 0 : WS_GROUP; }
  // Routes a window's messages through Filter, and its context-menu requests to the control's own menu.
  void Subclass(HWND target);
  virtual LRESULT Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(window, message, wParam, lParam);
  }
  LRESULT Send(UINT message, WPARAM wParam, const void* data) const {
    return Send(message, wParam, reinterpret_cast<LPARAM>(data));
  }

  // Shows the present state of the bits that have changed.
  virtual void ApplyStyle(uint32_t changed) { ApplyStyleTo(window, changed); }
  void ApplyStyleTo(HWND target, uint32_t changed) const;
  virtual void ApplyColors() { Repaint(); }
  virtual void Move(const Place& target);
  bool IsTransparent() const;
  // Get and Set for the types that show a title.
  bool GetTitle(const PropertyRequest& request);
  bool SetTitle(const PropertyRequest& request);

  // Nothing for a control without a variable, and for a variable without a value, which becomes the empty text.
  std::optional<std::wstring> ReadVariable();
  template <class T>
  void WriteVariable(const T& content) {
    WriteValue(MakeValue(bds, content));
  }
  void WriteValue(Value&& content);

 private:
  static LRESULT CALLBACK SubclassProcedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  COLORREF DefaultTextColor() const;
  COLORREF DefaultBackColor() const;
  bool TakesFontMessage() const;
  void SetColor(const PropertyRequest& request);
  void SetBitmap(const PropertyRequest& request);
  void SetPlace(const PropertyRequest& request);
};

// The numbers of a text such as "10 -2 30", up to the first word that is none.
struct NumberList {
  explicit NumberList(std::string_view text, size_t limit = SIZE_MAX);
  std::vector<int> numbers;
  bool malformed = false;
};

template <class Type>
std::unique_ptr<Control> MakeControl(DialogRecord& dialog, ControlDefinition&& definition) {
  return std::make_unique<Type>(dialog, std::move(definition));
}

extern ControlFactory &MakeStaticText, &MakePicture, &MakeGroupBox, &MakeEditBox, &MakeMultiLineBox, &MakeRadioButton,
    &MakeCheckBox, &MakePushButton, &MakeFileList, &MakeItemBox, &MakeDropListBox, &MakeCalendar, &MakeSpinner,
    &MakeComControl, &MakeMenuBar, &MakeMenuItem, &MakeReportView;
