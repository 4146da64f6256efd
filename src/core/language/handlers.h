// The cancel and error handlers that IntControl 72 and 73 install. All of these look at the error word.
#pragma once

#include "core/language/statements.h"

// True, with the error word cleared, when the handler has taken over.
bool RunCancelHandler(BDS& bds, ScriptRun& run);
bool RunErrorHandler(BDS& bds, ScriptRun& run);

// For an assignment whose right-hand side has failed: when a handler function is installed and handles the failure,
// gives the value that it left in element 11 of qxerrorarray.
bool AskHandlerForValue(BDS& bds, Value& value);

// Describes the error or Cancel in qxerrorarray and, for handlers that are not functions, in the scalar variables too.
enum class ErrorVariables { ArrayOnly, All };
void SetErrorVariables(BDS& bds, ErrorVariables which);

// Whether the error stands for the number in the extra code and the text in extenderErrorText.
bool CarriesOwnText(Message error);
