// EDITBOX and MULTILINEBOX.
#include "base/item_list.h"
#include "base/number_text.h"
#include "core/diagnostics/controls.h"
#include "dialogs/script/dialog_record.h"

namespace {

constexpr size_t kMaxTabStops = 2047;
constexpr size_t kMaxTabStopLength = 252;

class EditBox : public Control {
 public:
  using Control::Control;

  bool Create() override { return CreateEdit(ES_AUTOHSCROLL | (StartsWithNoCase(variable, "PW_") ? ES_PASSWORD : 0)); }

  bool TakeFirstFocus() override {
    ApplyCaretStyle();
    return Control::TakeFirstFocus();
  }

  // The name box of a file list leaves the variable to the list.
  bool Store() override {
    const auto isItsList = [&](const Control& other) {
      return other.Is(ControlType::FileListBox) && SharesVariable(other);
    };
    if (!dialog.Find(isItsList)) WriteVariable(WindowText(window));
    return true;
  }

  bool Get(const PropertyRequest& request) override {
    return request.property == Property::EditText ? request.Answer(WindowText(window)) : Control::Get(request);
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property != Property::EditText) return Control::Set(request);
    request.Answer(SetWindowTextW(window, request.Text().c_str()));
    PutCaretAtEnd();
    Send(EM_SCROLLCARET);
    UpdateWindow(window);
    return true;
  }

  void OnCommand(int notification) override {
    if (notification == EN_SETFOCUS) ApplyCaretStyle();
    if (notification == EN_KILLFOCUS) Send(EM_SETSEL);
    if (notification == EN_CHANGE) dialog.Raise(DialogEvent::EditChange, this);
  }

 protected:
  bool CreateEdit(DWORD windowStyle) {
    const std::wstring content = ReadVariable().value_or(text);
    if (bds.Failed() || !CreateChild(windowStyle | GroupStyle() | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE))
      return false;
    Send(EM_LIMITTEXT);
    SetWindowTextW(window, content.c_str());
    Subclass(window);
    return true;
  }

 private:
  void PutCaretAtEnd() const {
    const int length = GetWindowTextLengthW(window);
    Send(EM_SETSEL, length, length);
  }

  void ApplyCaretStyle() const {
    if (Has(kCaretAtEnd) && !Has(kCaretAtStart)) return PutCaretAtEnd();
    Send(EM_SETSEL, 0, Has(kCaretAtStart) ? 0 : -1);
  }
};

class MultiLineBox : public EditBox {
 public:
  using EditBox::EditBox;

  bool Create() override { return CreateEdit(WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN); }

  bool Get(const PropertyRequest& request) override {
    return request.property == Property::FirstVisible ? request.Answer(IntToText(FirstLine())) : EditBox::Get(request);
  }

  bool Set(const PropertyRequest& request) override {
    if (request.property == Property::TabStops) return request.Answer(SetTabStops(request.NarrowText()));
    if (request.property == Property::FirstVisible) return request.Answer(ScrollTo(request.Int()));
    return EditBox::Set(request);
  }

 private:
  LRESULT FirstLine() const { return Send(EM_GETFIRSTVISIBLELINE) + 1; }

  // Answers the line that was at the top.
  LRESULT ScrollTo(int line) const {
    const LRESULT before = FirstLine();
    const LRESULT count = Send(EM_GETLINECOUNT);
    Send(EM_LINESCROLL, 0, (line < 1 || line > count ? count : line) - before);
    return before;
  }

  bool SetTabStops(std::string_view list) const {
    std::vector<int> stops;
    for (const std::string_view item : SplitItems(list, "\t")) {
      const std::string_view field = Truncated(TrimLeft(item), kMaxTabStopLength);
      if (!field.empty() && IsIntegerText(field) && stops.size() < kMaxTabStops) stops.push_back(TextToInt(field));
    }
    const bool accepted = Send(EM_SETTABSTOPS, stops.size(), stops.data());
    Repaint();
    return accepted;
  }
};

}  // namespace

constinit ControlFactory& MakeEditBox = MakeControl<EditBox>;
constinit ControlFactory& MakeMultiLineBox = MakeControl<MultiLineBox>;
