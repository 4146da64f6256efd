// DialogProcOptions: the event switches and the settings of a running dialog. Each answers its previous value.
#include "core/diagnostics/controls.h"
#include "core/values/conversion.h"
#include "dialogs/script/requests.h"

namespace {

// Passed as the setting, it asks for the present value and changes nothing.
constexpr int kQuery = -1;

// The new setting; nothing for a query, or with the error reported.
std::optional<int> NewNumber(Call& call) {
  Value& value = call.Arg(3);
  // An error and a query both come back as nothing, so a caller that must tell them apart asks
  // bds.Failed().
  if (!ValueToInt(call.bds, value)) return DialogErrorReport(call.bds, Message::DialogExpectingNumericValueParameter);
  return value.integer == kQuery ? std::nullopt : std::optional(value.integer);
}

// True for the integer -1 alone. The text "-1" is an ordinary title for SetTitle, while
// SetBackground tests for it separately.
bool IsQuery(const Value& value) { return Is(value, ORN_INT) && value.integer == kQuery; }

// Also guards the index into options, so it must come before Option. Events 0 to 13 have a switch
// in both formats, 14 (ComEvent) has none, and 15 to 22 need the named format, with Resize also
// needing a resizable dialog.
bool HasSwitch(const DialogRecord& dialog, DialogEvent event) {
  if (event < DialogEvent::Init || event >= DialogEvent::Count) return false;
  if (event < DialogEvent::ComEvent) return true;
  return event > DialogEvent::ComEvent && dialog.IsNamed() && (event != DialogEvent::Resize || dialog.resizable);
}

void SetSwitch(Call& call, DialogRecord& dialog, DialogEvent event) {
  // Taken before the change, so that a query and a new setting both answer the previous value.
  call.Return(dialog.Option(event));
  const auto setting = NewNumber(call);
  if (!setting) return;
  if (event == DialogEvent::Timer && *setting == 0) KillTimer(dialog.window, DialogRecord::kTimerId);
  // A timer that is already running under this id is replaced. If the system refuses, the old
  // setting stays, since the new one is stored last.
  if (event == DialogEvent::Timer && *setting > 0 &&
      !SetTimer(dialog.window, DialogRecord::kTimerId, *setting, nullptr)) {
    DialogErrorReport(call.bds, Message::DialogSystemRefusedSetTimer);
    return;
  }
  dialog.Option(event) = *setting;
}

void SetDisabledState(Call& call, DialogRecord& dialog) {
  call.Return(dialog.disabled);
  // Any number but 0 disables the dialog.
  if (const auto state = NewNumber(call)) dialog.SetDisabled(static_cast<Disabled>(*state));
}

// Builds the new background apart and moves it in at the end, so an error leaves the old one in
// place. An empty text or DEFAULT removes colour and picture, and the text reads DEFAULT again.
// Unlike the definition, it takes a single colour or picture.
bool DlgSetBackground(DialogRecord& dialog, std::string_view text) {
  Background background;
  if (FindFirstOf(text, "|") != text.npos) {
    const auto color = DlgParseColor(text);
    if (!color) return DialogErrorReport(dialog.bds, Message::DialogBadColorDescription, text);
    background.brush.Reset(CreateSolidBrush(*color));
  } else if (!text.empty() && !IsDefault(text) && !background.picture.Load(dialog.bds, text)) {
    return DialogErrorReport(dialog.bds, Message::DialogBadBitmapFile, text);
  }
  if (background.brush || background.picture) background.text = text;
  dialog.background = std::move(background);
  RedrawWindow(dialog.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return true;
}

void SetBackground(Call& call, DialogRecord& dialog) {
  Value& value = call.Arg(3);
  call.Return(dialog.background.text);
  if (IsQuery(value)) return;
  // A number other than -1 is refused here, although it could be converted to text.
  if (!(value.flags & (kTextFlags | ORN_VARIANT)) || !ValueToStringA(call.bds, value)) {
    DialogErrorReport(call.bds, Message::DialogBadColorDescription);
  } else if (const std::string_view text = Trim<char>(value.Text<char>()); text != "-1") {
    DlgSetBackground(dialog, text);
  }
  // Replaces the previous text, which was already set as the answer, when anything above has
  // failed.
  if (call.bds.Failed()) call.Return("");
}

// Bits outside the mask keep their state.
void ReplaceStyles(HWND window, int which, DWORD mask, DWORD bits) {
  SetWindowLongW(window, which, static_cast<LONG>((GetWindowLongW(window, which) & ~mask) | bits));
}

void SetFrameStyle(Call& call, DialogRecord& dialog) {
  constexpr DWORD kFrames[] = {0, WS_SYSMENU, WS_SYSMENU | WS_MINIMIZEBOX, WS_SYSMENU | WS_MAXIMIZEBOX};
  constexpr DWORD kTaskbarButton = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  call.Return(dialog.frameStyle);
  const auto frame = NewNumber(call);
  if (!frame) return;
  // The cast turns a negative number into a huge one, so anything outside 0 to 3 gets the full set
  // of system menu styles. Frame 2, for example, gives the system menu and a minimize box.
  const DWORD bits = static_cast<size_t>(*frame) < std::size(kFrames) ? kFrames[*frame] : kSystemMenuStyles;
  ReplaceStyles(dialog.window, GWL_STYLE, kSystemMenuStyles, bits);
  // The extended styles for a taskbar button go with the minimize box and are removed without it.
  ReplaceStyles(dialog.window, GWL_EXSTYLE, kTaskbarButton, bits & WS_MINIMIZEBOX ? kTaskbarButton : 0);
  if (std::exchange(dialog.frameStyle, *frame) == 0) SetHostIcon(dialog.window);
  // Windows keeps the old frame after a change of styles until SWP_FRAMECHANGED makes it work out
  // the frame anew.
  SetWindowPos(dialog.window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetTitle(Call& call, DialogRecord& dialog) {
  // Read before the new title replaces it. If the new title is no usable text, the function leaves
  // without setting an answer.
  const std::wstring previous = WindowText(dialog.window);
  if (!IsQuery(call.Arg(3))) {
    const auto title = RequireText<wchar_t>(call.bds, call.Arg(3));
    if (!title) return;
    SetWindowTextW(dialog.window, std::wstring(Truncated(*title, DialogRecord::kMaxCaption)).c_str());
  }
  call.Return(previous);
}

void NameOfNumber(Call& call, DialogRecord& dialog) {
  const int number = NewNumber(call).value_or(kQuery);
  // The test for failure keeps a bad argument from being reported a second time as an unknown
  // number.
  if (const Control* control = call.bds.Failed() ? nullptr : RequireNumbered(dialog, number))
    call.Return(control->name);
}

void NumberOfName(Call& call, DialogRecord& dialog) {
  if (const Control* control = RequireNamed(dialog, call.Arg(3))) call.Return(control->number);
}

void WindowOfName(Call& call, DialogRecord& dialog) {
  const Control* control = RequireNamed(dialog, call.Arg(3));
  if (!control) return;
  call.Return(HandleToLong(control->Handle()));
  // A control without a window answers 0 and reports the error as well.
  if (!control->Handle()) DialogErrorReport(call.bds, Message::DialogRequestNotSupportedControl, control->name);
}

void ClientSize(Call& call, DialogRecord& dialog) {
  // The size can only be queried, so any number but -1 is an error.
  if (const auto number = NewNumber(call)) ReportNumber(call.bds, Message::InvalidValue, *number);
  // A resizable dialog answers the size kept in reportedSize; for a fixed one it is measured now.
  const SIZE size = dialog.resizable ? dialog.reportedSize : dialog.ClientUnits();
  if (!call.bds.Failed()) call.Return(Format("%ld %ld", size.cx, size.cy));
}

// since is the first format that knows the option; the comparison relies on Numbered being less
// than Named.
struct Option {
  int number;
  void (*handler)(Call&, DialogRecord&);
  DialogFormat since = DialogFormat::Numbered;
};

constexpr Option kOptions[] = {
    {1000, SetDisabledState},
    {1001, SetBackground},
    {1002, SetFrameStyle},
    {1003, SetTitle},
    {1004, NameOfNumber, DialogFormat::Named},
    {1005, NumberOfName, DialogFormat::Named},
    {1006, WindowOfName, DialogFormat::Named},
    {1007, ClientSize, DialogFormat::Named},
};

void DialogProcOptions(Call& call) {
  DialogRecord* dialog = DialogOf(call);
  if (!dialog) return;
  const int number = call.Int(2);
  // Event numbers end far below 1000, so they cannot collide with the table. An event without a
  // switch here, such as Resize in a dialog of fixed size, falls through to the error for a bad
  // request.
  if (const auto event = static_cast<DialogEvent>(number); HasSwitch(*dialog, event))
    return SetSwitch(call, *dialog, event);
  for (const Option& option : kOptions) {
    if (option.number == number && dialog->format >= option.since) return option.handler(call, *dialog);
  }
  ReportNumber(call.bds, Message::DialogBadRequestNumber, number);
}

const PostingBuiltinGroup kOptionBuiltins = {{Keyword::DialogProcOptions, DialogProcOptions}};

}  // namespace
