// What the dialogs with OK and Cancel that ask the user for one answer have in common.
#pragma once

#include <initializer_list>
#include <string>

#include "core/bds.h"

constexpr size_t kMaxPromptText = 2049;

// A script's text as a dialog shows it, and back.
inline std::wstring Shown(std::string_view text) { return Widen(text); }
inline std::wstring Shown(std::wstring_view text) { return std::wstring(text); }
template <class Char>
Text<Char> FromShown(const std::wstring& text) {
  if constexpr (kIsWide<Char>) {
    return text;
  } else {
    return Narrow(text);
  }
}

// Ends a built-in with Cancel and lifts the blocking of IgnoreInput until the next dialog, so that a script which
// stops here cannot leave the user locked out.
Failure CancelAndReleaseInput(BDS& bds);

// For a dialog that any key closes: keeps the focus on the dialog itself. True when that dealt with the message.
bool TakeAllKeys(HWND dialog, UINT message, WPARAM wParam);

class Prompt {
 public:
  // The values of IntControl 28.
  enum Font { kTemplateFont, kFixedListFont, kGuiFont };

  template <class Char>
  Prompt(BDS& bds, TextView<Char> title)
      : bds_(bds), title_(Shown(Truncated(title, kMaxPromptText))), wide_(kIsWide<Char>) {}
  Prompt(const Prompt&) = delete;
  virtual ~Prompt() = default;

  // True after OK; else the error word is set. `kind` names the built-in, for the log.
  bool Ask(std::string_view kind, const wchar_t* templateName, DLGPROC procedure);
  // Each kind of prompt has an exported procedure, which passes its messages on to this one.
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Fills the controls.
  virtual void Open() = 0;
  // Takes the answer; it may set the error word.
  virtual void Accept() = 0;
  virtual void Notify(int /*id*/, int /*code*/) {}
  virtual void Resize(int /*width*/, int /*height*/) {}
  virtual bool OtherMessage(UINT /*message*/) { return false; }

  HWND Control(int id) const { return GetDlgItem(dialog_, id); }
  void Finish();
  void SetFont(int stockFont, std::initializer_list<int> ids) const;
  // The 16-bit dialogs always have it, because the system font lacks most characters.
  bool WantsGuiFont() const { return wide_ || bds_.settings.stdDialogFont == kGuiFont; }
  // Moves the dialog to the rectangle of IntControl 63, which this uses up.
  void TakeChosenRectangle() const;
  // For a new size of the dialog. Without a height the control keeps its own.
  void Stretch(int id, int dialogWidth, std::optional<int> height = {}) const;
  void PlaceButtons(int dialogWidth, int dialogHeight) const;

  BDS& bds_;
  HWND dialog_ = nullptr;

 private:
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Initialize();

  std::wstring title_;
  bool wide_;
};
