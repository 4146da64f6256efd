// The Dialog formats 4.0 and 5.0, which are alike. Both functions read the variables of the dialog that is being
// opened.
#pragma once

#include "dialogs/simple/field_dialog.h"

// The value of the button that ended the dialog; 0 after Cancel, a failure or an exit request.
int RunDialogV5(BDS& bds);

// Nothing, with the error word set, for a bad definition.
std::optional<DlgBoxFields> DlgParseControlsV5(BDS& bds);
