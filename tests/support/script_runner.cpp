// Runs a script that carries its own expectations, in a folder of its own, through the real engine:
//
//   Echo(1 + 1)      ; expect: 2            the next line of output
//   x = 1 / 0        ; expect error: 3062   the run stops at this line, with this number
//   ; expect error: 3353                    the run has stopped somewhere above
//   ; show dialogs                          leaves log mode, so that boxes really open
//
// After an expected error, the rest of the file is a new run on the same instance, with its variables and functions.
// The file is UTF-8 and reaches the engine in the ANSI code page. The contents of a folder NAME.files beside
// NAME.qxt are copied into the test's folder first.
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "base/text.h"
#include "support/sandbox.h"
#include "support/test_host.h"

namespace {

struct Expected {
  int line;
  std::string text;
};

// The lines up to an expected error or the end of the file.
struct Piece {
  std::string script;
  std::vector<Expected> output;
  int error = 0;
  std::string failingLine;
  int lastLine = 0;
};

std::string fileName;
int failures = 0;

void Report(int line, const std::string& what) {
  std::printf("%s:%d: %s\n", fileName.c_str(), line, what.c_str());
  ++failures;
}

std::optional<std::string> After(const std::string& line, std::string_view marker) {
  const size_t at = line.find(marker);
  if (at == line.npos) return std::nullopt;
  return line.substr(std::min(line.size(), at + marker.size() + 1));
}

std::string ToAnsi(std::string_view utf8) { return Narrow(Widen(utf8, CP_UTF8)); }

std::vector<Piece> Split(const std::string& text) {
  std::vector<Piece> pieces(1);
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    Piece& piece = pieces.back();
    piece.lastLine = ++number;
    // An expectation is cut off, so that a "%" in it is not substituted.
    const std::string code = ToAnsi(TrimRight<char>(line.substr(0, line.find("; expect"))));
    piece.script += code + '\n';
    if (const auto output = After(line, "; expect:")) piece.output.push_back({number, *output});
    if (const auto error = After(line, "; expect error:")) {
      piece.error = std::stoi(*error);
      piece.failingLine = TrimLeft<char>(code);
      // Empty lines keep the line numbers right.
      pieces.push_back({.script = std::string(number, '\n')});
    }
  }
  return pieces;
}

void Check(const Piece& piece, const RunResult& result) {
  std::istringstream output(result.output);
  std::string actual;
  for (const auto& [line, text] : piece.output) {
    if (!std::getline(output, actual)) {
      Report(line, "the output ended before \"" + text + '"');
      break;
    }
    if (actual != text) Report(line, "expected \"" + text + "\", got \"" + actual + '"');
  }
  while (std::getline(output, actual)) Report(piece.lastLine, "unexpected output \"" + actual + '"');

  const BoxLog::Box box = result.boxes.empty() ? BoxLog::Box{} : result.boxes.back();
  const bool namesLine = box.caption.starts_with(std::to_string(result.error)) && !piece.failingLine.empty();
  if (result.error != piece.error || (namesLine && box.text != piece.failingLine)) {
    Report(piece.lastLine, Format("expected error %d, got %d [%s] at [%s]", piece.error, result.error,
                                  box.caption.c_str(), box.text.c_str()));
  }
}

void RunFile(const std::filesystem::path& file) {
  const auto bytes = ReadFileBytes(file);
  if (!bytes) return Report(0, "cannot be read");
  const std::string& text = *bytes;
  const ScratchFolder folder;
  const auto data = std::filesystem::path(file).replace_extension(".files");
  if (exists(data)) copy(data, ".", std::filesystem::copy_options::recursive);

  TestHost host;
  if (text.find("; show dialogs") != text.npos) host.ShowDialogs();
  host.engine->Service(ORN_SERVICE_SET_SCRIPT_FILE, absolute(file.filename()).string().c_str());
  for (const Piece& piece : Split(text)) Check(piece, host.Run(piece.script));
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 2) return 2;
  ProtectTestProcess();
  fileName = arguments[1];
  TestHost::onLeak = [](const std::string& what) { Report(0, what); };
  RunFile(fileName);
  return failures > 0;
}
