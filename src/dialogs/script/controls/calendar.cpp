// CALENDAR.
#include <commctrl.h>

#include "base/dates.h"
#include "core/values/conversion.h"
#include "dialogs/script/dialog_record.h"

namespace {

// Wraps the month calendar of the common controls and exchanges its date with the script as text.
// Create fills it from the variable, Store writes the selected day back, and Get and Set do the
// same for the Date property, all through Date and SetDate. Notifications pass through a small
// state that decides when DateSelect is raised.
class Calendar : public Control {
 public:
  using Control::Control;

  bool Create() override {
    if (!LoadCommonControls(ICC_DATE_CLASSES) || !CreateChild(GroupStyle() | WS_BORDER | WS_TABSTOP, 0)) return false;
    // A date that cannot be read is reported, but the control is still created and keeps the
    // selection it started with.
    const std::string date = Narrow(bds, ReadVariable().value_or(L""));
    if (!date.empty()) SetDate(date, Message::DialogCalendarVariableContainsInvalidTime);
    Subclass(window);
    return true;
  }

  bool Store() override {
    WriteVariable(Date());
    return true;
  }

  bool Get(const PropertyRequest& request) override {
    return request.property == Property::Date ? request.Answer(Date()) : Control::Get(request);
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::Date) return Control::Set(request);
    // Answer returns true even for a refused date, since the property itself is known; the failure
    // shows only in the result.
    return request.Answer(SetDate(request.NarrowText(), Message::DialogParameterContainsInvalidTimeValue));
  }

  // A click reports a change and then a selection, and counts once. Keys only report changes.
  LRESULT OnNotify(NMHDR& header) override {
    if (!dialog.IsEnabled(DialogEvent::DateSelect) || (header.code != MCN_SELECT && header.code != MCN_SELCHANGE))
      return 0;
    // For a click, the change sets the flag and raises nothing, then the selection clears it and
    // raises the event. A second change while the flag is set raises it too.
    changePending_ = header.code == MCN_SELCHANGE && !changePending_;
    if (!changePending_) dialog.Raise(DialogEvent::DateSelect, this);
    if (Has(kHidden)) Repaint();
    return 0;
  }

 private:
  std::string Date() const {
    SYSTEMTIME date{};
    if (!Send(MCM_GETCURSEL, 0, &date)) return {};
    return YmdHmsText({date.wYear, date.wMonth, date.wDay}, bds.settings.fourDigitYears);
  }

  bool SetDate(std::string_view wanted, Message error) const {
    const auto time = ParseYmdHms(wanted);
    if (!time) return DialogErrorReport(bds, error, wanted);
    // Only the day is passed on; a time of day in the text is dropped.
    const SYSTEMTIME date = ToSystemTime({time->year, time->month, time->day});
    return Send(MCM_SETCURSEL, 0, &date);
  }

  // The control's timers report changes that nobody made.
  LRESULT Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override {
    // Answered here, so the message never reaches the calendar's own procedure.
    return message == WM_TIMER ? 1 : Control::Filter(target, message, wParam, lParam);
  }

  bool changePending_ = false;
};

}  // namespace

// Bound at compile time, so the type table in another file can use it whatever the order of
// initialization.
constinit ControlFactory& MakeCalendar = MakeControl<Calendar>;
