// PUSHBUTTON and PICTUREBUTTON. The engine paints them, so that they can have colours, a bitmap and a shield.
#include "core/values/conversion.h"
#include "dialogs/script/dialog_record.h"

namespace {

constexpr int kCancelValue = 0;
constexpr int kOkValue = 1;

RECT Inset(RECT area, int x, int y) {
  InflateRect(&area, -x, -y);
  return area;
}

void DrawShield(HDC context, int x, int y, int size) {
  DrawIconEx(context, x, y, LoadIcon(nullptr, IDI_SHIELD), size, size, 0, nullptr, DI_NORMAL);
}

// Left of the caption, which starts at `start` and is so high.
void DlgDrawShieldIcon(HDC context, const RECT& face, POINT start, int textHeight) {
  const int size = std::min({start.y + textHeight - face.top, face.bottom - face.top, face.right - face.left});
  const int top = (face.top + start.y) / 2;
  DrawShield(context, std::max(start.x - size - 1, face.left), top + size <= face.bottom ? top : face.top, size);
}

class PushButton : public Control {
 public:
  using Control::Control;

  static PushButton* From(Control* control) {
    const bool isButton = control && (control->Is(ControlType::PushButton) || control->Is(ControlType::PictureButton));
    return isButton ? static_cast<PushButton*>(control) : nullptr;
  }
  bool IsFramed() const { return framed_; }

  bool Create() override {
    if ((value == kOkValue || value == kCancelValue) && !TakeRole()) return false;
    if (!CreateChild(GroupStyle() | WS_TABSTOP, 0)) return false;
    if (Has(kDefaultButton) && !dialog.defaultButton) {
      dialog.defaultButton = this;
      framed_ = true;
    }
    Subclass(window);
    return true;
  }

  bool Get(const PropertyRequest& request) override { return GetTitle(request); }
  bool Set(const PropertyRequest& request) override { return SetTitle(request); }
  HBRUSH OnColor(HDC, HWND) override { return nullptr; }

  void OnCommand(int notification) override {
    if (notification != BN_CLICKED) return;
    UpdateWindow(window);
    if (dialog.Raise(DialogEvent::PushButton, this) == Outcome::DefaultAction) dialog.Close(value);
  }

 private:
  // Becomes the dialog's OK or Cancel button.
  bool TakeRole() {
    const bool ok = value == kOkValue;
    if (text.empty()) text = StandardButtonCaption(bds, ok);
    if (!std::exchange(ok ? dialog.okButton : dialog.cancelButton, this)) return true;
    return DialogErrorReport(bds, ok ? Message::DialogSecondOkButton : Message::DialogSecondCancelButton,
                             Narrow(bds, text));
  }

  void Frame(bool framed) {
    framed_ = framed;
    InvalidateRect(window, nullptr, FALSE);
  }

  bool IsButton(HWND other) const { return From(dialog.FindByWindow(other)); }

  void ApplyStyle(uint32_t changed) override {
    Control::ApplyStyle(changed);
    if (!(changed & kDefaultButton)) return;
    PushButton* previous = From(dialog.defaultButton);
    if (previous && (previous == this || Has(kDefaultButton))) {
      previous->style &= ~kDefaultButton;
      if (GetFocus() != previous->window) previous->Frame(false);
      dialog.defaultButton = nullptr;
    }
    if (!Has(kDefaultButton)) return;
    dialog.defaultButton = this;
    Frame(!GetFocus() || IsButton(GetFocus()));
  }

  // The frame goes with the focus from button to button, and returns to the default button.
  void FollowFocus(bool gained, HWND other) {
    PushButton* standard = From(dialog.defaultButton);
    if (standard && standard != this) standard->Frame(!gained && !IsButton(other));
    Frame(gained || standard == this);
  }

  LRESULT Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETTEXT:
        text = CText(reinterpret_cast<const wchar_t*>(lParam));
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
      case WM_GETTEXT:
        return wParam ? static_cast<LRESULT>(XStrCopy({reinterpret_cast<wchar_t*>(lParam), wParam}, text)) : 0;
      case WM_GETTEXTLENGTH:
        return std::ssize(text);
      case WM_ERASEBKGND:
        return TRUE;
      case WM_PAINT: {
        PAINTSTRUCT painting;
        Paint(BeginPaint(window, &painting));
        EndPaint(window, &painting);
        return 0;
      }
      case BM_SETSTYLE:
        Frame(wParam & BS_DEFPUSHBUTTON);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        FollowFocus(message == WM_SETFOCUS, reinterpret_cast<HWND>(wParam));
        [[fallthrough]];
      case BM_SETSTATE:
      case WM_ENABLE:
      case WM_UPDATEUISTATE: {
        // The system's button has to know, and paints itself at once.
        const LRESULT answer = Control::Filter(target, message, wParam, lParam);
        RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return answer;
      }
      default:
        return Control::Filter(target, message, wParam, lParam);
    }
  }

  void Paint(HDC context) {
    RECT client;
    GetClientRect(window, &client);
    const LRESULT state = Send(BM_GETSTATE);
    const bool pushed = state & BST_PUSHED;
    const bool enabled = IsWindowEnabled(window);
    const bool showsFrame = framed_ && enabled && GetForegroundWindow() == dialog.window;
    RECT edge = Inset(client, showsFrame, showsFrame);
    const UINT look = (pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE) | (Has(kFlat) ? DFCS_FLAT : 0);
    if (!DrawFrameControl(context, &edge, DFC_BUTTON, DFCS_BUTTONPUSH | look)) return;

    const RECT inner = Inset(edge, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    RECT face = inner;
    if (pushed) OffsetRect(&face, 1, 1);
    if (image) {
      PaintPicture(context, Has(kFlat) ? edge : face, enabled);
    } else {
      FillRect(context, Has(kFlat) ? &edge : &face, backBrush ? backBrush.Get() : GetSysColorBrush(COLOR_BTNFACE));
      PaintCaption(context, face, enabled);
    }
    const RECT focus = image ? Inset(inner, 2, 2) : Inset(inner, 1, 1);
    if (state & BST_FOCUS) DrawFocusRect(context, &focus);
    if (showsFrame) FrameRect(context, &client, GetSysColorBrush(COLOR_BTNTEXT));
  }

  void PaintPicture(HDC context, const RECT& face, bool enabled) {
    image.Draw(context, face);
    const int height = face.bottom - face.top;
    if (Has(kShield)) DrawShield(context, face.left, face.top + height / 4, height / 2);
    if (!enabled) InvertRect(context, &face);
  }

  void PaintCaption(HDC context, RECT face, bool enabled) const {
    const int saved = SaveDC(context);
    SelectObject(context, Font());
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, textColor == kNoColor ? GetSysColor(COLOR_BTNTEXT) : textColor);
    IntersectClipRect(context, face.left, face.top, face.right, face.bottom);
    RECT extent{};
    DrawTextW(context, text.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
    const POINT start{(face.left + face.right - extent.right) / 2, (face.top + face.bottom - extent.bottom) / 2};
    if (enabled) {
      DrawTextW(context, text.c_str(), -1, &face, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    } else {
      DrawStateW(context, nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()), text.size(), start.x, start.y, 0, 0,
                 DST_PREFIXTEXT | DSS_DISABLED);
    }
    if (Has(kShield)) DlgDrawShieldIcon(context, face, start, extent.bottom);
    RestoreDC(context, saved);
  }

  bool framed_ = false;  // it shows the frame of the button that Enter presses
};

}  // namespace

Control* FramedButton(const DialogRecord& dialog) {
  return dialog.Find([](Control& control) {
    const PushButton* button = PushButton::From(&control);
    return button && button->IsUsable() && button->IsFramed();
  });
}

constinit ControlFactory& MakePushButton = MakeControl<PushButton>;
