// Making a file anew where one may exist, so that a failure midway does not cost the old one.
#pragma once

#include <functional>
#include <string>

// Writes a whole file under the name that it is given, over what is there. False, with the system's error, on failure.
using FileMaker = std::function<bool(const std::wstring& name)>;

// What to do when the volume has no room for a second file beside the old one: fail, or write over the old one, where
// the caller has seen that the new one fits in its place.
enum class WhenVolumeIsFull { Fail, WriteInPlace };

// Makes the file beside an existing target, under a temporary name, and lets it replace the target only when it is
// complete. `make` writes the target itself where that cannot be done or a new file would differ from writing into the
// old one: for a missing, read-only, hidden or linked target, one with other names or an owner or access rights of its
// own, `source` itself (what `make` reads from), and a target that is kept from being replaced.
bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, WhenVolumeIsFull full,
                      const std::wstring& source = {});
