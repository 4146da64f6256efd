// The .NET runtime in the process, and an instance's application domain in it.
#pragma once

#include "automation/dotnet/reflection.h"
#include "core/bds.h"

// Reached through BDS::State. False means that the error word is set.
class CDotNet : public AreaState {
 public:
  // Starts the runtime and makes the domain, unless that has been done.
  bool Initialize(BDS& bds);
  bool LoadAssembly(BDS& bds, std::wstring_view name);
  // Unloads the domain. The runtime cannot leave the process.
  void Terminate();

  bool IsInitialized() const { return static_cast<bool>(runtime_); }
  const ClrDomain& Domain() const { return domain_; }

  // Empty for the newest runtime, and for the engine's folder.
  std::wstring version;
  std::wstring baseFolder;

 private:
  HRESULT CreateDomain(ClrRuntimeHost& runtime);

  ComPtr<ClrRuntimeHost> runtime_;
  ClrDomain domain_;
};

// Records the failure and its exception. `general` is the message unless the status has a more telling one.
Failure FailClr(BDS& bds, const ClrOutcome& outcome, const char* operation, Message general);

// A wrapper for a VT_UNKNOWN that holds a .NET object; null for any other, and while the instance has no domain.
ComPtr<IDispatch> WrapClrObject(BDS& bds, const VARIANT& unknown);
