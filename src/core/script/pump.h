// The message pump and the waits that are built on it. Script code can run inside any of these.
#pragma once

#include <utility>

#include "core/bds.h"

void PumpMessages(BDS& bds);
void PumpMessagesNoDelay(BDS& bds);
// Each pump also yields the processor, which lets another program catch up.
void PumpRepeatedly(BDS& bds, int times);

// By the keyboard, or by the messages that this thread has read.
bool IsKeyHeld(int key);

// Turns Ctrl+Break into the exit request, and sends the poll notice.
void PollBreakKey(BDS& bds);

enum class WaitResult { Signalled, TimedOut, Interrupted };

// Pumps until the object, if any, is signalled, the time is up or an exit is requested. The time may be INFINITE.
WaitResult WaitPumping(BDS& bds, HANDLE object, DWORD milliseconds);

void TimedMessageWait(BDS& bds, DWORD milliseconds);

// The pump between two statements. It costs a hundred statements, so it is left out while the clock has not moved
// and nothing has arrived. Only a statement that could have posted a message asks whether anything waits in the
// queue; under Wine that is one request to its server, where a pump makes two and yields twice.
inline void PumpBetweenStatements(BDS& bds) {
  const bool hasArrived = std::exchange(bds.run.mayHavePosted, false) && HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0;
  if (GetTickCount() == bds.run.lastPumpTick && !hasArrived && !(bds.host.noticeBits & ORN_NOTIFY_POLL)) return;
  bds.run.fastPumping ? PumpMessagesNoDelay(bds) : PumpMessages(bds);
}
