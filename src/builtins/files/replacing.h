// Making a file anew where one may exist, so that a failure midway does not cost the old one.
#pragma once

#include <functional>
#include <string>

// Writes a whole file under the name that it is given, over what is there. False, with the system's error, on failure.
using FileMaker = std::function<bool(const std::wstring& name)>;

// Makes the file beside an existing target, under a temporary name, and lets it replace the target only when it is
// complete and on the disk; when that fails the target stays as it was. `make` writes the target itself where a new
// file would differ from writing into the old one: for a missing, read-only, hidden or linked target, one with other
// names or an owner or access rights of its own, `source` itself (what `make` reads from), and a target that is kept
// from being replaced.
//
// The temporary is named `~orn`, eight hexadecimal digits that stand for the target's name, a dot and four more
// digits. One that a killed copy left behind is removed when the same target is replaced again.
bool ReplaceWholeFile(const std::wstring& target, const FileMaker& make, const std::wstring& source = {});
