// What the built-ins that address a running dialog share.
#pragma once

#include "core/language/call.h"
#include "dialogs/script/dialog_record.h"

enum class ObjectRequestNumber { AddEvent = 1, RemoveEvent, GetControl, LoadPicture };

// The dialog of the first argument, or null.
inline DialogRecord* DialogOf(const Call& call) {
  return DialogRecord::Of(call.bds, static_cast<HWND>(LongToHandle(call.Int(1))));
}

// Null, with the error reported, when there is no such control.
Control* RequireNumbered(const DialogRecord& dialog, int number);
Control* RequireNamed(const DialogRecord& dialog, Value& name);

// For a request that needs optional arguments. False with the error reported.
bool RequireArguments(Call& call, int count);

Failure ReportNumber(BDS& bds, Message error, int number);
// Names the variable that the value came from, if any. Always false.
bool ReportBadValue(BDS& bds, Message error, const Value& value);
