// Making a file anew where one may exist, so that a failure midway does not cost the old one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Writes a whole file. `file` is an empty file open for reading and writing under `name`, which others may read and
// write meanwhile but not delete; the maker gives it its attributes and times through that handle. Where `file` is
// null the maker opens `name` itself, as the system opens a file that it makes anew, and meets what the system refuses.
// False, with the system's error, on failure.
using FileMaker = std::function<bool(const std::wstring& name, HANDLE file)>;

// Makes the file beside the target, under a temporary name, and lets it take the target's place only when it is
// complete (and, over an old target, on the disk); when that fails the target stays as it was. The temporary is held
// open from its making until it is in place, so that other copies onto the same target leave it alone, and is renamed
// through that handle. `source`, what `make` reads from, is never written. Where the system would refuse the target
// anyway (read-only, hidden, a directory) or it is a device, `make` writes the target itself and meets the refusal.
// Where the old file must stay the one it is (other names, a reparse point, an owner or access rights of its own) or
// the system keeps it from being replaced (open elsewhere without leave to delete it), the complete temporary is
// written into it by one writer alone: when another writes it already, or there is no room for the new bytes beyond
// its old end, the call fails and the target stays.
//
// The temporary is named `~orn`, eight hexadecimal digits that stand for the target's name, a dot and four more
// digits, the first number from 0000 up that is free. One that a killed copy left behind, and that no one holds open,
// is removed by a later copy onto the same target that comes to its number.
bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, const std::wstring& source = {});
