// Ctrl+C and Ctrl+Break, SIGQUIT, and output that cannot be written end a run from outside the script.
#pragma once

#include <windows.h>

#include "output.h"

// Ctrl+C and Ctrl+Break arrive on a thread of their own, and a failed write may happen on the output's. The engine is
// told on its own thread, when it next reads messages, through a window of that thread: after a statement, in every
// wait and in every dialog. The first Ctrl+C stops the run as Ctrl+Break does, unless the script asked for Ctrl+Break
// to be ignored; the next one ends the process at once with `killedStatus`. A Ctrl+C is heard from the moment the
// program's image is loaded, before any of its code runs, and one that comes before the run is kept for it.
//
// A thread of the host that ends while the program runs (under Wine SIGQUIT ends the one thread that receives it)
// ends the process at once with `killedStatus`: from the moment the image is loaded two watchers keep an eye on the
// main thread and on each other, and from this call on the output's thread too.
void WatchForStops(ConsoleOutput& output, DWORD killedStatus);

// The engine to tell, while it runs; null before and after. False when a Ctrl+C came before: the run must not start.
bool StopsGoTo(HGLOBAL engine);

// Whether Ctrl+C or Ctrl+Break stopped the run.
bool StoppedByUser();

// Whether a Ctrl+C or Ctrl+Break has come at all.
bool Interrupted();

// From here on threads end because the program ends.
void EndWatching();

// The engine writes a box into the log file `log` in batch mode, and no one would hear of it until the host next
// reads the log. The log is looked at every ConsoleOutput::kFlushDelay, and when it has grown, `print` is called on
// the engine's thread when it next reads messages.
void PrintBoxesAsLogged(HANDLE log, void (*print)());
