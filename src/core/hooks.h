// The services that the core calls in the areas above it. Each area defines its own group. What the core asks of the
// values that automation owns goes through core/values/foreign_values.h instead.
#pragma once

#include <array>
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
