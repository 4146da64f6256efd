// STATICTEXT, VARYTEXT, GROUPBOX and PICTURE: the controls that only show something.
#include "core/diagnostics/controls.h"
#include "dialogs/script/dialog_record.h"

namespace {

class Label : public Control {
 public:
  using Control::Control;

  bool Get(const PropertyRequest& request) override { return GetTitle(request); }
  bool Set(const PropertyRequest& request) override { return SetTitle(request); }

 protected:
  // A static control gets no mouse messages unless it asks for them. Menus are made before all other controls.
  DWORD StaticStyle() const { return GroupStyle() | (popup ? SS_NOTIFY : 0); }
};

class StaticText : public Label {
 public:
  using Label::Label;

  bool Create() override {
    auto content = variable.empty() ? std::nullopt : DlgNamedText(bds, variable);
    if (!content) content = ReadVariable();
    return CreateChild(StaticStyle(), 0, content.value_or(text));
  }
};

class GroupBox : public Label {
 public:
  using Label::Label;

  bool Create() override { return CreateChild(WS_GROUP | BS_GROUPBOX, WS_EX_TRANSPARENT, text); }
};

class PictureControl : public Label {
 public:
  using Label::Label;

  bool Create() override { return CreateChild(StaticStyle() | SS_OWNERDRAW, WS_EX_TRANSPARENT, text); }

  HBRUSH OnColor(HDC, HWND) override { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

  void OnDrawItem(const DRAWITEMSTRUCT& item) override {
    RECT area = item.rcItem;
    if (image.Draw(item.hDC, area)) return;
    const SelectedFont font(item.hDC, Font());
    SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF color = dialog.textColor == kNoColor ? GetSysColor(COLOR_BTNTEXT) : dialog.textColor;
    SetTextColor(item.hDC, Has(kDisabled) ? GetSysColor(COLOR_GRAYTEXT) : color);
    DrawTextW(item.hDC, WindowText(window).c_str(), -1, &area, DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS);
  }
};

}  // namespace

constinit ControlFactory& MakeStaticText = MakeControl<StaticText>;
constinit ControlFactory& MakeGroupBox = MakeControl<GroupBox>;
constinit ControlFactory& MakePicture = MakeControl<PictureControl>;
