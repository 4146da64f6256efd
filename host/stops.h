// Ctrl+C and Ctrl+Break, and output that cannot be written, end a run from outside the script.
#pragma once

#include <windows.h>

#include "output.h"

// Ctrl+C and Ctrl+Break arrive on a thread of their own, and a failed write may happen on the output's. The engine is
// told on its own thread, when it next reads messages, through a window of that thread: after a statement, in every
// wait and in every dialog. The first Ctrl+C stops the run as Ctrl+Break does, unless the script asked for Ctrl+Break
// to be ignored; the next one ends the process at once with `killedStatus`.
void WatchForStops(ConsoleOutput& output, DWORD killedStatus);

// The engine to tell, while it runs; null before and after.
void StopsGoTo(HGLOBAL engine);

// Whether Ctrl+C or Ctrl+Break stopped the run.
bool StoppedByUser();
