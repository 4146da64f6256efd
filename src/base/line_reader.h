// Reading a text file line by line, in either width. A line ends at LF; every CR is dropped.
#pragma once

#include <windows.h>

#include "base/text.h"

// The buffer size under the read-buffer setting: the setting when it is above 0, else the file's size held between
// 4096 and 32768.
size_t FileReadBufferSize(HANDLE file, int setting);

// What the line-end setting stands for: nothing, CR LF, LF, CR or a tab.
std::string_view LineTerminator(int setting);

struct LineRules {
  size_t bufferSize;              // code units for each read of the file
  size_t lineLimit = bufferSize;  // a line must be shorter than this
  bool refuseNul = false;
  char nulReplacement = 0;        // 0 drops them
  bool droppedNulsCount = false;  // toward the limit, so that an endless source of NULs ends too
  bool endsAtCtrlZ = false;
  bool bigEndian = false;
};

enum class LineStatus { Line, EndOfFile, TooLong, ReadFailed, NulFound };

// Reads from the present position of a file that the caller keeps open, after `unread`: what was read from a source
// that cannot go back, such as a pipe.
template <class Char>
class LineReader {
 public:
  LineReader(HANDLE file, const LineRules& rules, std::basic_string_view<Char> unread = {})
      : file_(file), rules_(rules), unread_(unread) {}

  LineStatus Next();
  // Valid until the next read.
  TextView<Char> Line() const { return line_; }
  // Whether the last read met the end of the file, as it also does on a last line without LF.
  bool ReachedEnd() const { return reachedEnd_; }

 private:
  // Line stands for success: the buffer holds at least one unit.
  LineStatus Refill();

  HANDLE file_;
  LineRules rules_;
  Text<Char> unread_;
  Text<Char> buffer_;
  size_t cursor_ = 0;
  Text<Char> line_;
  bool reachedEnd_ = false;
};
