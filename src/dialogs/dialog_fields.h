// What the dialogs of every format share: their settings, their variables and the report of a bad definition.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

struct DialogFields : AreaState {
  std::string dlgName;              // of the innermost running dialog; the names of its variables begin with it
  HFONT dlgFont = nullptr;          // a stock font for the formats 4.0 and 5.0, or none
  bool hostDialogHook = false;      // the host's own "dialog" function serves the built-in
  bool scriptEngineObject = false;  // the engine runs inside an automation object rather than a program of its own
};

inline bool IsScriptEngineObject(BDS& bds) { return bds.State<DialogFields>().scriptEngineObject; }

// ---- The variables that describe the running dialog: its name followed by an attribute ----

std::optional<std::string> DlgVarText(BDS& bds, std::string_view attribute);
std::optional<int> DlgVarInt(BDS& bds, std::string_view attribute);
std::optional<std::wstring> DlgHeaderText(BDS& bds, std::string_view attribute);

// ---- The variables of controls ----

// The text of "name" or "name[1, 2]"; nothing when it has none. Sets no error.
std::optional<std::wstring> DlgNamedText(BDS& bds, std::string_view reference);
// Nothing for a variable without a value; nothing, with the error word set, for a value without a text.
std::optional<std::wstring> DlgVariableText(BDS& bds, std::string_view name);

// Sets the error word, and records what was wrong in the settings file and the additional error text. With both an
// attribute and a text the report quotes that variable of the dialog; else it shows the one that is given.
Failure DialogErrorReport(BDS& bds, Message error, std::string_view attribute = {}, std::string_view text = {});
