#pragma once

#include <windows.h>

#include <string>

#include "base/module.h"
#include "core/message.h"

// The text of a message, from the user's language file when that has it, else from the string table. Empty when there
// is no such message. A language file can say anything, so the text must never serve as a printf format.
std::string MessageText(Message message, HINSTANCE module = EngineModule());

// The text with its first "%d" replaced by the number.
std::string MessageText(Message message, int number);

// Looks again at which language is chosen.
void ReloadMessageLanguage();
