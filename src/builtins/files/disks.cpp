// Drives and volumes: which there are, how large they are and what they can do.
#include "builtins/files/disks.h"

#include <winioctl.h>

#include <bitset>

#include "base/file_io.h"
#include "base/paths.h"
#include "builtins/files/file_list.h"
#include "builtins/files/sizes.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"

namespace {

// For a script's drive argument: a letter, which a colon and any text may follow.
bool NamesDrive(BDS& bds, std::wstring_view drive) {
  if (drive.size() != 1 && !HasDrive(drive)) return Fail(bds, Message::DiskExistInvalidDiskArgument);
  return DriveExists(drive[0]);
}

bool NamesReadyDrive(BDS& bds, std::wstring_view drive) { return NamesDrive(bds, drive) && DriveReady(drive[0]); }

void DiskExist(Call& call) { call.Return(NamesDrive(call.bds, Widen(call.Text<char>(1)))); }

template <DWORD DiskGeometry::* Clusters>
void DiskSpace(Call& call) {
  uint64_t total = 0;
  for (const std::wstring& item : SplitFileList(call.bds, Widen(call.Text<char>(1)))) {
    const bool isPath = item.front() == '\\';
    if (!isPath && !NamesReadyDrive(call.bds, item)) continue;
    const auto disk = QueryDisk(isPath ? JoinPath(item, L"") : DriveRoot(item[0]));
    if (disk) total += disk->ClusterBytes() * (*disk).*Clusters;
  }
  call.Return(SizeValue(call.bds, total, call.Int(2)));
}

void DiskInfo(Call& call) {
  const std::wstring drive = Widen(call.Text<char>(1));
  const int request = call.Int(2);
  if (!NamesReadyDrive(call.bds, drive)) return call.Fail(Message::DiskInfoInvalidDriveLetter);
  const auto disk = QueryDisk(DriveRoot(drive[0]));
  if (!disk) return call.Fail(Message::DiskInfoFailed);
  const DWORD answers[] = {disk->sectorsPerCluster, disk->bytesPerSector, disk->freeClusters, disk->totalClusters};
  if (request < 1 || request > std::ssize(answers)) return call.Fail(Message::DiskInfoInvalidRequestNumber);
  call.Return(answers[request - 1]);
}

// ---- DiskScan ----

enum ScanFlag {
  kRemovable = 1,
  kFixed = 2,
  kRemote = 4,
  kCdRom = 8,
  kRamDisk = 0x10,
  kDisconnected = 0x20,
  kUsb = 0x40
};

using DriveSet = std::bitset<26>;

DriveSet RememberedNetDrives() {
  DriveSet drives;
  Owned<HANDLE, WNetCloseEnum> search;
  if (WNetOpenEnumW(RESOURCE_REMEMBERED, RESOURCETYPE_DISK, RESOURCEUSAGE_CONNECTABLE, nullptr, search.Receive())) {
    return drives;
  }
  // The system puts the texts of a batch into the same block, behind the records.
  std::array<NETRESOURCEW, 256> batch;
  for (;;) {
    DWORD count = MAXDWORD;
    DWORD size = sizeof(batch);
    if (WNetEnumResourceW(search.Get(), &count, batch.data(), &size) != NO_ERROR) return drives;
    for (const NETRESOURCEW& connection : std::span(batch).first(count)) {
      const wchar_t* name = connection.lpLocalName;
      if (name && IsDriveLetter(name[0])) drives.set(UpperCase(name[0]) - 'A');
    }
  }
}

// Sets the error word when the drive cannot be asked.
bool IsStorageDeviceBusTypeUSB(BDS& bds, char letter) {
  const std::wstring name = Widen(Format("\\\\.\\%c:", letter));
  const UniqueHandle device(CreateFileW(name.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return false;
    if (error) ReportLastError(bds, error, "IsStorageDeviceBusTypeUSB", Tell::ErrorInfoToo);
    return Fail(bds, Message::DiskInfoFailed);
  }
  STORAGE_PROPERTY_QUERY query = {StorageDeviceProperty, PropertyStandardQuery};
  STORAGE_DEVICE_DESCRIPTOR answer = {};
  DWORD size = 0;
  return DeviceIoControl(device.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &answer, sizeof(answer),
                         &size, nullptr) &&
         answer.BusType == BusTypeUsb;
}

bool ScanSelects(BDS& bds, char letter, int flags, const DriveSet& remembered) {
  const auto selectsLocal = [&](ScanFlag kind) {
    return (flags & kind) || ((flags & kUsb) && IsStorageDeviceBusTypeUSB(bds, letter));
  };
  switch (GetDriveTypeW(DriveRoot(letter).c_str())) {
    case DRIVE_REMOVABLE:
      return selectsLocal(kRemovable);
    case DRIVE_FIXED:
      return selectsLocal(kFixed);
    case DRIVE_CDROM:
      return selectsLocal(kCdRom);
    case DRIVE_REMOTE:
      return flags & kRemote;
    case DRIVE_RAMDISK:
      return flags & kRamDisk;
    default:
      return letter >= 'C' && (remembered[letter - 'A'] ? flags & kDisconnected : flags == 0);
  }
}

void DiskScan(Call& call) {
  const int flags = call.Int(1);
  const DriveSet remembered = flags == 0 || (flags & kDisconnected) ? RememberedNetDrives() : DriveSet();
  std::string list;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (ScanSelects(call.bds, letter, flags, remembered)) list += {letter, ':', call.bds.settings.fileListDelimiter};
    if (call.bds.Failed()) return;
  }
  if (!list.empty()) list.pop_back();
  call.Return(list);
}

// ---- DiskVolInfo ----

struct Volume {
  wchar_t name[MAX_PATH + 1] = {};
  wchar_t fileSystem[MAX_PATH + 1] = {};
  DWORD serial = 0, maxNameLength = 0, features = 0;
};

std::optional<Volume> QueryVolume(BDS& bds, std::wstring root) {
  if (root.ends_with('\\')) {
    if (IsDriveLetter(root[0]) && !DriveReady(root[0])) return Fail(bds, Message::DiskVolInfoInvalidRootPath);
  } else if (!root.empty()) {
    root += '\\';
  }
  Volume volume;
  if (GetVolumeInformationW(root.c_str(), volume.name, std::size(volume.name), &volume.serial, &volume.maxNameLength,
                            &volume.features, volume.fileSystem, std::size(volume.fileSystem))) {
    return volume;
  }
  const DWORD error = GetLastError();
  ReportLastError(bds, error, "GetVolumeInformation", Tell::ErrorInfoToo);
  const bool badPath = error == ERROR_INVALID_DATA || error == ERROR_BAD_NETPATH || error == ERROR_BAD_PATHNAME;
  return Fail(bds, badPath ? Message::DiskVolInfoInvalidRootPath : Message::DiskVolInfoFailed);
}

void DiskVolInfo(Call& call) {
  enum Request { kName = 1, kFileSystem, kSerialText, kSerial, kMaxNameLength, kFirstFeature };
  constexpr DWORD kFeatures[] = {FILE_CASE_PRESERVED_NAMES, FILE_CASE_SENSITIVE_SEARCH, FILE_UNICODE_ON_DISK,
                                 FILE_PERSISTENT_ACLS,      FILE_FILE_COMPRESSION,      FILE_VOLUME_IS_COMPRESSED};
  const auto volume = QueryVolume(call.bds, Widen(call.Text<char>(1)));
  if (!volume) return;
  switch (const int request = call.Int(2)) {
    case kName:
      return call.Return(Narrow(volume->name));
    case kFileSystem:
      return call.Return(Narrow(volume->fileSystem));
    case kSerialText:
      return call.Return(Format("%04X-%04X", HIWORD(volume->serial), LOWORD(volume->serial)));
    case kSerial:
      return call.Return(volume->serial);
    case kMaxNameLength:
      return call.Return(volume->maxNameLength);
    default:
      if (request < kFirstFeature || request >= kFirstFeature + std::ssize(kFeatures)) {
        return call.Fail(Message::DiskVolInfoInvalidRequestNumber);
      }
      return call.Return((volume->features & kFeatures[request - kFirstFeature]) != 0);
  }
}

const BuiltinGroup kDiskBuiltins = {
    {Keyword::DiskExist, DiskExist},
    {Keyword::DiskFree, DiskSpace<&DiskGeometry::freeClusters>},
    {Keyword::DiskInfo, DiskInfo},
    {Keyword::DiskScan, DiskScan},
    {Keyword::DiskSize, DiskSpace<&DiskGeometry::totalClusters>},
    {Keyword::DiskVolInfo, DiskVolInfo},
};

}  // namespace

std::optional<DiskGeometry> QueryDisk(const std::wstring& root) {
  DiskGeometry disk;
  if (!GetDiskFreeSpaceW(root.c_str(), &disk.sectorsPerCluster, &disk.bytesPerSector, &disk.freeClusters,
                         &disk.totalClusters)) {
    return std::nullopt;
  }
  return disk;
}

bool DriveReady(wchar_t letter) {
  const std::wstring probe = DriveRoot(letter) + L"NUL";
  const NoCriticalErrorBoxes quiet;
  WIN32_FIND_DATAW found;
  return UniqueFind(FindFirstFileW(probe.c_str(), &found)) || GetLastError() == ERROR_FILE_NOT_FOUND;
}
