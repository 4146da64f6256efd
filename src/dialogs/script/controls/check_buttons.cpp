// CHECKBOX and RADIOBUTTON. The engine sets their marks itself, after the procedure has seen the click.
#include "base/number_text.h"
#include "dialogs/script/dialog_record.h"

namespace {

class MarkedButton : public Control {
 public:
  using Control::Control;

 protected:
  bool CreateButton(DWORD windowStyle, bool checked) {
    if (bds.Failed() || !CreateChild(windowStyle | WS_TABSTOP, 0, text)) return false;
    Mark(checked);
    Subclass(window);
    return true;
  }

  int ReadNumber() { return TextToInt(ReadVariable().value_or(L"")); }
  bool IsMarked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
  void Mark(bool checked) {
    checked_ = checked;
    Send(BM_SETCHECK, checked);
  }
  bool AnswerMark(const PropertyRequest& request) const { return request.Answer(IsMarked() ? "1" : "0"); }

  // The focus frame needs a clean background.
  LRESULT Filter(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETFOCUS && IsTransparent()) {
      const RECT area = Bounds().Rect();
      InvalidateRect(dialog.window, &area, TRUE);
    }
    return Control::Filter(target, message, wParam, lParam);
  }

  // What is stored. A radio button's is ahead of the mark while the procedure is asked about a click.
  bool checked_ = false;
};

class CheckBox : public MarkedButton {
 public:
  using MarkedButton::MarkedButton;

  bool Create() override { return CreateButton(GroupStyle() | BS_CHECKBOX, ReadNumber() & value); }

  // Boxes that share a variable combine their values as bits.
  void PrepareStore() override { WriteVariable(0); }
  bool Store() override {
    if (checked_) WriteVariable(ReadNumber() | value);
    return true;
  }

  bool Get(const PropertyRequest& request) override {
    return request.property == Property::Checked ? AnswerMark(request) : GetTitle(request);
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::Checked) return SetTitle(request);
    toggled_.reset();
    Mark(request.Int());
    return request.Answer(1);
  }

  // An answer that closes the dialog stores the old state. The procedure may also set the box itself.
  void OnCommand(int notification) override {
    if (notification != BN_CLICKED) return;
    toggled_ = !IsMarked();
    if (dialog.Raise(DialogEvent::CheckBox, this) != Outcome::Closing && toggled_) Mark(*toggled_);
  }

 private:
  std::optional<bool> toggled_;  // the state that a click asks for, while the procedure is asked about it
};

// The buttons that share a variable are a group.
class RadioButton : public MarkedButton {
 public:
  using MarkedButton::MarkedButton;

  bool Create() override {
    const int chosen = ReadNumber();
    const auto group = Group();
    return std::ranges::all_of(group, [&](RadioButton* button) {
      const bool first = button == this;
      const bool startsGroup = first && (!grouped || group.size() > 1);
      return button->CreateButton(BS_RADIOBUTTON | (startsGroup ? WS_GROUP : 0),
                                  chosen ? button->value == chosen : first);
    });
  }

  bool TakeFirstFocus() override {
    RadioButton* chosen = Chosen();
    return chosen && chosen->position >= position && chosen->Control::TakeFirstFocus();
  }

  bool Store() override {
    if (checked_) WriteVariable(value);
    return true;
  }

  bool Get(const PropertyRequest& request) override {
    if (request.property == Property::RadioState) return AnswerMark(request);
    if (request.property != Property::RadioChoice) return GetTitle(request);
    const RadioButton* chosen = Chosen();
    if (dialog.IsNamed()) return request.Answer(chosen ? chosen->name : "");
    return request.Answer(Format("%3.3d", chosen ? chosen->number : 0));
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::RadioState) return SetTitle(request);
    request.Int() ? Choose() : void(checked_ = false);
    MarkGroup();
    return request.Answer(1);
  }

  // Windows reports a click when an unmarked radio button gets the focus, too.
  void OnCommand(int notification) override {
    if (notification != BN_CLICKED) return;
    Choose();
    if (dialog.Raise(DialogEvent::RadioButton, this) != Outcome::Closing) MarkGroup();
  }

 private:
  std::vector<RadioButton*> Group() const {
    std::vector<RadioButton*> group;
    for (Control* other : dialog.controls) {
      if (other->kind == kind && EqualsNoCase(other->variable, variable))
        group.push_back(static_cast<RadioButton*>(other));
    }
    return group;
  }

  RadioButton* Chosen() const {
    for (RadioButton* button : Group()) {
      if (button->checked_) return button;
    }
    return nullptr;
  }

  void Choose() {
    for (RadioButton* button : Group()) button->checked_ = button == this;
  }

  void MarkGroup() {
    for (RadioButton* button : Group()) button->Mark(button->checked_);
  }
};

}  // namespace

constinit ControlFactory& MakeCheckBox = MakeControl<CheckBox>;
constinit ControlFactory& MakeRadioButton = MakeControl<RadioButton>;
