// What the engine tells a host that has asked to follow the run. Each does nothing unless its bit is set.
#pragma once

#include <string>

#include "core/bds.h"

enum class Crossing { Failed = -1, Left = 0, Entered = 1 };

void SendPollNotice(BDS& bds);
void SendLineNotice(BDS& bds);
void SendCallNotice(BDS& bds, const std::string& file, int nesting, Crossing crossing);
void SendFileChangeNotice(BDS& bds, Crossing crossing);
