// The version information of programs, and installing a file with regard to it.
#include <algorithm>
#include <array>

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

// The installer joins a folder, a backslash and a name in buffers of MAX_PATH characters, which under Wine a longer
// path overruns; on Windows such a path could not be opened anyway.
template <class Char>
bool FitsInstaller(std::basic_string_view<Char> folder, std::basic_string_view<Char> name) {
  return folder.size() + 1 + name.size() < MAX_PATH;
}

// The system looks for an installed copy in the target directory, the Windows directory and the system directory.
bool SearchFits(const Installation& job) {
  return std::ranges::all_of(
      std::array{job.destination, WindowsDirectory(), SystemDirectory()},
      [&](const std::wstring& folder) { return FitsInstaller<wchar_t>(folder, job.targetName); });
}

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

// What the installer is given, in the 8-bit form, since under Wine only that one tells the temporary name.
struct InstallerNames {
  std::string sourceName, sourceFolder, targetName, destination, presentFolder;

  explicit InstallerNames(const Installation& job) {
    const PathParts source = SplitPath(job.source);
    sourceName = Narrow(source.fileName);
    sourceFolder = Narrow(source.folder);
    targetName = Narrow(job.targetName);
    destination = Narrow(job.destination);
    presentFolder = Narrow(job.presentFolder);
  }

  bool Fit() const {
    return FitsInstaller<char>(sourceFolder, sourceName) && FitsInstaller<char>(destination, targetName) &&
           FitsInstaller<char>(presentFolder, targetName);
  }
};

// The installer's code, a bar, and the name of the temporary file that it left behind, if any.
std::string Install(const Installation& job, InstallerNames& names, bool force, bool keepOld) {
  char temporary[MAX_PATH] = {};
  UINT size = MAX_PATH;
  DWORD code = VIF_SRCOLD;
  if (force || !IsUnversionedAndOlder(job)) {
    code = VerInstallFileA((force ? VIFF_FORCEINSTALL : 0) | (keepOld ? VIFF_DONTDELETEOLD : 0),
                           names.sourceName.data(), names.targetName.data(), names.sourceFolder.data(),
                           names.destination.data(), names.presentFolder.data(), temporary, &size);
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
  // A name that the system's fixed buffers cannot take is refused as one for which its own buffers are too small.
  if (!SearchFits(job) || !FindPlace(job, flags & kSharedFile)) return call.Fail(Message::InstallFileBufferTooSmall);
  InstallerNames names(job);
  if (!names.Fit()) return call.Fail(Message::InstallFileBufferTooSmall);
  call.Return(Install(job, names, flags & kForce, keepOld));
}

const BuiltinGroup kVersionBuiltins = {
    {Keyword::FileVerInfo, ReadVersionInfo},
    {Keyword::InstallFile, InstallFile},
};

}  // namespace
