// What the core needs from the areas above it. Each area defines its own group.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/bds.h"

class Call;

// ---- builtins/system ----

// Which of the two activation settings picks the method.
enum class Activation { EngineDialog, ScriptWindow };
bool ForceForegroundWindow(BDS& bds, HWND window, Activation which = Activation::EngineDialog);

// Lifts the input blocking of IgnoreInput, so that the user can answer a box, or puts it back.
void SuspendIgnoreInput(BDS& bds, bool suspend);
// Lifts it for good, at teardown, without allocating.
void EndIgnoreInput(BDS& bds);

// Starts the sound of a system event when Sounds is on and the engine is not in log mode.
void PlayEngineSound(BDS& bds, const char* event);

// ---- automation ----

// Both are false for a value without the VARIANT flag.
bool IsBstrValue(const ValueCell& value);
bool HoldsSafeArray(const ValueCell& value);

// These take values with the VARIANT flag. A failure sets the error word.
void FreeValueVariant(ValueCell& value);
bool CopyValueVariant(BDS& bds, const ValueCell& from, VARIANT& to);
bool ValueNeedsFloat(const ValueCell& value);
bool CoerceValueType(BDS& bds, uint32_t scriptType, Value& value);
bool CoerceToNaturalType(BDS& bds, Value& value);
int CmdArrInfoSafeArray(BDS& bds, const ValueCell& value, int request);

bool ValueToVariantInPlace(BDS& bds, Value& value);
std::string GetVarTypeName(VARTYPE type);

// With "[" as the current token, for a variable that holds a safe array. Get leaves "]" current; Put carries out the
// whole assignment.
bool ComArrayElementGet(BDS& bds, const Origin& variable, Value& result);
bool ComArrayElementPut(BDS& bds, const Origin& variable, Value& result);

// Gives the next element of a ForEach loop over any value; false at the end, or with the error word set. `position`
// is null on the first pass.
bool ComForEachNext(BDS& bds, const ValueCell& collection, std::unique_ptr<Enumeration>& position, Value& element);

// ---- dialogs ----

// Nothing, with the error word set, when the user cancels.
std::optional<std::string> AskAuthorizationCode(BDS& bds);

// ---- extensions ----

// A script's call of a host or extender function.
void CallExtenderFunction(Call& call);

// Calls a host function (kFirstHostId + row) or sends a notice. Notices carry numbers in place of some texts.
using HostTexts = std::array<const char*, 5>;
constexpr HostTexts kNoHostTexts = {"", "", "", "", ""};
bool CallExtenderFunction(BDS& bds, int id, Value& result, const HostTexts& texts = kNoHostTexts);
