#include "base/file_io.h"

#include <algorithm>
#include <tuple>

namespace {

DWORD ChunkSize(size_t remaining) { return static_cast<DWORD>(std::min<size_t>(remaining, 1 << 24)); }

}  // namespace

UniqueHandle OpenForReading(CText<wchar_t> name, DWORD share) {
  return UniqueHandle(
      CreateFileW(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

UniqueHandle OpenForWriting(CText<wchar_t> name, DWORD disposition, DWORD share) {
  return UniqueHandle(
      CreateFileW(name.c_str(), GENERIC_WRITE, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::optional<uint64_t> FileHandleSize(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return std::nullopt;
  return size.QuadPart;
}

std::optional<BY_HANDLE_FILE_INFORMATION> FileIdentity(CText<wchar_t> name) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const UniqueHandle file(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return info;
}

bool IsSameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return std::tie(a.dwVolumeSerialNumber, a.nFileIndexHigh, a.nFileIndexLow) ==
         std::tie(b.dwVolumeSerialNumber, b.nFileIndexHigh, b.nFileIndexLow);
}

std::optional<std::string> ReadAll(HANDLE file) {
  const auto size = FileHandleSize(file);
  if (!size) return std::nullopt;
  std::string bytes(*size, '\0');
  DWORD count = 0;
  for (size_t done = 0; done < bytes.size(); done += count) {
    if (!ReadFile(file, &bytes[done], ChunkSize(bytes.size() - done), &count, nullptr) || count == 0) {
      return std::nullopt;
    }
  }
  return bytes;
}

std::optional<std::string> ReadWholeFile(CText<wchar_t> name) {
  const UniqueHandle file = OpenForReading(name);
  return file ? ReadAll(file.Get()) : std::nullopt;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  for (DWORD count = 0; !bytes.empty(); bytes.remove_prefix(count)) {
    if (!WriteFile(file, bytes.data(), ChunkSize(bytes.size()), &count, nullptr) || count == 0) return false;
  }
  return true;
}

bool AppendToFile(CText<wchar_t> name, std::string_view bytes) {
  const UniqueHandle file = OpenForWriting(name, OPEN_ALWAYS);
  if (!file) return false;
  SetFilePointerEx(file.Get(), {}, nullptr, FILE_END);
  return WriteAll(file.Get(), bytes);
}

std::optional<std::string_view> ReadChunk(HANDLE file, std::span<char> buffer) {
  DWORD count = 0;
  if (!ReadFile(file, buffer.data(), ChunkSize(buffer.size()), &count, nullptr)) return std::nullopt;
  return std::string_view(buffer.data(), count);
}

bool SeekTo(HANDLE file, uint64_t offset) {
  return SetFilePointerEx(file, {.QuadPart = static_cast<LONGLONG>(offset)}, nullptr, FILE_BEGIN);
}

bool SetAttributesAndWriteTime(HANDLE file, DWORD attributes, const FILETIME& written) {
  FILE_BASIC_INFO info{};
  info.LastWriteTime.LowPart = written.dwLowDateTime;
  info.LastWriteTime.HighPart = static_cast<LONG>(written.dwHighDateTime);
  info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

std::optional<uint64_t> FreeBytesAt(const std::wstring& folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(NullIfEmpty<wchar_t>(folder), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::optional<uint64_t> FreeBytesOfVolume(HANDLE file) {
  // The size record of a volume as the system's own call gives it.
  struct FullSize {
    LARGE_INTEGER totalUnits, callerAvailableUnits, actualAvailableUnits;
    ULONG sectorsPerUnit, bytesPerSector;
  };
  struct IoStatus {
    void* status;
    ULONG_PTR information;
  };
  using QueryVolume = LONG NTAPI(HANDLE, IoStatus*, void*, ULONG, int);
  constexpr int kFullSizeInformation = 7;
  static const auto query = FindExport<QueryVolume>(GetModuleHandleW(L"ntdll"), "NtQueryVolumeInformationFile");
  FullSize size{};
  IoStatus io{};
  if (!query || query(file, &io, &size, sizeof size, kFullSizeInformation) < 0) return std::nullopt;
  return uint64_t(size.callerAvailableUnits.QuadPart) * size.sectorsPerUnit * size.bytesPerSector;
}
