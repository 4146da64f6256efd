// SPINNER: an edit box that takes only numbers of a range, and the arrows, which are the control's window.
#include <commctrl.h>

#include "base/item_list.h"
#include "base/module.h"
#include "base/number_text.h"
#include "core/diagnostics/controls.h"
#include "core/values/conversion.h"
#include "dialogs/script/dialog_record.h"

namespace {

constexpr int kDefaultLimit = 16383;

bool IsSign(wchar_t c) { return c == '+' || c == '-'; }

std::wstring ClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  const Finally close(CloseClipboard);
  const HANDLE block = GetClipboardData(CF_UNICODETEXT);
  const LockedBlock<wchar_t> text(block);
  return text ? std::wstring(UpToTerminator<wchar_t>({text.Get(), GlobalSize(block) / sizeof(wchar_t)})) : L"";
}

class Spinner : public Control {
 public:
  using Control::Control;

  bool Create() override {
    if (!ReadRange() || !LoadCommonControls(ICC_UPDOWN_CLASS)) return false;
    if (!IsIntegerText(text))
      return DialogErrorReport(bds, Message::DialogSpinnerPreSelectedValueMust, Narrow(bds, text));
    if (!CreateChild(WS_TABSTOP | ES_RIGHT, WS_EX_CLIENTEDGE) || !CreateArrows()) return false;
    Subclass(edit_);
    const UDACCEL step{0, static_cast<UINT>(increment_)};
    Send(UDM_SETRANGE, 0, MAKELPARAM(last_, first_));
    Send(UDM_SETACCEL, 1, &step);
    SetPosition(text.empty() ? first_ : TextToInt(text));
    return true;
  }

  HWND FocusWindow() const override { return edit_; }

  bool Store() override {
    const auto now = Position();
    now ? WriteVariable(*now) : WriteVariable("");
    return true;
  }

  bool Get(const PropertyRequest& request) override {
    if (request.property != Property::Position) return Control::Get(request);
    const auto now = Position();
    return request.Answer(now ? IntToText(*now) : "");
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::Position) return Control::Set(request);
    SetPosition(request.Int());
    return request.Answer(1);
  }

  void OnCommand(int notification) override {
    if (notification == EN_CHANGE) dialog.Raise(DialogEvent::Spin, this);
  }

 private:
  // The variable holds "first|last|increment".
  bool ReadRange() {
    const std::wstring content = ReadVariable().value_or(L"");
    ItemWalker<wchar_t> parts(content, L"|");
    for (int* setting : {&first_, &last_, &increment_}) {
      const auto part = parts.Next();
      if (!part || part->empty()) continue;
      if (!IsIntegerText(*part))
        return DialogErrorReport(bds, Message::DialogSpinnerVariableContainsNonNumeric, variable);
      *setting = TextToInt(Trim(*part));
    }
    if (std::in_range<int16_t>(first_) && std::in_range<int16_t>(last_) && std::abs(last_ - first_) <= INT16_MAX) {
      return !bds.Failed();
    }
    return DialogErrorReport(bds, Message::DialogSpinnerVariableSpecifiesRangeLarge, variable);
  }

  bool CreateArrows() {
    edit_ = window;
    const DWORD inherited = GetWindowLongW(edit_, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_DISABLED);
    window =
        CreateWindowExW(WS_EX_CLIENTEDGE, UPDOWN_CLASSW, nullptr,
                        inherited | GroupStyle() | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                        place.x, place.y, place.width / 3, place.height, dialog.window,
                        reinterpret_cast<HMENU>(INT_PTR{kFirstId + position}), EngineModule(), nullptr);
    if (!window) return DialogErrorReport(bds, Message::DialogBoxWindowCreationFailed);
    AttachArrows();
    return true;
  }

  // This takes the room for the arrows from the edit box.
  void AttachArrows() const { Send(UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_)); }

  // The rectangle that the spinner was given. The arrows overlap the edit box's frame, so the two together are a little
  // narrower, and a move that kept that width would narrow the spinner each time.
  Place Bounds() const override { return placed_; }

  void Move(const Place& target) override {
    placed_ = target;
    MoveWindow(edit_, target.x, target.y, target.width, target.height, TRUE);
    MoveWindow(window, target.x + MulDiv(target.width, 2, 3), target.y, target.width / 3, target.height, TRUE);
    AttachArrows();
    Repaint();
  }

  void ApplyStyle(uint32_t changed) override {
    ApplyStyleTo(edit_, changed);
    ApplyStyleTo(window, changed & ~kReadOnly);
  }

  std::optional<int> Position() const {
    const LRESULT answer = Send(UDM_GETPOS);
    return HIWORD(answer) ? std::nullopt : std::optional<int>(static_cast<int16_t>(answer));
  }
  void SetPosition(int number) const { Send(UDM_SETPOS, 0, static_cast<int16_t>(number)); }

  LRESULT Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) KeepInRange();
    if (message == WM_CHAR && !PrepareTyping(static_cast<wchar_t>(wParam))) return 0;
    if (message == WM_PASTE) Paste();
    const LRESULT answer = message == WM_PASTE ? 0 : Control::Filter(target, message, wParam, lParam);
    if (message == WM_CHAR || message == WM_PASTE) KeepInRange();
    return answer;
  }

  std::wstring TypedText() {
    const Restorer unchecked(reading_, true);
    return WindowText(edit_);
  }

  void KeepInRange() {
    if (reading_) return;
    const std::wstring typed = TypedText();
    const double number = TextToFloat(typed).value_or(TextToInt(typed));
    const double nearest = std::clamp<double>(number, std::min(first_, last_), std::max(first_, last_));
    if (!typed.empty() && nearest != number) SetWindowTextA(edit_, IntToText(static_cast<int>(nearest)).c_str());
  }

  std::pair<DWORD, DWORD> Selection() const {
    const LRESULT range = SendMessageW(edit_, EM_GETSEL, 0, 0);
    return {LOWORD(range), HIWORD(range)};
  }
  bool HasSign() { return IsSign(TypedText().c_str()[0]); }

  // Moves the caret so that a sign stays in front. False for a character that has no place in a number.
  bool PrepareTyping(wchar_t c) {
    const auto [start, end] = Selection();
    if (IsSign(c) && (HasSign() || start > 0)) SendMessageW(edit_, EM_SETSEL, 0, HasSign());
    if (IsDigit(c) && end == 0 && HasSign()) SendMessageW(edit_, EM_SETSEL, 1, 1);
    return IsSign(c) || IsDigit(c) || c < ' ';
  }

  void Paste() {
    const std::wstring pasted(Trim<wchar_t>(ClipboardText(edit_)));
    const auto [start, end] = Selection();
    if (pasted.empty() || !IsIntegerText(pasted) || Has(kReadOnly)) return;
    if (IsSign(pasted.front()) && (start > 0 || (HasSign() && end == 0))) return;
    SendMessageW(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
  }

  HWND edit_ = nullptr;
  Place placed_ = place;
  int first_ = -kDefaultLimit;
  int last_ = kDefaultLimit;
  int increment_ = 1;
  bool reading_ = false;  // the text is wanted as it stands
};

}  // namespace

constinit ControlFactory& MakeSpinner = MakeControl<Spinner>;
