// DialogBox: the window of a template file.
#include "base/file_io.h"
#include "base/paths.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/modal.h"
#include "core/language/call.h"
#include "dialogs/dialog_fields.h"
#include "dialogs/simple/dialog_template.h"

ORN_API LRESULT CALLBACK MyDialogWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return FieldDialog::Procedure(window, message, wParam, lParam);
}

namespace {

const DialogWindowClass kTemplateClass(L"qx9wcdlg", MyDialogWndProc, kFieldDialogExtraBytes);

class TemplateDialog : public FieldDialog {
 public:
  TemplateDialog(BDS& bds, DialogTemplate layout)
      : FieldDialog(bds, std::move(layout.fields)), width_(layout.width), rows_(std::move(layout.rows)) {}

  void Show(std::string_view title) {
    const int width = (width_ + 4) * CharacterWidth() + 2 * GetSystemMetrics(SM_CXBORDER);
    const int height = (Rows() + 2) * LinePitch() + 2 * TemplateBorder() + GetSystemMetrics(SM_CYCAPTION);
    Run(KeywordIdentifier(Keyword::DialogBox), kTemplateClass, title, WS_CLIPCHILDREN, {0, 0, width, height}, IDOK);
  }

 private:
  static constexpr int kButtonColumns = 10;

  int Rows() const { return static_cast<int>(rows_.size()); }

  void Open() override {
    const int spareColumns = width_ - 16;
    AddButton(IDOK, spareColumns / 3, BS_DEFPUSHBUTTON | kTabGroup);
    AddButton(IDCANCEL, 2 * spareColumns / 3 + kButtonColumns, WS_TABSTOP);
    SetDlgButtonNames(bds_, run_.window);
    CenterWindowOnScreen(run_.window);
    CreateFields(FileListBox::Format::Template);
    Announce();
    Focus();
  }

  void AddButton(int id, int column, DWORD style) const {
    const int y = Rows() * LinePitch() + GetSystemMetrics(SM_CYCAPTION) / 2 + 3 * TemplateBorder();
    AddWindow(L"BUTTON", "", style, {column * CharacterWidth(), y, kButtonColumns * CharacterWidth(), ControlHeight()},
              id);
  }

  void CreateField(DlgBoxField& field) override {
    const std::string current = VariableText(field).value_or("");
    const bool showsVariable = field.type == FieldType::EditBox || field.type == FieldType::VaryText;
    AddControl(field, showsVariable ? current : field.type == FieldType::FileList ? "Files" : field.text);
    const bool unset = current.empty() || current.front() == '0';
    if (field.type == FieldType::CheckBox) Check(field, !unset);
    if (field.type == FieldType::RadioButton) {
      Check(field, Byte(current[0]) == field.value || (unset && StartsGroup(field)));
    }
  }

  void StoreChoice(const DlgBoxField& field) override {
    if (IsChecked(field)) {
      Store(field, std::string(1, static_cast<char>(field.value)));
    } else if (field.type == FieldType::CheckBox) {
      Store(field, "0");
    }
  }

  bool OtherMessage(UINT message, WPARAM wParam) override {
    const bool activated = message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE;
    if (activated) Focus();
    if (message == WM_PAINT) Paint();
    return activated || message == WM_PAINT;
  }

  void Focus() {
    const DlgBoxField* field = FocusFirstField();
    if (!field || field->type != FieldType::EditBox) return;
    if (DlgBoxField* list = FindField(fields_, FieldType::FileList, field->name)) {
      list->files.lastMask = WindowText(field->window);
    }
  }

  void Paint() const {
    PAINTSTRUCT paint;
    const HDC device = BeginPaint(run_.window, &paint);
    const bool pretty = bds_.settings.prettyDialogs;
    SelectObject(device, GetStockObject(SYSTEM_FIXED_FONT));
    SetTextColor(device, pretty ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(device, GetSysColor(COLOR_WINDOW));
    SetBkMode(device, pretty ? TRANSPARENT : OPAQUE);
    int y = HIWORD(GetDialogBaseUnits()) / 8 + 4 * TemplateBorder();
    for (const std::string& row : rows_) {
      TextOutA(device, 2 * CharacterWidth(), y, row.data(), static_cast<int>(row.size()));
      y += LinePitch();
    }
    EndPaint(run_.window, &paint);
  }

  int width_;
  std::vector<std::string> rows_;
};

void DoDialogBox(Call& call) {
  if (IsScriptEngineObject(call.bds)) return call.Fail(Message::NotInScriptEngineObject);
  const auto path = LocateFile(Widen(call.Text<char>(2)));
  const auto bytes = path ? ReadWholeFile(*path) : std::nullopt;
  if (!bytes) return call.Fail(Message::DialogBoxFileOpenError);
  auto layout = ParseDialogTemplate(*bytes);
  if (!layout) return call.Fail(Message::DialogBoxBoxTooLarge);
  TemplateDialog(call.bds, std::move(*layout)).Show(call.Text<char>(1));
}

const PostingBuiltinGroup kDialogBoxBuiltins = {{Keyword::DialogBox, DoDialogBox}};

}  // namespace
