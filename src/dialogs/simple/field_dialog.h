// What DialogBox and the Dialog formats 4.0 and 5.0 share: a plain window whose controls are bound to variables, which
// it reads and writes as 8-bit text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/file_list_box.h"
#include "dialogs/modal_window.h"

enum class FieldType { StaticText, EditBox, RadioButton, CheckBox, VaryText, FileList, PushButton, ItemBox };

struct FieldPlace {
  int x, y, width, height;  // in pixels
};

struct DlgBoxField {
  FieldType type = FieldType::StaticText;
  std::string name;  // of the variable
  std::string text;
  int value = 0;
  FieldPlace place{};
  HWND window = nullptr;
  FileListBox files;  // of a file list
};

using DlgBoxFields = std::vector<DlgBoxField>;

constexpr size_t kMaxFields = 101;
constexpr int kFieldDialogExtraBytes = 38;

inline int CharacterWidth() { return LOWORD(GetDialogBaseUnits()); }
inline int ControlHeight() { return HIWORD(GetDialogBaseUnits()) * 3 / 2; }

// The last field of this type and name; null when there is none.
DlgBoxField* FindField(DlgBoxFields& fields, FieldType type, std::string_view name);

class FieldDialog {
 public:
  FieldDialog(BDS& bds, DlgBoxFields fields) : bds_(bds), fields_(std::move(fields)) {}
  FieldDialog(const FieldDialog&) = delete;
  virtual ~FieldDialog() = default;

  // Shows the dialog. The result is `closeResult` when its window goes without a button having been pressed, and 0
  // after Cancel or a failure, which set the error word, or on an exit request. `kind` names the built-in, for the log.
  int Run(std::string_view kind, const DialogWindowClass& windowClass, std::string_view title, DWORD style,
          FieldPlace place, int closeResult);
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  static constexpr DWORD kTabGroup = WS_GROUP | WS_TABSTOP;
  static constexpr DWORD kListStyle = kTabGroup | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT;

  // Answers WM_CREATE; it may set the error word.
  virtual void Open() = 0;
  // True when the message needs no default handling.
  virtual bool OtherMessage(UINT message, WPARAM wParam) = 0;
  // Makes the control of a field, by way of AddControl.
  virtual void CreateField(DlgBoxField& field) = 0;
  virtual void StoreChoice(const DlgBoxField& checkBoxOrRadioButton) = 0;
  virtual void StoreOther(const DlgBoxField& /*field*/) {}
  // Stores the values, and closes the window unless a file list objects.
  virtual void Accept(int result);

  HWND AddWindow(const wchar_t* className, std::string_view text, DWORD style, FieldPlace place, int id) const;
  // With the usual class and style of the field's type.
  void AddControl(DlgBoxField& field, std::string_view text, DWORD moreStyles = 0) const;
  // Makes all controls and fills the file lists.
  void CreateFields(FileListBox::Format format);
  void Announce() const;
  // Null when the focus has gone to OK for want of a field.
  const DlgBoxField* FocusFirstField() const;
  void Cancel();

  bool StartsGroup(const DlgBoxField& radioButton) const;
  static bool IsChecked(const DlgBoxField& field) { return SendMessageW(field.window, BM_GETCHECK, 0, 0) != 0; }
  static void Check(const DlgBoxField& field, bool on) { SendMessageW(field.window, BM_SETCHECK, on, 0); }
  std::optional<std::string> VariableText(const DlgBoxField& field) const;
  void Store(const DlgBoxField& field, std::string_view text) const;
  void Store(const DlgBoxField& field, int number) const;

  BDS& bds_;
  DlgBoxFields fields_;
  ModalRun run_;
  HFONT font_ = nullptr;

 private:
  bool Handle(UINT message, WPARAM wParam);
  void Command(int id, int code);
  void StartFileList(DlgBoxField& list, FileListBox::Format format);
  bool StoreField(DlgBoxField& field);
  std::vector<const DlgBoxField*> RadioGroup(std::string_view name) const;
};
