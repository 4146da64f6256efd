#include "dialogs/simple/field_dialog.h"

#include "base/module.h"
#include "builtins/system/int_control/int_control.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/controls.h"
#include "core/diagnostics/modal.h"
#include "core/values/variables.h"
#include "dialogs/prompts/prompt.h"

namespace {

constexpr int kFirstFieldId = 100;

template <int Settings::* Setting>
void SwitchSetting(IntControlCall& request) {
  request.Answer(std::exchange(request.bds.settings.*Setting, request.Int(1) != 0));
}

const IntControlGroup kListRequests = {{4, SwitchSetting<&Settings::fileListStayOpen>},
                                       {33, SwitchSetting<&Settings::itemBoxMultiSelect>}};

}  // namespace

DlgBoxField* FindField(DlgBoxFields& fields, FieldType type, std::string_view name) {
  const auto found = std::find_if(fields.rbegin(), fields.rend(), [&](const DlgBoxField& field) {
    return field.type == type && EqualsNoCase(field.name, name);
  });
  return found == fields.rend() ? nullptr : &*found;
}

// ---- The window ----

int FieldDialog::Run(std::string_view kind, const DialogWindowClass& windowClass, std::string_view title, DWORD style,
                     FieldPlace place, int closeResult) {
  run_.dlgResult = closeResult;
  {
    const ModalScope modal(bds_);
    // Without anyone to answer it the window is still made, and fails as it would otherwise, but not shown.
    const bool unattended = bds_.settings.logMode;
    style |= WS_POPUP | (unattended ? 0 : WS_VISIBLE) | WS_CAPTION | (HasSystemMenu(bds_) ? kSystemMenuStyles : 0);
    if (!CreateWindowExW(0, windowClass.Name(), Widen(title).c_str(), style, place.x, place.y, place.width,
                         place.height, bds_.host.window, nullptr, EngineModule(), this)) {
      FailUnlessFailed(bds_, Message::DialogBoxWindowCreationFailed);
      return 0;
    }
    if (HasSystemMenu(bds_)) SetHostIcon(run_.window);
    if (NoOneToAnswer(bds_, kind, title)) {
      run_.dlgResult = 0;
    } else {
      DialogMessageLoop(bds_, run_);
    }
    if (run_.window) DestroyWindow(run_.window);
  }
  if (run_.dlgResult == 0 && !bds_.Failed() && !bds_.run.exitRequested) CancelAndReleaseInput(bds_);
  return run_.dlgResult;
}

LRESULT FieldDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    void* creator = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(creator));
  }
  if (auto* dialog = reinterpret_cast<FieldDialog*>(GetWindowLongPtrW(window, DWLP_USER))) {
    if (message == WM_NCCREATE) dialog->run_.window = window;
    const bool handled = CatchOutOfMemory(dialog->bds_, [&] { return dialog->Handle(message, wParam); });
    if (message == WM_CREATE && dialog->bds_.Failed()) return -1;
    if (handled) return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool FieldDialog::Handle(UINT message, WPARAM wParam) {
  if (OtherMessage(message, wParam)) return true;
  if (message == WM_CREATE) Open();
  if (message == WM_COMMAND) Command(LOWORD(wParam), HIWORD(wParam));
  if (message == WM_NCDESTROY) run_.WindowGone();
  return message == WM_COMMAND;
}

void FieldDialog::Announce() const {
  PlayEngineSound(bds_, "SystemQuestion");
  RaiseDialog(bds_, run_.window);
}

// ---- The controls ----

HWND FieldDialog::AddWindow(const wchar_t* className, std::string_view text, DWORD style, FieldPlace place,
                            int id) const {
  const HWND control = CreateWindowExW(style & WS_BORDER ? WS_EX_CLIENTEDGE : 0, className, Widen(text).c_str(),
                                       style | WS_CHILD | WS_VISIBLE, place.x, place.y, place.width, place.height,
                                       run_.window, reinterpret_cast<HMENU>(INT_PTR{id}), EngineModule(), nullptr);
  if (control && font_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void FieldDialog::AddControl(DlgBoxField& field, std::string_view text, DWORD moreStyles) const {
  const auto add = [&](const wchar_t* className, DWORD style) {
    const int id = kFirstFieldId + static_cast<int>(&field - fields_.data());
    field.window = AddWindow(className, text, style | moreStyles, field.place, id);
  };
  switch (field.type) {
    case FieldType::StaticText:
    case FieldType::VaryText:
      return add(L"STATIC", WS_GROUP);
    case FieldType::EditBox:
      return add(L"EDIT", kTabGroup | WS_BORDER | (StartsWithNoCase(field.name, "PW_") ? ES_PASSWORD : 0));
    case FieldType::RadioButton:
      return add(L"BUTTON", BS_RADIOBUTTON | (StartsGroup(field) ? kTabGroup : WS_TABSTOP));
    case FieldType::CheckBox:
      return add(L"BUTTON", BS_CHECKBOX | kTabGroup);
    case FieldType::PushButton:
      return add(L"BUTTON", kTabGroup);
    case FieldType::FileList:
    case FieldType::ItemBox:
      return add(L"LISTBOX", kListStyle);
  }
}

// The buttons of a radio group are made together, wherever they stand, so that the arrow keys move among them.
void FieldDialog::CreateFields(FileListBox::Format format) {
  for (DlgBoxField& field : fields_) {
    if (field.type != FieldType::RadioButton) {
      CreateField(field);
    } else if (StartsGroup(field)) {
      for (const DlgBoxField* button : RadioGroup(field.name)) CreateField(fields_[button - fields_.data()]);
    }
  }
  for (DlgBoxField& field : fields_) {
    if (field.type == FieldType::FileList) StartFileList(field, format);
  }
}

void FieldDialog::StartFileList(DlgBoxField& list, FileListBox::Format format) {
  const auto partner = [&](FieldType type) {
    const DlgBoxField* field = FindField(fields_, type, list.name);
    return field ? field->window : nullptr;
  };
  std::wstring mask = Widen(VariableText(list).value_or(""));
  if (mask.empty()) mask = FileListBox::kAllFiles;
  FileListBox& files = list.files;
  files.format = format;
  files.list = list.window;
  files.nameBox = partner(FieldType::EditBox);
  files.directoryText = partner(FieldType::VaryText);
  files.lastMask = mask;
  if (files.nameBox && format == FileListBox::Format::Version5) SetWindowTextW(files.nameBox, mask.c_str());
  files.Start(bds_, mask);
}

std::vector<const DlgBoxField*> FieldDialog::RadioGroup(std::string_view name) const {
  std::vector<const DlgBoxField*> group;
  for (const DlgBoxField& field : fields_) {
    if (field.type == FieldType::RadioButton && EqualsNoCase(field.name, name)) group.push_back(&field);
  }
  return group;
}

bool FieldDialog::StartsGroup(const DlgBoxField& radioButton) const {
  return RadioGroup(radioButton.name).front() == &radioButton;
}

const DlgBoxField* FieldDialog::FocusFirstField() const {
  for (const DlgBoxField& field : fields_) {
    if (field.type == FieldType::StaticText || field.type == FieldType::VaryText) continue;
    const bool radio = field.type == FieldType::RadioButton;
    for (const DlgBoxField* candidate : radio ? RadioGroup(field.name) : std::vector{&field}) {
      if (radio && !IsChecked(*candidate)) continue;
      SetFocus(candidate->window);
      if (field.type == FieldType::EditBox) SendMessageW(field.window, EM_SETSEL, 0, -1);
      return candidate;
    }
  }
  if (const HWND ok = GetDlgItem(run_.window, IDOK)) SetFocus(ok);
  return nullptr;
}

void FieldDialog::Command(int id, int code) {
  if (id == IDOK) return Accept(IDOK);
  if (id == IDCANCEL) return Cancel();
  if (id < kFirstFieldId || id - kFirstFieldId >= std::ssize(fields_)) return;
  DlgBoxField& field = fields_[id - kFirstFieldId];
  if (field.type == FieldType::PushButton) {
    Accept(field.value);
  } else if (field.type == FieldType::CheckBox) {
    Check(field, !IsChecked(field));
  } else if (field.type == FieldType::RadioButton) {
    for (const DlgBoxField* button : RadioGroup(field.name)) Check(*button, button == &field);
  } else if (field.type == FieldType::FileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    field.files.Select(bds_, code == LBN_DBLCLK);
  }
}

// ---- The variables ----

std::optional<std::string> FieldDialog::VariableText(const DlgBoxField& field) const {
  return field.name.empty() ? std::nullopt : GetVariableText(bds_, field.name);
}

void FieldDialog::Store(const DlgBoxField& field, std::string_view text) const {
  if (!field.name.empty()) SetVariable(bds_, field.name, text);
}

void FieldDialog::Store(const DlgBoxField& field, int number) const {
  if (!field.name.empty()) SetVariable(bds_, field.name, number);
}

// False when the dialog must stay open.
bool FieldDialog::StoreField(DlgBoxField& field) {
  if (field.type == FieldType::FileList) {
    const auto [value, mayClose] = field.files.Choose(bds_);
    if (value) Store(field, Narrow(*value));
    return mayClose;
  }
  if (field.type == FieldType::CheckBox || field.type == FieldType::RadioButton) {
    StoreChoice(field);
  } else if (field.type != FieldType::EditBox) {
    StoreOther(field);
  } else if (!FindField(fields_, FieldType::FileList, field.name)) {
    Store(field, Narrow(WindowText(field.window)));
  }
  return true;
}

void FieldDialog::Accept(int result) {
  run_.dlgResult = result;
  bool mayClose = true;
  for (DlgBoxField& field : fields_) mayClose &= StoreField(field);
  if (mayClose || bds_.Failed()) DestroyWindow(run_.window);
}

void FieldDialog::Cancel() {
  run_.dlgResult = 0;
  DestroyWindow(run_.window);
}
