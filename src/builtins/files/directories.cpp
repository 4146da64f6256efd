// The current directory, and making, removing and renaming directories.
#include "builtins/files/directories.h"

#include "base/paths.h"
#include "builtins/files/disks.h"
#include "builtins/files/file_list.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"

namespace {

bool RequireDrive(BDS& bds, wchar_t letter) {
  if (!IsDriveLetter(letter)) return Fail(bds, Message::LogDiskIllegalDiskDrive);
  return DriveReady(letter) || Fail(bds, Message::LogDiskRequestedDriveNotOnline);
}

bool RequireDriveOf(BDS& bds, std::wstring_view path) { return !HasDrive(path) || RequireDrive(bds, path[0]); }

// Windows leaves it to programs to note where they were on each drive.
bool EnterDirectory(const wchar_t* directory) {
  RememberDriveDirectory();
  if (!SetCurrentDirectoryFitting(directory)) return false;
  RememberDriveDirectory();
  return true;
}

// Wine agrees to remove a directory that the file system keeps, such as one in a folder that may not change. One
// whose removal waits for another program to let go of it can no longer be looked at, and counts as gone.
bool RemoveOneDirectory(const std::wstring& name) {
  return RemoveDirectoryW(name.c_str()) && GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void ChangeDirectory(Call& call) { call.Return(DirChange(call.bds, call.Text<wchar_t>(1))); }

void LogDisk(Call& call) {
  const wchar_t drive[] = {Byte(UpperCase(call.Text<char>(1).c_str()[0])), ':', 0};
  if (!RequireDrive(call.bds, drive[0])) return;
  call.Return(EnterDirectory(drive) ||
              FailCall(call.bds, "SetCurrentDirectory", Message::LogDiskRequestedDriveNotOnline));
}

void DirExist(Call& call) { call.Return(DirectoryExists(std::wstring(call.Text<wchar_t>(1)))); }

void DirGet(Call& call) { call.Return(JoinPath(CurrentDirectory(), L"")); }

void DirHome(Call& call) {
  const std::wstring program = ModuleFileName(reinterpret_cast<HMODULE>(call.bds.host.value));
  call.Return(SplitPath(program).folder);
}

void DirMake(Call& call) {
  BDS& bds = call.bds;
  call.Return(ProcessFileList(bds, call.Text<wchar_t>(1), {.refuseWildcards = true}, [&](std::wstring name) -> bool {
    if (!RequireDriveOf(bds, name)) return false;
    if (IsSlash(name.back())) name.pop_back();
    const bool isRoot = name == SplitPath(name).drive;
    return isRoot || MakeDirPath(name) || Fail(bds, Message::DirMakeDirNotCreated);
  }));
}

void DirRemove(Call& call) {
  BDS& bds = call.bds;
  const FileListRules rules = {.skipMissing = true, .refuseWildcards = true};
  call.Return(ProcessFileList(bds, call.Text<wchar_t>(1), rules, [&](const std::wstring& name) {
    return RequireDriveOf(bds, name) && (RemoveOneDirectory(name) || Fail(bds, Message::DirRemoveDirNotRemoved));
  }));
}

void DirRename(Call& call) {
  const auto from = call.Text<wchar_t>(1);
  std::wstring to(call.Text<wchar_t>(2));
  if (HasDrive(to) && !HasDrive(from)) return call.Fail(Message::DirRenameToIllegal);
  if (HasDrive(to) && UpperCase(from[0]) != UpperCase(to[0])) return call.Fail(Message::FileRenameRenameFailed);
  if (from.find('\t') != from.npos) return call.Fail(Message::DirRenameFromIllegal);
  if (to.find('\t') != to.npos) return call.Fail(Message::DirRenameToIllegal);
  if (!RequireDriveOf(call.bds, from)) return;

  // A new name without a drive is on the old name's drive.
  if (!HasDrive(to) && !IsUnc(to)) to.insert(0, SplitPath(from).drive);
  MoveFileW(from.c_str(), to.c_str()) ? call.Return(1) : call.Fail(Message::FileRenameRenameFailed);
}

const BuiltinGroup kDirectoryBuiltins = {
    {Keyword::DirChange, ChangeDirectory}, {Keyword::DirExist, DirExist}, {Keyword::DirGet, DirGet},
    {Keyword::DirHome, DirHome},           {Keyword::DirMake, DirMake},   {Keyword::DirRemove, DirRemove},
    {Keyword::DirRename, DirRename},       {Keyword::LogDisk, LogDisk},
};

}  // namespace

bool DirChange(BDS& bds, CText<wchar_t> directory) {
  if (!RequireDriveOf(bds, directory)) return false;
  return EnterDirectory(directory.c_str()) || Fail(bds, Message::DirChangeDirNotFoundChanged);
}
