// A dialog of format 6.1 or 6.2, from the reading of its definition to the end of its run.
#pragma once

#include <functional>

#include "dialogs/dialog_fields.h"
#include "dialogs/modal_window.h"
#include "dialogs/script/control.h"

enum class DialogFormat { Numbered = 61, Named = 62 };

enum class DialogEvent {
  Init,
  Timer,
  PushButton,
  RadioButton,
  CheckBox,
  EditChange,
  FileSelect,
  ItemSelect,
  DropListChange,
  DateSelect,
  Spin,
  CloseBox,
  FileDoubleClick,
  ItemDoubleClick,
  ComEvent,
  MenuItem,
  MenuOpen,
  Resize,
  RowSelect,
  RowDoubleClick,
  RowCheck,
  LabelEdit,
  ColumnClick,
  Count
};

// What follows from an event.
enum class Outcome { Closing, DefaultAction, Stay };
enum class Disabled { No, Yes, WithWaitCursor };

struct Background {
  std::string text = "DEFAULT";  // as scripts get it back
  UniqueGdi<HBRUSH> brush;
  Picture picture;
};

struct DialogRecord : ModalRun {
  static constexpr int kCentered = -1;  // as x or y
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr size_t kMaxCaption = 254;

  DialogRecord(BDS& engine, DialogFormat version)
      : bds(engine), format(version), callerLevel(engine.levels.CurrentNumber()) {}

  // The running dialog that has this window, if it belongs to this instance and this thread.
  static DialogRecord* Of(const BDS& bds, HWND window);

  bool IsNamed() const { return format == DialogFormat::Named; }
  // The first in tab order, or null.
  template <class Test>
  Control* Find(Test test) const {
    const auto found = std::ranges::find_if(controls, [&](Control* control) { return test(*control); });
    return found == controls.end() ? nullptr : *found;
  }
  Control* FindNamed(std::string_view name) const;
  // The control that the window is, or is a part of.
  Control* FindByWindow(HWND child) const;
  // How the script knows a control: by its number or its name. Null gives 0 or the empty text.
  Value Identity(const Control* control) const;

  // Whether the event would reach the procedure now.
  bool Wants(DialogEvent event) const { return IsEnabled(event) && !inCallback && !closing; }
  bool IsEnabled(DialogEvent event) const { return options[static_cast<size_t>(event)] != 0; }
  int& Option(DialogEvent event) { return options[static_cast<size_t>(event)]; }
  // Calls the procedure when the script has enabled the event.
  Outcome Raise(DialogEvent event, const Control* control = nullptr);
  Outcome Raise(DialogEvent event, const Control* control, Value&& data);
  // Calls it in any case. `info` and `data` are its last two arguments; `afterBody` is as for InvokeUdf.
  Outcome InvokeCallback(DialogEvent event, const Control* control, Value&& info, Value&& data,
                         const std::function<void()>& afterBody = {});
  // Any result but 0 stores the controls' values first, and a control may refuse that. True when the dialog is closing.
  bool Close(int result);

  void SetDisabled(Disabled state);
  void FocusOn(HWND control);
  void RebuildAccelerators();
  SIZE ClientUnits() const;

  BDS& bds;
  const DialogFormat format;
  // The variables of the script that called Dialog, which get the controls' values even when a click that the
  // procedure sent ends the dialog while the procedure's own variables are current.
  const int callerLevel;

  // From the definition
  std::wstring caption;
  std::string procedure;
  Place place;
  SIZE minimum{};
  bool resizable = false;
  UniqueGdi<HFONT> font;
  COLORREF textColor = kNoColor;
  Background background;
  std::vector<std::unique_ptr<Control>> ownedControls;
  std::vector<Control*> controls;  // in tab order

  // Kept by the controls
  Control* okButton = nullptr;
  Control* cancelButton = nullptr;
  Control* defaultButton = nullptr;
  OwnedMenu contextMenu;
  int menuBarRows = 0;
  std::vector<ACCEL> accelEntries;
  Owned<HACCEL, DestroyAcceleratorTable> accelTable;

  // While it runs
  std::array<int, static_cast<size_t>(DialogEvent::Count)> options{};  // that of the timer is its period
  int disabled = 0;
  int frameStyle = 0;
  bool inCallback = false;
  bool closing = false;
  Message closingError = Message::None;  // safe here from whatever runs before the loop ends
  HWND lastFocus = nullptr;
  SIZE reportedSize{};  // of the client area, in dialog units
  HDWP deferredMoves = nullptr;
};

// Posted by Close. A window cannot safely be destroyed inside a notification from one of its controls.
constexpr UINT kDestroyDialogMessage = 7030;

// Reads the variables of the dialog that `dlgName` names. False, with the error reported, for a bad definition.
bool ParseDialog(DialogRecord& dialog);
// Puts what lies inside a group box right behind it in the tab order.
void DlgGroupBoxOrder(DialogRecord& dialog);
// Shows the dialog that `dlgName` names. A result of 0 comes with the error word set.
int RunDialogV6(BDS& bds, DialogFormat format);

extern const DialogWindowClass kScriptDialogClass;

void MovePointerTo(const Control& control);
// For WM_CONTEXTMENU; false when there is no menu to show.
bool DialogContextMenu(DialogRecord& dialog, HWND clicked, POINT point);
// The command ids of menu items start here.
constexpr int kFirstMenuId = 300;
// The button that Enter presses, if any.
Control* FramedButton(const DialogRecord& dialog);
