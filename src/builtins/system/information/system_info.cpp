// Facts about the computer, the process's environment, and program files.
#include "base/file_io.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/registry.h"
#include "builtins/system/information/computer_name.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/language/call.h"

namespace {

void NetInfo(Call& call) {
  if (call.Int(1) != 1) return call.Return(call.Int(1) == 0 ? "WINNT" : "");
  const auto order = ReadRegistryValue(HKEY_LOCAL_MACHINE,
                                       L"System\\CurrentControlSet\\Control\\NetworkProvider\\Order", L"ProviderOrder");
  std::string providers = order && order->type == REG_SZ ? Narrow(order->Text()) : "";
  if (providers.ends_with(',')) providers.pop_back();
  std::ranges::replace(providers, ',', call.bds.settings.fileListDelimiter);
  call.Return(providers);
}

void WinSysInfo(Call& call) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  call.Return(Format("%s\t%u\t%lu\t%lu\t%lu\t%lu\t%lu\t%u\t%u", Narrow(ComputerName().value_or(L"")).c_str(),
                     system.wProcessorArchitecture, system.dwPageSize, static_cast<DWORD>(system.dwActiveProcessorMask),
                     system.dwNumberOfProcessors, system.dwProcessorType, system.dwAllocationGranularity,
                     system.wProcessorLevel, system.wProcessorRevision));
}

std::optional<uint64_t> MemoryFigure(int request) {
  MEMORYSTATUSEX memory{.dwLength = sizeof memory};
  GlobalMemoryStatusEx(&memory);
  const uint64_t freePercent = 100 - memory.dwMemoryLoad;
  const std::pair<int, uint64_t> figures[] = {
      {0, memory.ullAvailPageFile + memory.ullAvailPhys},
      {1, memory.ullAvailVirtual},
      {2, freePercent},
      {3, freePercent},
      {4, freePercent},
      {10, memory.dwMemoryLoad},
      {11, memory.ullTotalPhys},
      {12, memory.ullAvailPhys},
      {13, memory.ullTotalPageFile},
      {14, memory.ullAvailPageFile},
      {15, memory.ullTotalVirtual},
      {16, memory.ullAvailVirtual},
      {17, memory.ullAvailExtendedVirtual},
  };
  for (const auto& [number, figure] : figures) {
    if (number == request) return figure;
  }
  return std::nullopt;
}

void WinResources(Call& call) {
  constexpr int kLargeAsText = 1;
  const auto figure = MemoryFigure(call.Int(1));
  if (!figure) return call.Fail(Message::WinResourcesInvalidRequestNumber);
  if (*figure <= INT_MAX) return call.Return(*figure);
  call.Int(2) == kLargeAsText ? call.Return(IntToText(static_cast<int64_t>(*figure)))
                              : call.Return(static_cast<double>(*figure));
}

void EnvironmentGet(Call& call) {
  const CText<char> name = call.Text<char>(1);
  if (name.size() > kLongestVariableText) return call.Return("");
  call.Return(
      QueryText<char>([&](char* buffer, DWORD size) { return GetEnvironmentVariableA(name.c_str(), buffer, size); }));
}

void EnvironSet(Call& call) {
  const CText<char> name = call.Text<char>(1);
  const CText<char> value = call.Text<char>(2);
  if (name.size() > kLongestVariableText || value.size() > kLongestVariableText) return call.Return(0);
  call.Return(SetEnvironmentVariableA(name.c_str(), NullIfEmpty(value)));
}

void EnvItemize(Call& call) {
  const Owned<wchar_t*, FreeEnvironmentStringsW> block(GetEnvironmentStringsW());
  std::wstring list;
  for (CText<wchar_t> entry = block.Get(); !entry.empty(); entry = entry.c_str() + entry.size() + 1) {
    (list += entry) += '\n';
  }
  call.Return(Narrow(list));
}

void HostVersion(Call& call) { CallExtenderFunction(call.bds, kFirstHostId + 1, call.Result()); }

void EngineVersion(Call& call) { call.Return(MessageText(Message::EngineVersion)); }

enum ExeType { kNoProgram, kDos, kLinear, kWindows16, kWindows32 = 10, kWindows64 = 20, kUnknownFormat = 99 };

// The 64 bytes at an offset, seen as a DOS header. Every kind of header begins with its signature.
std::optional<IMAGE_DOS_HEADER> HeaderAt(HANDLE file, DWORD offset) {
  IMAGE_DOS_HEADER header;
  const auto read =
      SeekTo(file, offset) ? ReadChunk(file, {reinterpret_cast<char*>(&header), sizeof header}) : std::nullopt;
  return read && read->size() == sizeof header ? std::optional(header) : std::nullopt;
}

void ExeTypeInfo(Call& call) {
  const std::wstring name = Widen(call.Text<char>(1));
  const UniqueHandle file = OpenForReading(name);
  if (!file) return call.Fail(Message::ExeTypeInfoCannotLocateFile);
  const auto dos = HeaderAt(file.Get(), 0);
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return call.Return(+kNoProgram);
  const auto newer = dos->e_lfarlc >= sizeof *dos ? HeaderAt(file.Get(), dos->e_lfanew) : std::nullopt;
  if (!newer) return call.Return(+kDos);
  if (newer->e_magic == IMAGE_VXD_SIGNATURE) return call.Return(+kLinear);
  if (newer->e_magic == IMAGE_OS2_SIGNATURE) return call.Return(+kWindows16);
  if (DWORD type; newer->e_magic == IMAGE_NT_SIGNATURE) {
    return call.Return(GetBinaryTypeW(name.c_str(), &type) && type == SCS_64BIT_BINARY ? +kWindows64 : +kWindows32);
  }
  EngineMessageBox(call.bds, call.bds.host.window, IntToText(newer->e_magic),
                   MessageText(Message::ValidButUnrecognizedExe), MB_SETFOREGROUND);
  call.Return(+kUnknownFormat);
}

const PostingBuiltinGroup kSystemInfoBuiltins = {
    {Keyword::Environment, EnvironmentGet}, {Keyword::EnvironSet, EnvironSet},     {Keyword::EnvItemize, EnvItemize},
    {Keyword::ExeTypeInfo, ExeTypeInfo},    {Keyword::NetInfo, NetInfo},           {Keyword::Version, HostVersion},
    {Keyword::VersionDll, EngineVersion},   {Keyword::WinResources, WinResources}, {Keyword::WinSysInfo, WinSysInfo},
};

}  // namespace
