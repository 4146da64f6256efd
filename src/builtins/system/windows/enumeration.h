// The exported enumeration callbacks get nothing but the BDS, so the job that one of them serves is lent to the
// instance for the length of the enumeration.
#pragma once

#include "base/owners.h"
#include "core/bds.h"

template <class Job>
struct CurrentJob : AreaState {
  Job* job = nullptr;
};

// Makes `job` the one that callbacks serve until the end of the scope.
template <class Job>
Restorer<Job*> LendJob(BDS& bds, Job& job) {
  return {bds.State<CurrentJob<Job>>().job, &job};
}

inline LPARAM CallbackParameter(BDS& bds) { return reinterpret_cast<LPARAM>(&bds); }

// Enumerates the descendants of `parent` or, when that is null, the top-level windows.
template <class Job>
void Enumerate(BDS& bds, WNDENUMPROC callback, Job& job, HWND parent = nullptr) {
  const auto lent = LendJob(bds, job);
  parent ? EnumChildWindows(parent, callback, CallbackParameter(bds)) : EnumWindows(callback, CallbackParameter(bds));
}

// The body of a callback: `visit(job)` answers whether to go on. Without a job the enumeration ends.
template <class Job, class Visit>
BOOL ServeJob(LPARAM parameter, Visit visit) {
  BDS& bds = *reinterpret_cast<BDS*>(parameter);
  return CatchOutOfMemory(bds, [&] {
    Job* job = bds.State<CurrentJob<Job>>().job;
    return job && visit(*job);
  });
}
