// From HRESULTs and exceptions to messages, with a record of each failure in the settings file.
#pragma once

#include "core/bds.h"

// The HRESULTs of the engine's own .NET host.
constexpr auto kClrTypeNotFound = static_cast<HRESULT>(0x80045848);
constexpr auto kClrSignatureNotFound = static_cast<HRESULT>(0x80045851);

// Records the failure of the named operation, and gives the message for it.
Message MapComError(HRESULT status, const char* operation);
inline Failure FailCom(BDS& bds, HRESULT status, const char* operation) {
  return Fail(bds, MapComError(status, operation));
}

// Records an exception in that section of the settings file, and adds it to the additional error text.
void RecordComException(BDS& bds, const char* section, BSTR source, BSTR description);

// Owns the texts that a server puts into it.
struct ExceptionInfo : EXCEPINFO {
  ExceptionInfo() : EXCEPINFO{} {}
  ExceptionInfo(const ExceptionInfo&) = delete;
  ~ExceptionInfo();
};

// Records what the server has to say about a failed Invoke. False when it says nothing.
bool RecordServerException(BDS& bds, HRESULT status, ExceptionInfo& exception);

// Describes the pending error to a server that has called the engine. False when there is nothing to describe.
bool FillExcepInfo(BDS& bds, EXCEPINFO* exception, HRESULT code);
