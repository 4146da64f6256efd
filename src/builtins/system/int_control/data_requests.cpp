// The IntControl requests that concern files, times, random numbers and raw memory.
#include <cstring>

#include "base/memory_probes.h"
#include "base/paths.h"
#include "base/random.h"
#include "builtins/data/binary_buffers.h"
#include "builtins/files/copying.h"
#include "builtins/files/icons/icon_replacing.h"
#include "builtins/files/masks.h"
#include "builtins/files/open_files.h"
#include "builtins/system/int_control/int_control.h"
#include "core/values/conversion.h"

namespace {

template <int Settings::* Setting, int Highest>
void SetChoice(IntControlCall& request) {
  request.Exchange(request.bds.settings.*Setting, 0, Highest);
}

void ListHiddenFiles(IntControlCall& request) {
  request.Answer(std::exchange(request.bds.settings.fileListShowHidden, request.Int(1) != 0));
}

void SetListDelimiter(IntControlCall& request) {
  Settings& settings = request.bds.settings;
  const auto delimiter = request.Text(1);
  request.Answer(std::string(1, settings.fileListDelimiter));
  if (delimiter.size() > 1) return request.Fail(Message::IntControl29InvalidDelimiterCharacter);
  if (delimiter.empty()) return;
  settings.fileListDelimiter = delimiter[0];
  settings.fileListDelimiterWide = Widen(request.bds, delimiter)[0];
}

template <int Settings::* Setting>
void SetShareMode(IntControlCall& request) {
  constexpr int kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
  SetChoice<Setting, kShareAll>(request);
  if (request.Int(1) > kShareAll) request.Fail(Message::IntControl39InvalidShareMode);
}

void SetReadBufferSize(IntControlCall& request) {
  constexpr int kFitTheFile = -2;
  request.Exchange(request.bds.settings.fileReadBufferSize, request.Int(1) == kFitTheFile ? kFitTheFile : 0, INT_MAX);
}

// The full name that a delayed move gives to the source; nothing, with the error word set, when it cannot go there.
std::optional<std::wstring> MoveTarget(BDS& bds, const std::wstring& source, std::wstring_view given) {
  const std::wstring mapped = MapFileName(source, CopyFileSpec(given));
  if (mapped.empty()) return Fail(bds, Message::IntControl30ErrorParsingTargetSpec);
  std::wstring target = ExpandFullName(mapped);
  if (UpperCase(source[0]) != UpperCase(target[0])) return Fail(bds, Message::IntControl30CannotMoveFileDifferentDrive);
  if (!CopySpaceCheck(source, target)) return Fail(bds, Message::FileMoveInsufficientFreeSpaceTargetDrive);
  return target;
}

// Without a target the file is deleted.
void MoveAtRestart(IntControlCall& request) {
  const auto located = LocateFile(Widen(request.Text(1)));
  if (!located) return request.Fail(Message::IntControl30SourceFileNotFound);
  const std::wstring source = ExpandFullName(*located);
  const auto target = request.Text(2).empty() ? L"" : MoveTarget(request.bds, source, Widen(request.Text(2)));
  request.Answer(target && MoveFileExW(source.c_str(), NullIfEmpty<wchar_t>(*target),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT));
}

void ReplaceIcon(IntControlCall& request) {
  request.Answer(
      IconReplace(request.bds, Widen(request.Text(1)), Widen(request.Text(2)), request.Int(3), request.Int(4)));
}

void SystemFileHandle(IntControlCall& request) {
  request.Answer(IsOpenFile(request.bds, request.Int(1)) ? request.Int(1) : 0);
}

// Only a 32-bit process has its view of the file system redirected.
void Wow64FsRedirection(IntControlCall& request) { request.Answer(-1); }

void SeedGenerator(IntControlCall& request) {
  constexpr int kFromClock = -1;
  if (request.Int(1) >= 0) SeedRandom(request.Int(1));
  if (request.Int(1) == kFromClock) SeedRandomFromClock();
}

template <class T>
void AccessMemoryAs(IntControlCall& request) {
  enum { kRead, kWrite };
  void* address = ULongToPtr(request.Int(1));
  auto value = static_cast<T>(request.Int(4));
  if (request.Int(3) == kWrite) {
    if (SafeIsBadWritePtr(address, sizeof value)) return request.Fail(Message::IntControl32CannotWriteMemoryLocation);
    std::memcpy(address, &value, sizeof value);
  } else if (request.Int(3) == kRead) {
    if (SafeIsBadReadPtr(address, sizeof value)) return request.Fail(Message::IntControl32CannotReadMemoryLocation);
    std::memcpy(&value, address, sizeof value);
    request.Answer(value);
  } else {
    request.Fail(Message::IntControl32InvalidOperation);
  }
}

void AccessMemory(IntControlCall& request) {
  if (EqualsNoCase(request.Text(2), "BYTE")) return AccessMemoryAs<int8_t>(request);
  if (EqualsNoCase(request.Text(2), "WORD")) return AccessMemoryAs<uint16_t>(request);
  if (EqualsNoCase(request.Text(2), "LONG")) return AccessMemoryAs<int32_t>(request);
  request.Fail(Message::IntControl32InvalidDataType);
}

// Half of a longer address would name some other memory.
void BufferAddress(IntControlCall& request) {
  const BinBufSlot* buffer = FindBinBuf(request.bds, request.Int(1));
  const auto address = buffer ? reinterpret_cast<uintptr_t>(buffer->bytes) : 0;
  request.Answer(address <= UINT32_MAX ? static_cast<int>(address) : 0);
}

void Obsolete(IntControlCall& request) { request.Fail(Message::IntControl83ThisIntControlObsolete); }

const IntControlGroup kDataRequests = {
    {5, ListHiddenFiles},
    {29, SetListDelimiter},
    {30, MoveAtRestart},
    {32, AccessMemory},
    {37, ReplaceIcon},
    {39, SetShareMode<&Settings::readShareMode>},
    {40, SetShareMode<&Settings::writeShareMode>},
    {41, SetChoice<&Settings::fourDigitYears, 1>},
    {42, BufferAddress},
    {53, SetChoice<&Settings::fileLineEnd, 4>},
    {65, SetReadBufferSize},
    {81, SeedGenerator},
    {82, SeedGenerator},
    {83, Obsolete},
    {91, SetChoice<&Settings::fileMaskMode, 2>},
    {92, Wow64FsRedirection},
    {94, SystemFileHandle},
};

}  // namespace
