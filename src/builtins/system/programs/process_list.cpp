#include "builtins/system/programs/process_list.h"

#include <tlhelp32.h>
#include <winperf.h>

#include <cstring>

#include "base/item_list.h"
#include "base/owners.h"
#include "base/utf16_bytes.h"

namespace {

constexpr size_t kFirstBufferSize = 16384;
constexpr size_t kMaxProcessName = 259;

// The performance data changes size between two calls and does not tell how much room it needs.
LSTATUS ReadGrowingValue(HKEY key, const wchar_t* name, std::string& bytes) {
  for (bytes.resize(kFirstBufferSize);; bytes.resize(2 * bytes.size())) {
    DWORD size = static_cast<DWORD>(bytes.size());
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (status == ERROR_MORE_DATA) continue;
    bytes.resize(status == ERROR_SUCCESS ? size : 0);
    return status;
  }
}

// Pairs of an index and an English name, each ended by a zero.
std::wstring ReadCounterNames() {
  constexpr wchar_t kNamesKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009\\";
  UniqueKey key;
  std::string bytes;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kNamesKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS) {
    ReadGrowingValue(key.Get(), L"Counter", bytes);
  }
  return BytesToUtf16(bytes);
}

// 0 for a name that is not there.
DWORD GetMyCounterIndex(std::wstring_view names, std::wstring_view wanted) {
  const auto items = SplitItems(names, std::wstring_view(L"\0", 1));
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i + 1] == wanted) return TextToInt(items[i]);
  }
  return 0;
}

// The list of names is long, so an instance reads it once, and only when it is needed.
struct CounterIndexes : AreaState {
  CounterIndexes() {
    const std::wstring names = ReadCounterNames();
    process = GetMyCounterIndex(names, L"Process");
    processId = GetMyCounterIndex(names, L"ID Process");
  }

  DWORD process;
  DWORD processId;
};

// Performance data comes from providers outside the system, so no offset in it is trusted.
template <class Record>
std::optional<Record> RecordAt(std::string_view data, size_t offset) {
  if (offset > data.size() || data.size() - offset < sizeof(Record)) return std::nullopt;
  Record record;
  std::memcpy(&record, data.data() + offset, sizeof record);
  return record;
}

std::optional<DWORD> FindCounterOffset(std::string_view object, const PERF_OBJECT_TYPE& header, DWORD index) {
  size_t at = header.HeaderLength;
  for (DWORD i = 0; i < header.NumCounters; ++i) {
    const auto counter = RecordAt<PERF_COUNTER_DEFINITION>(object, at);
    if (!counter || counter->ByteLength == 0) break;
    if (counter->CounterNameTitleIndex == index && counter->CounterOffset != MAXDWORD) return counter->CounterOffset;
    at += counter->ByteLength;
  }
  return std::nullopt;
}

// Each instance is followed by the block of its counters.
std::optional<ProcessList> ReadInstances(std::string_view object, const PERF_OBJECT_TYPE& header, DWORD idOffset) {
  ProcessList processes;
  size_t at = header.DefinitionLength;
  for (LONG i = 0; i < header.NumInstances; ++i) {
    const auto instance = RecordAt<PERF_INSTANCE_DEFINITION>(object, at);
    if (!instance || instance->ByteLength == 0 || instance->NameOffset > object.size() - at) return std::nullopt;
    const auto counters = RecordAt<PERF_COUNTER_BLOCK>(object, at + instance->ByteLength);
    const auto id = RecordAt<DWORD>(object, at + instance->ByteLength + idOffset);
    if (!counters || !id) return std::nullopt;
    const std::wstring name = BytesToUtf16(object.substr(at + instance->NameOffset, instance->NameLength));
    processes.push_back({*id, std::wstring(Truncated(UpToTerminator<wchar_t>(name), kMaxProcessName))});
    at += size_t{instance->ByteLength} + counters->ByteLength;
  }
  return processes;
}

std::optional<ProcessList> ListFromPerformanceData(BDS& bds, Tell tell) {
  const CounterIndexes& indexes = bds.State<CounterIndexes>();
  if (indexes.process == 0 || indexes.processId == 0) return std::nullopt;

  std::string data;
  const UniqueKey key(HKEY_PERFORMANCE_DATA);
  if (const LSTATUS status = ReadGrowingValue(key.Get(), Widen(IntToText(indexes.process)).c_str(), data)) {
    ReportLastError(bds, status, "RegQueryValueEx", tell);
    return std::nullopt;
  }
  const auto block = RecordAt<PERF_DATA_BLOCK>(data, 0);
  if (!block || block->NumObjectTypes == 0) return std::nullopt;
  const auto header = RecordAt<PERF_OBJECT_TYPE>(data, block->HeaderLength);
  if (!header || header->ObjectNameTitleIndex != indexes.process) return std::nullopt;

  const std::string_view object = std::string_view(data).substr(block->HeaderLength);
  const auto idOffset = FindCounterOffset(object, *header, indexes.processId);
  if (idOffset) return ReadInstances(object, *header, *idOffset);
  ReportLastError(bds, ERROR_SUCCESS, "'Performance counter not found'", tell);
  return std::nullopt;
}

std::wstring WithoutExe(std::wstring_view name) {
  constexpr std::wstring_view kExe = L".exe";
  const bool isExe = name.size() > kExe.size() && EqualsNoCase(name.substr(name.size() - kExe.size()), kExe);
  return std::wstring(isExe ? name.substr(0, name.size() - kExe.size()) : name);
}

std::optional<ProcessList> ListFromSnapshot(BDS& bds, Tell tell) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) {
    ReportLastError(bds, GetLastError(), "CreateToolhelp32Snapshot", tell);
    return std::nullopt;
  }
  ProcessList processes;
  PROCESSENTRY32W entry{.dwSize = sizeof entry};
  for (bool more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    processes.push_back({entry.th32ProcessID, WithoutExe(entry.szExeFile)});
  }
  return processes;
}

}  // namespace

std::optional<ProcessList> ListProcesses(BDS& bds, Tell tell) {
  if (auto processes = ListFromPerformanceData(bds, tell)) return processes;
  return ListFromSnapshot(bds, tell);
}
