// Opening the support page from the error dialog.
#pragma once

#include <optional>
#include <string>

#include "core/bds.h"

// Nothing when the system has no way to open web pages. The program is empty when the shell needs no help.
std::optional<std::string> GetBrowserCommand();

// Gives up silently when the page cannot be opened.
void OpenUrl(BDS& bds, const std::string& browser, const std::string& address);
