// Dialog procedures as the handlers of events. A procedure gets an event as one object, with the members identifier,
// eventname, count, parameters(number).value and return.
#pragma once

#include <functional>
#include <string>

#include "core/bds.h"

// Runs the dialog's procedure with that object as its fourth argument. False when the procedure was not run.
using DialogProcedureCall = std::function<bool(BDS& bds, Value&& eventInfo)>;

// Sends an event of the object value, which must be kept, to a dialog. False with the error word set.
bool AddDialogEvent(BDS& bds, Value& object, const std::wstring& eventName, std::string_view procedureName,
                    int identifier, DialogProcedureCall procedure);
