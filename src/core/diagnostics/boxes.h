// The engine's message box and its error box. In log mode both write to the log file and answer as if the user had
// cancelled.
#pragma once

#include <string>
#include <string_view>

#include "core/bds.h"

// In log mode no one is there to answer a dialog or a prompt. Then this writes one entry that names it, such as
// `AskLine "Your name": cancelled, no one to answer`, and returns true, and the caller ends the dialog as its Cancel
// would without opening it. `kind` is the built-in that asks.
bool NoOneToAnswer(BDS& bds, std::string_view kind, std::string_view title);
bool NoOneToAnswer(BDS& bds, std::string_view kind, std::wstring_view title);

// Returns the button that was pressed.
int EngineMessageBox(BDS& bds, HWND owner, std::string_view text, std::string_view caption, UINT style = MB_OK);

// The box of Message, Pause and their like, for a script's own texts: a very long one is cut. The caller opens the
// ModalScope.
int ShowLongMessage(BDS& bds, HWND owner, std::string_view text, std::string_view caption, UINT style);
int ShowLongMessage(BDS& bds, HWND owner, std::wstring_view text, std::wstring_view caption, UINT style);

// The error's number, ":  " and its message, as error boxes show it.
std::string NumberedMessage(Message error);

// Records the error for LastError, and shows it unless ErrorMode hides it. `context` is normally the failing line.
// True, with the error word cleared, when the run goes on. Either way the additional error text is discarded.
bool ShowErrorBox(BDS& bds, Message error, Severity severity, std::string_view context);

// Shows an error that ends the run whatever ErrorMode says, and leaves it in the error word.
Failure ShowFatalError(BDS& bds, Message error, std::string_view context);

// The dialog alone, for errors whose text is not in the message table. True when the user chose to go on. The
// additional error text is shown with it, and then discarded.
bool ShowErrorDialog(BDS& bds, std::string_view message, Severity severity, std::string_view context);

// Tells of a failure inside an Execute statement, as IntControl 87 asks, and discards the additional error text.
// True when the run goes on.
bool ShowExecuteError(BDS& bds, std::string_view message);
