// The version information of programs, and installing a file with regard to it.
#include "base/paths.h"
#include "base/version_info.h"
#include "builtins/files/file_times.h"
#include "builtins/files/icons/executables.h"
#include "core/language/call.h"

namespace {

// A damaged program counts as one without version information.
bool IsDamagedProgram(BDS& bds, std::wstring_view name) {
  const auto file = LocateFile(name);
  const auto program = file ? OpenExecutable(bds, *file, ExeAccess::Read) : std::nullopt;
  bds.ClearError();
  return program && !VersionResourceIsSound(*program);
}

void ReadVersionInfo(Call& call) {
  if (IsDamagedProgram(call.bds, call.Text<wchar_t>(1))) return call.Return(L"NONE");
  const auto value = FileVerInfo(call.Text<wchar_t>(1), call.Text<wchar_t>(2), call.Text<wchar_t>(3));
  value ? call.Return(*value) : call.Fail(Message::FileVerInfoFileNotFound);
}

enum InstallFlag { kSharedFile = 1, kForce = 2 };

struct Installation {
  std::wstring source, targetName;
  std::wstring destination;
  std::wstring presentFolder;  // of a copy that is installed already; may be empty
};

// Lets the system look for an installed copy, which for a shared file also decides where the new one goes.
bool FindPlace(Installation& job, bool shared) {
  wchar_t present[MAX_PATH] = {}, proposed[MAX_PATH] = {};
  UINT presentSize = MAX_PATH, proposedSize = MAX_PATH;
  const DWORD outcome = VerFindFileW(shared ? VFFF_ISSHAREDFILE : 0, job.targetName.data(), WindowsDirectory().data(),
                                     job.destination.data(), present, &presentSize, proposed, &proposedSize);
  if (outcome & VFF_BUFFTOOSMALL) return false;
  job.presentFolder = present;
  if (shared) job.destination = job.presentFolder.empty() ? proposed : present;
  return true;
}

// The system compares only versions, so a source without one is judged by its age.
bool IsUnversionedAndOlder(const Installation& job) {
  return !job.presentFolder.empty() && GetFileVersionInfoSizeW(job.source.c_str(), nullptr) == 0 &&
         IsOlderFile(job.source, JoinPath(job.presentFolder, job.targetName));
}

// The installer's code, a bar, and the name of the temporary file that it left behind, if any.
std::string Install(Installation& job, bool force, bool keepOld) {
  char temporary[MAX_PATH] = {};
  UINT size = MAX_PATH;
  DWORD code = VIF_SRCOLD;
  if (force || !IsUnversionedAndOlder(job)) {
    // Under Wine only the 8-bit form tells the temporary name.
    const PathParts source = SplitPath(job.source);
    code = VerInstallFileA((force ? VIFF_FORCEINSTALL : 0) | (keepOld ? VIFF_DONTDELETEOLD : 0),
                           Narrow(source.fileName).data(), Narrow(job.targetName).data(), Narrow(source.folder).data(),
                           Narrow(job.destination).data(), Narrow(job.presentFolder).data(), temporary, &size);
  }
  return Format("%lu|%s", code, temporary);
}

void InstallFile(Call& call) {
  const auto source = LocateFile(Widen(call.Text<char>(1)));
  if (!source) return call.Fail(Message::InstallFileSourceFileNotFound);
  Installation job = {*source, Widen(call.Text<char>(2)), Widen(call.Text<char>(3))};
  const bool keepOld = call.Int(4) == 0;
  const int flags = call.Int(5);

  if (job.targetName.find_first_of(L"/:\\") != std::wstring::npos) {
    return call.Fail(Message::InstallFileTargetFileNameCannotContain);
  }
  if (job.targetName.empty()) job.targetName = SplitPath(*source).fileName;
  if (!DirectoryExists(job.destination)) return call.Fail(Message::InstallFileTargetDirectoryNotFound);
  if (!FindPlace(job, flags & kSharedFile)) return call.Fail(Message::InstallFileBufferTooSmall);
  call.Return(Install(job, flags & kForce, keepOld));
}

const BuiltinGroup kVersionBuiltins = {
    {Keyword::FileVerInfo, ReadVersionInfo},
    {Keyword::InstallFile, InstallFile},
};

}  // namespace
