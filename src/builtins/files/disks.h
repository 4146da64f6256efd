#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct DiskGeometry {
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;

  uint64_t ClusterBytes() const { return uint64_t{sectorsPerCluster} * bytesPerSector; }
};

std::optional<DiskGeometry> QueryDisk(const std::wstring& root);

constexpr bool IsDriveLetter(wchar_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the drive exists and has a disk in it. The user is never asked to insert one.
bool DriveReady(wchar_t letter);
