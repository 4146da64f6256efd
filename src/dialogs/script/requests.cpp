// The built-ins that read and change the controls of a running dialog. A handle that is not that of one of this
// instance's dialogs, on this thread, gives 0 and no error.
#include "dialogs/script/requests.h"

#include "automation/container/dialog_bridge.h"
#include "base/number_text.h"
#include "core/diagnostics/error_info.h"
#include "core/diagnostics/message_texts.h"
#include "core/values/conversion.h"

namespace {

enum class StateRequest { Focus = 1, GetStyle, AddStyle, RemoveStyle, WhoHasFocus, PointAt };
enum class ValueForm { Integer, NarrowText, WideText, AsGiven };

constexpr int kControlArgument = 2;

void ReportUnsupported(const Control& control) {
  if (control.dialog.IsNamed()) {
    DialogErrorReport(control.bds, Message::DialogRequestNotSupportedControl, control.name);
  } else {
    ReportNumber(control.bds, Message::DialogRequestNotSupportedControl, control.number);
  }
}

Control* DlgFindControl(const DialogRecord& dialog, Value& argument) {
  if (dialog.IsNamed()) return RequireNamed(dialog, argument);
  if (ValueToInt(dialog.bds, argument)) return RequireNumbered(dialog, argument.integer);
  AddErrorInfo(dialog.bds, MessageText(Message::HintArgumentNumber, kControlArgument));
  return Fail(dialog.bds, Message::NotConvertibleToNumber);
}

// The control of the first two arguments.
Control* ControlOf(Call& call) {
  const DialogRecord* dialog = DialogOf(call);
  return dialog ? DlgFindControl(*dialog, call.Arg(kControlArgument)) : nullptr;
}

bool IsKnown(Property property, std::initializer_list<Property> otherWayOnly) {
  return property >= Property::Checked && property <= Property::ColumnAlignments &&
         std::ranges::find(otherWayOnly, property) == otherWayOnly.end();
}

void DialogControlGet(Call& call) {
  using enum Property;
  Control* control = ControlOf(call);
  if (!control) return;
  const auto property = static_cast<Property>(call.Int(3));
  if (!IsKnown(property, {TabStops, AddItem, RemoveItem, AddColumn, DeleteColumn})) {
    ReportNumber(call.bds, Message::DialogBadRequestNumber, call.Int(3));
  } else if (!control->Get({call.bds, property, call.Has(4) ? &call.Arg(4) : nullptr, call.Result()})) {
    ReportUnsupported(*control);
  }
  if (call.bds.Failed()) call.Return(0);
}

ValueForm FormOf(Property property, bool reportView) {
  using enum Property;
  switch (property) {
    case RadioState:
    case Position:
    case DeleteColumn:
    case RefuseEdit:
      return ValueForm::Integer;
    case Checked:
    case FirstVisible:
      return reportView ? ValueForm::WideText : ValueForm::Integer;
    case Date:
    case TabStops:
    case BackColor:
    case Bitmap:
    case TextColor:
    case Place:
      return ValueForm::NarrowText;
    case Items:
    case AddItem:
      return reportView ? ValueForm::AsGiven : ValueForm::WideText;
    default:
      return ValueForm::WideText;
  }
}

// A number, or integer text, whose digits may have blanks and tabs around them.
bool ToInteger(BDS& bds, Value& value) {
  if (ValueToInt(bds, value)) return true;
  if (bds.Failed() || !ValueToStringA(bds, value) || !IsIntegerText(value.Text<char>())) return false;
  value.integer = TextToInt(Trim(value.Text<char>()));
  value.flags |= ORN_INT;
  return true;
}

bool Convert(BDS& bds, Value& value, ValueForm form) {
  switch (form) {
    case ValueForm::Integer:
      return ToInteger(bds, value) || ReportBadValue(bds, Message::DialogExpectingNumericValueParameter, value);
    case ValueForm::NarrowText:
      return ValueToStringA(bds, value) || ReportBadValue(bds, Message::NotConvertibleToString, value);
    case ValueForm::WideText:
      return ValueToStringW(bds, value) || ReportBadValue(bds, Message::NotConvertibleToUnicode, value);
    default:
      return true;
  }
}

void DialogControlSet(Call& call) {
  using enum Property;
  Control* control = ControlOf(call);
  const auto property = static_cast<Property>(call.Int(3));
  if (!control || !Convert(call.bds, call.Arg(4), FormOf(property, control->Is(ControlType::ReportView)))) return;
  if (!IsKnown(property, {RadioChoice, MenuItems, Handle, RowsByText, CheckedRows})) {
    ReportNumber(call.bds, Message::DialogBadRequestNumber, call.Int(3));
  } else if (!control->Set({call.bds, property, &call.Arg(4), call.Result()})) {
    ReportUnsupported(*control);
  }
  if (call.bds.Failed()) call.Return(0);
}

void AnswerFocus(Call& call, const DialogRecord& dialog) {
  const HWND focus = GetFocus();
  const Control* control = dialog.FindByWindow(focus);
  if (control || !focus || focus == dialog.window) call.Return(dialog.Identity(control));
}

bool MoveFocus(Control& control) {
  if (!control.window) return false;
  const HWND before = GetFocus();
  control.dialog.FocusOn(control.FocusWindow());
  return before && before != GetFocus();
}

void DialogControlState(Call& call) {
  const auto request = static_cast<StateRequest>(call.Int(3));
  if (const DialogRecord* dialog = DialogOf(call); dialog && request == StateRequest::WhoHasFocus) {
    return AnswerFocus(call, *dialog);
  }
  Control* control = ControlOf(call);
  if (!control) return;
  const std::string_view bits = call.Text<char>(4);
  switch (request) {
    case StateRequest::Focus:
      return call.Return(MoveFocus(*control));
    case StateRequest::GetStyle:
      return call.Return(control->style);
    case StateRequest::AddStyle:
    case StateRequest::RemoveStyle:
      if (IsIntegerText(bits))
        return call.Return(control->ChangeStyle(TextToInt(Trim(bits)), request == StateRequest::AddStyle));
      DialogErrorReport(call.bds, Message::DialogExpectingNumericValueParameter, bits);
      return;
    case StateRequest::PointAt:
      if (control->window && !IsIconic(control->dialog.window)) MovePointerTo(*control);
      return call.Return(control->window != nullptr);
    default:
      ReportNumber(call.bds, Message::DialogBadRequestNumber, call.Int(3));
  }
}

// Loading a picture needs no control.
void DialogObject(Call& call) {
  if (static_cast<ObjectRequestNumber>(call.Int(3)) == ObjectRequestNumber::LoadPicture) {
    if (DialogOf(call) && RequireArguments(call, 4)) DlgLoadPictureObject(call.bds, call.Arg(4), call.Result());
    return;
  }
  Control* control = ControlOf(call);
  if (control && !control->ObjectRequest(call)) ReportUnsupported(*control);
}

const PostingBuiltinGroup kControlBuiltins = {
    {Keyword::DialogControlGet, DialogControlGet},
    {Keyword::DialogControlSet, DialogControlSet},
    {Keyword::DialogControlState, DialogControlState},
    {Keyword::DialogObject, DialogObject},
};

}  // namespace

bool RequireArguments(Call& call, int count) {
  if (call.Has(count)) return true;
  AddErrorInfo(call.bds, MessageText(Message::HintMissingParenthesis));
  return DialogErrorReport(call.bds, Message::WrongArgumentCount);
}

Failure ReportNumber(BDS& bds, Message error, int number) {
  return DialogErrorReport(bds, error, Format("--> %d", number));
}

bool ReportBadValue(BDS& bds, Message error, const Value& value) {
  if (!value.origin || value.origin.level != bds.levels.CurrentNumber()) return Fail(bds, error);
  return DialogErrorReport(bds, error, bds.symbols.Name(value.origin.name));
}

Control* RequireNumbered(const DialogRecord& dialog, int number) {
  if (Control* found = dialog.Find([&](const Control& control) { return control.number == number; })) return found;
  return ReportNumber(dialog.bds, Message::DialogBadControlNumber, number);
}

Control* RequireNamed(const DialogRecord& dialog, Value& name) {
  if (!ValueToStringA(dialog.bds, name)) return DialogErrorReport(dialog.bds, Message::NotConvertibleToString);
  if (Control* found = dialog.FindNamed(name.Text<char>())) return found;
  return DialogErrorReport(dialog.bds, Message::DialogBadControlName, name.Text<char>());
}
