// TODO: the line prompt.
#include "core/hooks.h"

std::optional<std::string> AskAuthorizationCode(BDS& bds) { return Fail(bds, Message::Cancel); }
