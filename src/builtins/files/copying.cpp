// Copying, moving, appending, renaming and deleting the files of a list.
#include "builtins/files/copying.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/attributes.h"
#include "builtins/files/directory_entries.h"
#include "builtins/files/disks.h"
#include "builtins/files/file_list.h"
#include "builtins/files/masks.h"
#include "builtins/files/overwrite.h"
#include "builtins/files/ports.h"
#include "builtins/files/replacing.h"
#include "builtins/files/sizes.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"

namespace {

constexpr size_t kAppendChunkBytes = 28672;
constexpr size_t kMaxAttributeLetters = 8;

using FilePairCallback = std::function<bool(const std::wstring& source, const std::wstring& target)>;

bool ForEachFilePair(BDS& bds, std::wstring_view sources, std::wstring_view target, const FilePairCallback& callback) {
  const std::wstring mask = CopyFileSpec(target);
  return ProcessFileList(bds, sources, {},
                         [&](const std::wstring& source) { return callback(source, MapFileName(source, mask)); });
}

void ForEachFilePair(Call& call, const FilePairCallback& callback) {
  call.Return(ForEachFilePair(call.bds, call.Text<wchar_t>(1), call.Text<wchar_t>(2), callback));
}

// ---- Copying and moving ----

// Copies the rest of one file to another through a buffer of `chunkBytes`, which starts small: most files are, and a
// large block costs the system more to give and take back than a small file costs to copy.
bool CopyRest(HANDLE from, HANDLE to, size_t chunkBytes = kAppendChunkBytes) {
  constexpr size_t kFirstChunkBytes = 64 << 10;
  std::vector<char> buffer(std::min(chunkBytes, kFirstChunkBytes));
  for (;;) {
    const auto chunk = ReadChunk(from, buffer);
    if (!chunk || !WriteAll(to, *chunk)) return false;
    if (chunk->empty()) return true;
    if (chunk->size() == buffer.size() && buffer.size() < chunkBytes) buffer = std::vector<char>(chunkBytes);
  }
}

// As the system copies a file: its bytes, its read-only, hidden, system and archive attributes and the time it was
// last written. Into the file that is open, or else into one made under the name.
bool CopyFileAsIs(const std::wstring& source, const std::wstring& target, HANDLE into) {
  constexpr DWORD kCopiedAttributes =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  constexpr size_t kCopyChunkBytes = 1 << 20;
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const UniqueHandle from = OpenForReading(source, kShareAll);
  FILE_BASIC_INFO info;
  if (!from || !GetFileInformationByHandleEx(from.Get(), FileBasicInfo, &info, sizeof info)) return false;
  const DWORD attributes = info.FileAttributes & kCopiedAttributes;
  const FILETIME written = {info.LastWriteTime.LowPart, static_cast<DWORD>(info.LastWriteTime.HighPart)};
  UniqueHandle opened;
  if (!into) {
    opened = UniqueHandle(CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                      attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened) return false;
    into = opened.Get();
  }
  if (!CopyRest(from.Get(), into, kCopyChunkBytes)) return false;
  // A file that was open already is a temporary on a disk; one opened by name may be a device.
  if (opened && !IsDiskFile(into)) return true;
  return SetAttributesAndWriteTime(into, attributes, written);
}

bool CopyWholeFile(const std::wstring& source, const std::wstring& target) {
  return ReplaceWholeFile(target, std::bind_front(CopyFileAsIs, source), source);
}

bool CopyOneFile(BDS& bds, const std::wstring& source, const std::wstring& target) {
  if (const auto port = PortName(target))
    return FileCopyToPort(bds, source, *port) || Fail(bds, Message::FileCopyFailed);
  return CopyWholeFile(source, target) || FailCall(bds, "CopyFile", Message::FileCopyFailed);
}

// Empty when it is not known.
std::wstring VolumeOf(const std::wstring& name) {
  wchar_t volume[MAX_PATH];
  return GetVolumePathNameW(name.c_str(), volume, std::size(volume)) ? volume : L"";
}

bool OnOneVolume(const std::wstring& a, const std::wstring& b) {
  const std::wstring volume = VolumeOf(a);
  return !volume.empty() && EqualsNoCase(volume, VolumeOf(b));
}

// Some file systems keep a file that the system has agreed to delete, such as an immutable one. One whose deletion
// waits for another program to close it can no longer be opened, and counts as gone.
bool DeleteOneFile(const std::wstring& name) {
  return DeleteFileW(name.c_str()) && GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Whether nothing that can be seen beforehand keeps the file from being deleted: the read-only attribute, or a volume
// that says it is read-only.
bool MayDelete(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  DWORD volumeFlags = 0;
  const std::wstring volume = VolumeOf(name);
  if (!volume.empty()) GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, &volumeFlags, nullptr, 0);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY) &&
         !(volumeFlags & FILE_READ_ONLY_VOLUME);
}

// Whether the target is another file than the source that may not be deleted, which a move does not replace. Renaming
// a file onto its own name in another case replaces nothing.
bool IsProtectedTarget(const std::wstring& source, const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
  const auto to = FileIdentity(target);
  const auto from = FileIdentity(source);
  return !to || !from || !IsSameFile(*to, *from);
}

// Within a volume the system renames, which replaces the old target in one step. Across volumes it would copy over
// the old target in place, so the copy is made as FileCopy makes it, and the source goes once the copy stands. A
// source that is seen to be kept from deletion is not copied; one that stays all the same, as on a read-only volume
// that does not say so, leaves the move failed, with the copy in the target's place. A read-only target is not
// replaced, on any volume: the move would have to delete it first, which the system refuses.
bool MoveOneFile(BDS& bds, const std::wstring& source, const std::wstring& target) {
  if (IsProtectedTarget(source, target)) return Fail(bds, Message::FileMoveFailed);
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  const bool moved = GetLastError() == ERROR_NOT_SAME_DEVICE && MayDelete(source) && CopyWholeFile(source, target) &&
                     DeleteOneFile(source);
  return moved || Fail(bds, Message::FileMoveFailed);
}

struct Transfer {
  bool (*carryOut)(BDS&, const std::wstring& source, const std::wstring& target);
  bool needsRoomWithinVolume;
  Message noSource, noRoom;
};

constexpr Transfer kCopy = {CopyOneFile, true, Message::FileCopyFileOpenFailed,
                            Message::FileCopyInsufficientFreeSpaceTargetDrive};
constexpr Transfer kMove = {MoveOneFile, false, Message::FileMoveFileOpenFailed,
                            Message::FileMoveInsufficientFreeSpaceTargetDrive};

bool HasRoom(const Transfer& transfer, const std::wstring& source, const std::wstring& target) {
  return CopySpaceCheck(source, target) || (!transfer.needsRoomWithinVolume && OnOneVolume(source, target));
}

// The file has arrived, so a failure here does not count.
void MarkTarget(const std::wstring& target, std::wstring_view letters) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  SetFileAttributesW(target.c_str(), ApplyAttributeLetters(attributes, letters));
}

template <const Transfer& How>
void FileCopyMove(Call& call) {
  BDS& bds = call.bds;
  const bool warn = call.Int(3) != 0;
  const std::wstring letters = Widen(Truncated(call.Text<char>(4), kMaxAttributeLetters));
  if (warn && bds.settings.logMode) return call.Fail(Message::FileCopyCannotSpecifyWarningTrueBackground);

  OverwriteAnswer answer = warn ? OverwriteAnswer::Ask : OverwriteAnswer::OverwriteAll;
  ForEachFilePair(call, [&](const std::wstring& source, const std::wstring& target) -> bool {
    if (!LocateFile(source)) return Fail(bds, How.noSource);
    const OverwriteDecision decision = ConfirmOverwrite(bds, answer, source, target);
    if (decision == OverwriteDecision::Cancel) return Fail(bds, Message::Cancel);
    if (decision == OverwriteDecision::NoSource) return Fail(bds, How.noSource);
    if (!HasRoom(How, source, target)) return Fail(bds, How.noRoom);
    if (decision == OverwriteDecision::Skip) return true;
    if (!How.carryOut(bds, source, target)) return false;
    if (!letters.empty()) MarkTarget(target, letters);
    return true;
  });
}

const char* DryRunTitle(OverwriteDecision decision) {
  switch (decision) {
    case OverwriteDecision::Skip:
      return "FileNameEval2 File Untouched";
    case OverwriteDecision::GoAhead:
      return "FileNameEval2 File OverWritten";
    case OverwriteDecision::NoSource:
      return "FileNameEval2 Source does not exist";
    default:
      return "FileNameEval2 User Selected Cancel";
  }
}

// Shows what a copy would do.
void FileNameEval2(Call& call) {
  BDS& bds = call.bds;
  OverwriteAnswer answer = OverwriteAnswer::Ask;
  ForEachFilePair(bds, Widen(call.Text<char>(1)), Widen(call.Text<char>(2)),
                  [&](const auto& source, const auto& target) {
                    const char* title = DryRunTitle(ConfirmOverwrite(bds, answer, source, target));
                    EngineMessageBox(bds, bds.host.window, Narrow(target), title, MB_SETFOREGROUND);
                    return true;
                  });
}

// ---- Appending ----

bool AppendOneFile(BDS& bds, const std::wstring& source, const std::wstring& target) {
  if (!LocateFile(source)) return Fail(bds, Message::FileAppendSourceOpenFailed);
  if (!CopySpaceCheck(source, target, TargetUse::Append)) {
    return Fail(bds, Message::FileAppendInsufficientFreeSpaceTargetDrive);
  }
  const UniqueHandle from = OpenForReading(source);
  if (!from) return Fail(bds, Message::FileAppendSourceOpenFailed);
  UniqueHandle to = OpenForWriting(target, OPEN_ALWAYS);
  if (!to) return Fail(bds, Message::FileAppendTargetOpenFailed);
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;

  // A device has no end to go to, and nothing that could be taken back.
  LARGE_INTEGER oldEnd;
  const bool hasEnd = SetFilePointerEx(to.Get(), {}, &oldEnd, FILE_END);
  if (CopyRest(from.Get(), to.Get())) return true;

  if (hasEnd && SeekTo(to.Get(), oldEnd.QuadPart)) SetEndOfFile(to.Get());
  to.Reset();
  if (hasEnd && created && oldEnd.QuadPart == 0) DeleteFileW(target.c_str());
  return Fail(bds, Message::FileAppendIOError);
}

void FileAppend(Call& call) { ForEachFilePair(call, std::bind_front(AppendOneFile, std::ref(call.bds))); }

// ---- Renaming and deleting ----

// Across volumes the system would copy, and under Wine a copy that fails leaves its part under the target's name. So
// the copy is made as a move makes it, onto a target that is not there, and the source goes once the copy stands.
bool RenameOneFile(const std::wstring& source, const std::wstring& target) {
  if (MoveFileExW(source.c_str(), target.c_str(), 0)) return true;
  return GetLastError() == ERROR_NOT_SAME_DEVICE && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
         MayDelete(source) && CopyWholeFile(source, target) && DeleteOneFile(source);
}

void FileRename(Call& call) {
  ForEachFilePair(call, [&](const std::wstring& source, const std::wstring& target) {
    return RenameOneFile(source, target) || Fail(call.bds, Message::FileRenameFailed);
  });
}

void FileDelete(Call& call) {
  call.Return(ProcessFileList(call.bds, call.Text<wchar_t>(1), {.skipMissing = true}, [&](const std::wstring& name) {
    return DeleteOneFile(name) ||
           Fail(call.bds, LocateFile(name) ? Message::FileDeleteFileCannotDeleted : Message::FileDeleteFileNotFound);
  }));
}

const BuiltinGroup kCopyingBuiltins = {
    {Keyword::FileAppend, FileAppend},
    {Keyword::FileCopy, FileCopyMove<kCopy>},
    {Keyword::FileCopyAttr, FileCopyMove<kCopy>},
    {Keyword::FileDelete, FileDelete},
    {Keyword::FileMove, FileCopyMove<kMove>},
    {Keyword::FileMoveAttr, FileCopyMove<kMove>},
    {Keyword::FileNameEval2, FileNameEval2},
    {Keyword::FileRename, FileRename},
};

}  // namespace

// The source is opened, and the target looked at, only when the volume lacks room for the size that the source's
// directory lists: opening a file costs the system far more than a look at its entry, and most targets are new, and
// looking for one that is not there costs a search of its folder.
bool CopySpaceCheck(const std::wstring& source, const std::wstring& target, TargetUse use) {
  WIN32_FILE_ATTRIBUTE_DATA listed;
  const bool isListed = GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &listed);
  const uint64_t listedSize = (uint64_t{listed.nFileSizeHigh} << 32) | listed.nFileSizeLow;
  if (isListed && listedSize == 0) return true;
  const auto room = FreeBytesAt(std::wstring(SplitPath(target).folder));
  if (!room || (isListed && *room >= listedSize)) return true;
  const uint64_t size = ReadableFileSize(source);
  if (*room >= size) return true;
  const uint64_t freed = use == TargetUse::Replace && LocateFile(target) ? ReadableFileSize(target) : 0;
  return size <= freed || *room >= size - freed;
}
