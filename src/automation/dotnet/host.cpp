#include "automation/dotnet/host.h"

#include "automation/com_errors.h"
#include "automation/dotnet/wrapper.h"
#include "automation/type_information.h"
#include "base/file_io.h"
#include "base/module.h"
#include "base/paths.h"

namespace {

// Empty when the library is too old to list them.
std::wstring NewestRuntime(HMODULE library) {
  constexpr DWORD kMaxVersionLength = 64;
  const auto create = FindExport<HRESULT WINAPI(REFCLSID, REFIID, void**)>(library, "CLRCreateInstance");
  ComPtr<ClrMetaHost> metaHost;
  ComPtr<IEnumUnknown> runtimes;
  if (create) create(kMetaHostClass, __uuidof(ClrMetaHost), metaHost.ReceiveVoid());
  if (metaHost) metaHost->EnumerateInstalledRuntimes(runtimes.Receive());

  std::wstring newest;
  ULONG fetched = 0;
  for (ComPtr<IUnknown> runtime; runtimes && runtimes->Next(1, runtime.Receive(), &fetched) == S_OK;) {
    const auto info = ComPtr<ClrRuntimeInfo>::Query(runtime.Get());
    wchar_t version[kMaxVersionLength]{};
    DWORD length = kMaxVersionLength;
    if (info && SUCCEEDED(info->GetVersionString(version, &length)) && lstrcmpW(version, newest.c_str()) > 0) {
      newest = version;
    }
  }
  return newest;
}

// S_FALSE when the runtime was running already.
HRESULT LoadClrRuntime(std::wstring version, ComPtr<ClrRuntimeHost>& runtime) {
  constexpr DWORD kConcurrentGcAndSingleDomain = 3;
  using Bind = HRESULT WINAPI(const wchar_t*, const wchar_t*, DWORD, REFCLSID, REFIID, void**);
  const NoCriticalErrorBoxes quiet;
  UniqueModule library(LoadLibraryA("MSCorEE.dll"));
  if (!library) return E_NOTIMPL;
  if (version.empty()) version = NewestRuntime(library.Get());
  const auto bind = FindExport<Bind>(library.Get(), "CorBindToRuntimeEx");
  if (!bind) return TYPE_E_CANTLOADLIBRARY;
  const HRESULT status = bind(version.empty() ? nullptr : version.c_str(), L"wks", kConcurrentGcAndSingleDomain,
                              kRuntimeHostClass, __uuidof(ClrRuntimeHost), runtime.ReceiveVoid());
  // The runtime's code must stay for as long as the runtime does.
  if (SUCCEEDED(status)) library.Release();
  return Filled(status, runtime);
}

std::wstring EngineFolder() {
  const std::wstring file = ModuleFileName(EngineModule());
  return file.substr(0, file.find_last_of(L"\\/"));
}

}  // namespace

HRESULT CDotNet::CreateDomain(ClrRuntimeHost& runtime) {
  const UniqueBstr folder = MakeBstr(baseFolder.empty() ? EngineFolder() : baseFolder);
  const std::wstring name = Widen(Format("QxAppDomain_%lu", GetCurrentThreadId()));
  ComPtr<IUnknown> setup;
  ComPtr<ClrDomainSetup> settings;
  ComPtr<IUnknown> domain;
  HRESULT status = runtime.CreateDomainSetup(setup.Receive());
  if (SUCCEEDED(status)) status = QueryInto(setup.Get(), settings);
  if (SUCCEEDED(status)) status = settings->PutApplicationBase(folder.Get());
  if (SUCCEEDED(status)) status = runtime.CreateDomainEx(name.c_str(), setup.Get(), domain.Receive());
  if (SUCCEEDED(status)) status = QueryInto(domain.Get(), domain_.domain);
  if (FAILED(status)) return status;
  return Filled(domain_.domain->Load(MakeBstr(L"mscorlib").Get(), domain_.mscorlib.Receive()), domain_.mscorlib);
}

bool CDotNet::Initialize(BDS& bds) {
  if (IsInitialized()) return true;
  HRESULT status = LoadClrRuntime(version, runtime_);
  if (status == S_OK) status = runtime_->Start();
  if (SUCCEEDED(status)) status = CreateDomain(*runtime_.Get());
  if (SUCCEEDED(status)) return true;
  const ClrOutcome outcome(status);
  Terminate();
  return FailClr(bds, outcome, "CDotNet::Initialize", Message::ClrRuntimeLoadFailed);
}

bool CDotNet::LoadAssembly(BDS& bds, std::wstring_view name) {
  ComPtr<ClrAssembly> assembly;
  const HRESULT status = Filled(domain_.domain->Load(MakeBstr(name).Get(), assembly.Receive()), assembly);
  return SUCCEEDED(status) || FailClr(bds, status, "CDotNet::LoadAssembly", Message::ClrAssemblyLoadFailed);
}

void CDotNet::Terminate() {
  domain_.mscorlib.Reset();
  if (domain_.domain) runtime_->UnloadDomain(domain_.domain.Get());
  domain_.domain.Reset();
  runtime_.Reset();
}

Failure FailClr(BDS& bds, const ClrOutcome& outcome, const char* operation, Message general) {
  RecordComException(bds, "CLR Error", outcome.source.Get(), outcome.message.Get());
  const Message mapped = MapComError(outcome.status, operation);
  return Fail(bds, mapped == Message::ComErrorCodeNotRecognized || mapped == Message::ComException ? general : mapped);
}

ComPtr<IDispatch> WrapClrObject(BDS& bds, const VARIANT& unknown) {
  const CDotNet& host = bds.State<CDotNet>();
  ComPtr<IDispatch> wrapper;
  if (!host.IsInitialized()) return wrapper;
  if (auto type = RuntimeTypeOf(unknown.punkVal)) MakeClrWrapper(host.Domain(), unknown, std::move(type), wrapper);
  return wrapper;
}
