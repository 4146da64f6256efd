#include "dialogs/simple/version5.h"

#include "base/item_list.h"
#include "base/number_text.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/modal.h"
#include "core/values/conversion.h"
#include "core/values/variables.h"
#include "dialogs/dialog_fields.h"
#include "dialogs/list_control.h"
#include "dialogs/prompts/prompt.h"

ORN_API LRESULT CALLBACK MyDialogWndProc2(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return FieldDialog::Procedure(window, message, wParam, lParam);
}

namespace {

const DialogWindowClass kVersion5Class(L"qx0wcdl2", MyDialogWndProc2, kFieldDialogExtraBytes);

constexpr int kLastPosition = -1;
constexpr WPARAM kCloseBoxId = 0;
constexpr size_t kMaxItemLength = 2046;
constexpr int kMaxSelectedItems = 101;

class Version5Dialog : public FieldDialog {
 public:
  using FieldDialog::FieldDialog;

 private:
  void Open() override {
    font_ = bds_.State<DialogFields>().dlgFont;
    if (!IsWhollyOnScreen(run_.window)) CenterWindowOnScreen(run_.window);
    CreateFields(FileListBox::Format::Version5);
    if (bds_.Failed()) return;
    Announce();
    const DlgBoxField* first = FocusFirstField();
    savedFocus_ = first ? first->window : nullptr;
    if (first && first->type == FieldType::PushButton) PostMessageW(savedFocus_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }

  // ---- The controls ----

  void CreateField(DlgBoxField& field) override {
    switch (field.type) {
      case FieldType::StaticText:
        return AddControl(field, field.text);
      case FieldType::VaryText:
        return AddControl(field, VariableText(field).value_or(field.text));
      case FieldType::EditBox:
        AddControl(field, VariableText(field).value_or(field.text), ES_AUTOHSCROLL);
        return Define(field, "");
      case FieldType::FileList:
        AddControl(field, "Files");
        return Define(field, "");
      case FieldType::RadioButton:
      case FieldType::CheckBox:
        return CreateChoice(field);
      case FieldType::PushButton:
        return CreatePushButton(field);
      case FieldType::ItemBox:
        return CreateItemBox(field);
    }
  }

  const ValueCell* DefinedValue(const DlgBoxField& field) const {
    const VariableRecord* variable = field.name.empty() ? nullptr : FindVariable(bds_, field.name);
    return variable && HasValue(variable->cell) ? &variable->cell : nullptr;
  }
  void Define(const DlgBoxField& field, auto initial) const {
    if (!DefinedValue(field)) Store(field, initial);
  }
  int VariableNumber(const DlgBoxField& field) const { return TextToInt(VariableText(field).value_or("")); }

  void CreateChoice(DlgBoxField& field) const {
    AddControl(field, field.text);
    Define(field, 0);
    const int current = VariableNumber(field);
    Check(field, field.type == FieldType::CheckBox ? (current & field.value) != 0
                                                   : current == field.value || (current == 0 && StartsGroup(field)));
  }

  // The values 1 and 0 make OK and Cancel.
  void CreatePushButton(DlgBoxField& field) const {
    if (field.value != 0 && field.value != 1) return AddControl(field, field.text);
    field.window = AddWindow(L"BUTTON", field.text, kTabGroup, field.place, field.value ? IDOK : IDCANCEL);
    if (field.text.empty() || EqualsNoCase(field.text, "DEFAULT")) {
      SetWindowTextW(field.window, StandardButtonCaption(bds_, field.value).c_str());
    }
  }

  void CreateItemBox(DlgBoxField& field) const {
    AddControl(field, "", bds_.settings.itemBoxMultiSelect ? LBS_MULTIPLESEL : 0);
    if (bds_.settings.stdDialogFont == Prompt::kFixedListFont) {
      SendMessageW(field.window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
    }
    const ListControl list(field.window);
    const ValueCell* value = DefinedValue(field);
    if (!value) {
      list.FillWithUndefined(Widen(field.name));
      Store(field, "");
    } else if (const auto items = CellText(bds_, *value)) {
      for (const std::wstring& item : TabItems(Widen(*items))) list.Append(item.substr(0, kMaxItemLength));
    } else {
      Fail(bds_, Message::NotConvertibleToString);
    }
  }

  // ---- Closing ----

  void Accept(int result) override {
    for (const DlgBoxField& field : fields_) {
      if (field.type == FieldType::CheckBox) Store(field, 0);
    }
    RememberDialogPosition(bds_, run_.window);
    FieldDialog::Accept(result);
  }

  void StoreChoice(const DlgBoxField& field) override {
    if (IsChecked(field)) Store(field, field.value | (field.type == FieldType::CheckBox ? VariableNumber(field) : 0));
  }

  void StoreOther(const DlgBoxField& field) override {
    if (field.type != FieldType::ItemBox) return;
    const auto selected = ListControl(field.window).SelectedItems();
    if (selected && SendMessageW(field.window, LB_GETSELCOUNT, 0, 0) <= kMaxSelectedItems) {
      Store(field, Narrow(*selected));
    } else {
      Fail(bds_, Message::AskMultipleErrorRetrievingSelectedItemsListbox);
    }
  }

  // ---- The window ----

  bool OtherMessage(UINT message, WPARAM wParam) override {
    if (message == WM_ACTIVATE) return Activate(LOWORD(wParam) != WA_INACTIVE, HIWORD(wParam) != 0);
    if (message == WM_SYSCOMMAND) return SystemCommand(GET_SC_WPARAM(wParam));
    if (message != WM_COMMAND || LOWORD(wParam) != kCloseBoxId) return false;
    const int closeValue = bds_.settings.dialogCloseValue;
    closeValue == 0 ? Cancel() : Accept(closeValue);
    return true;
  }

  bool Activate(bool active, bool minimized) {
    if (minimized) return false;
    if (!active) SaveFocus();
    if (active) SetFocus(savedFocus_ ? savedFocus_ : run_.window);
    return true;
  }

  bool SystemCommand(int command) {
    if (command == SC_MINIMIZE) SaveFocus();
    if (command == SC_CLOSE) PostMessageW(run_.window, WM_COMMAND, kCloseBoxId, 0);
    return command == SC_CLOSE;
  }

  void SaveFocus() {
    if (IsChild(run_.window, GetFocus())) savedFocus_ = GetFocus();
  }

  HWND savedFocus_ = nullptr;
};

std::optional<FieldPlace> WindowPlace(BDS& bds) {
  const auto x = DlgVarInt(bds, "X");
  const auto y = DlgVarInt(bds, "Y");
  const auto width = DlgVarInt(bds, "Width");
  const auto height = DlgVarInt(bds, "Height");
  if (!x || !y || !width || !height) return Fail(bds, Message::DialogXYWidthHeightVariablesBad);
  return FieldPlace{UnitsToPixelsX(*x == kLastPosition ? bds.settings.dlgLastX : *x),
                    UnitsToPixelsY(*y == kLastPosition ? bds.settings.dlgLastY : *y), UnitsToPixelsX(*width),
                    std::min(UnitsToPixelsY(*height), INT16_MAX) + GetSystemMetrics(SM_CYCAPTION)};
}

}  // namespace

int RunDialogV5(BDS& bds) {
  const auto place = WindowPlace(bds);
  if (!place) return 0;
  const Finally useUpCaptions([&] { bds.State<ButtonCaptions>().Take(); });
  auto fields = DlgParseControlsV5(bds);
  if (!fields) return 0;
  const std::string title = DlgVarText(bds, "Caption").value_or("");
  return Version5Dialog(bds, std::move(*fields))
      .Run(KeywordIdentifier(Keyword::Dialog), kVersion5Class, Truncated(title, kMaxPromptText), 0, *place,
           bds.settings.dialogCloseValue);
}
