// Asking the user before a copy or a move replaces a file.
#pragma once

#include <string>

#include "core/bds.h"

// The buttons of the dialog. Those from OverwriteAll on hold for the rest of a built-in's files.
enum class OverwriteAnswer {
  Ask,
  Overwrite,
  UseNewer,
  UseOlder,
  Skip,
  OverwriteAll = 101,
  UseNewerAll,
  UseOlderAll,
  Cancel
};

enum class OverwriteDecision { GoAhead, Skip, Cancel, NoSource };

// Shows the dialog when the target exists and no earlier answer holds; `answer` keeps the user's choice for the next
// file. In log mode, where nobody could answer, that counts as Cancel.
OverwriteDecision ConfirmOverwrite(BDS& bds, OverwriteAnswer& answer, const std::wstring& source,
                                   const std::wstring& target);
