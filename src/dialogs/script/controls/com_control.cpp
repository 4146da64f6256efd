// COMCONTROL: an ActiveX control or a web page. Its text says which, and its variable field holds a licence key.
#include "automation/container/dialog_bridge.h"
#include "automation/container/host_window.h"
#include "dialogs/script/requests.h"

namespace {

class HostedControl final : public Control {
 public:
  using Control::Control;

  bool Create() override {
    ComHostCreateParams parameters{.bds = &bds,
                                   .licenseKey = variable.c_str(),
                                   .font = Font(),
                                   .backColor = backColor,
                                   .scriptsAllowed = Has(kUrlAction)};
    RegisterComHostWindowClass();
    return CreateChild(WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | WS_GROUP, 0, text, &parameters);
  }

  // Its tab stop may have gone to the control's own window.
  bool TakeFirstFocus() override {
    dialog.FocusOn(window);
    return true;
  }

  bool ObjectRequest(Call& call) override {
    switch (static_cast<ObjectRequestNumber>(call.Int(3))) {
      case ObjectRequestNumber::AddEvent:
        if (RequireArguments(call, 5)) call.Return(AddEvent(call.Arg(4), call.Int(5)));
        break;
      case ObjectRequestNumber::RemoveEvent:
        if (RequireArguments(call, 4)) call.Return(DlgComControlEventRemove(bds, window, call.Arg(4)));
        break;
      case ObjectRequestNumber::GetControl:
        DlgComControlGetObject(bds, window, call.Result());
        break;
      default:
        ReportNumber(bds, Message::DialogBadRequestNumber, call.Int(3));
    }
    return true;
  }

  void FreezeEvents(bool freeze) override { DlgComControlFreezeEvents(window, freeze); }

 private:
  void ApplyStyle(uint32_t changed) override {
    Control::ApplyStyle(changed);
    if (changed & kUrlAction) DlgComControlSetFlag(window, Has(kUrlAction));
    if (changed & ~style) {
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
  }

  void ApplyColors() override {
    DlgComControlSetAmbientColor(window, backColor);
    Control::ApplyColors();
  }

  // The handler goes with the window, which this object outlives.
  bool AddEvent(Value& eventName, int identifier) {
    return DlgComControlEventAdd(bds, window, eventName, dialog.procedure, identifier, [this](BDS&, Value&& info) {
      bool ran = false;
      dialog.InvokeCallback(DialogEvent::ComEvent, this, std::move(info), Value(bds), [&ran] { ran = true; });
      return ran;
    });
  }
};

}  // namespace

constinit ControlFactory& MakeComControl = MakeControl<HostedControl>;
