// The template files of DialogBox: a dialog drawn as text, with its fields in square brackets.
#pragma once

#include "dialogs/simple/field_dialog.h"

struct DialogTemplate {
  int width = 0;                  // in characters
  std::vector<std::string> rows;  // what is painted: blanks stand where the fields were
  DlgBoxFields fields;
};

inline int TemplateBorder() { return GetSystemMetrics(SM_CYBORDER); }
inline int LinePitch() { return ControlHeight() + TemplateBorder(); }

// Nothing for a template that is too large.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view bytes);
