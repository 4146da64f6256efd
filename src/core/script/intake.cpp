#include "core/script/intake.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "core/diagnostics/boxes.h"
#include "core/diagnostics/message_texts.h"
#include "core/hooks.h"
#include "core/script/line_markers.h"
#include "core/script/script_text.h"
#include "orn/encoded_script.h"

namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr size_t kMaxIncludeName = 259;
constexpr std::string_view kIncludeWord = "#include";
constexpr std::string_view kMarkerStart = ";\x0B";

// Whether the lines after this one need a marker to find their place again.
bool NeedsMarker(std::string_view line) {
  return StartsWithNoCase(line, kIncludeWord) || StartsWithNoCase(line, DirectiveWord(LineKind::DefineFunction)) ||
         StartsWithNoCase(line, DirectiveWord(LineKind::DefineSubroutine));
}

class IncludeExpander {
 public:
  IncludeExpander(BDS& bds, std::string_view directory) : bds_(bds), directory_(directory) {}

  // Adds the text with its markers and its includes to the output.
  bool Expand(std::string_view text, std::string_view fileName, int depth) {
    if (depth >= kMaxIncludeDepth) return ShowIntakeError(bds_, Message::IncludeTooDeep);
    const std::string_view start = text.substr(text.starts_with(' ') ? 1 : 0);
    const bool decoded = start.starts_with(kDecodedStart);
    const bool hasHeader = start.starts_with(kDecodedHeaderStart);
    if (start.starts_with(kMarkerStart) || (decoded && !hasHeader)) {
      output += text;
      return true;
    }

    LineOriginMarker marker{.textKind = decoded ? 0 : 1, .line = hasHeader ? 0 : 1, .file = std::string(fileName)};
    output += FormatLineMarker(marker);
    while (!text.empty()) {
      const std::string_view line = text.substr(0, std::min(text.find('\n'), text.size() - 1) + 1);
      text.remove_prefix(line.size());
      if (!line.starts_with(kMarkerStart)) ++marker.line;
      if (!AddLine(line, depth)) return false;
      if (line.ends_with('\n') && NeedsMarker(TrimLeft(line))) output += FormatLineMarker(marker);
    }
    return true;
  }

  std::string output;

 private:
  bool AddLine(std::string_view line, int depth) {
    const auto operand = IncludeOperand(TrimLeft(line.substr(0, line.find('\n'))));
    if (!operand) {
      output += line;
      return true;
    }

    std::string name(*operand);
    bool wellFormed = true;
    if (!name.empty() && IsQuote(name.front())) {
      const size_t closing = FindFirstOf<char>(name, name.substr(0, 1), 1);
      wellFormed = closing != name.npos;
      name = name.substr(1, closing - 1);
    }
    auto text = wellFormed && name.size() <= kMaxIncludeName ? ReadInclude(name) : std::nullopt;
    if (!text) return ShowFatalError(bds_, Message::IncludeFailed, name);

    text->resize(UpToTerminator<char>(*text).size());
    NormalizeLineEnds(*text);
    if (!Expand(*text, name, depth + 1)) return false;
    if (!output.ends_with('\n')) output += '\n';
    return true;
  }

  // The name becomes the path that was read.
  std::optional<std::string> ReadInclude(std::string& name) const {
    const auto read = [&name](const std::string& path) -> std::optional<std::string> {
      // A device or a pipe is no script, even where it can be opened.
      const UniqueHandle file = OpenForReading(Widen(path));
      auto text = file && IsDiskFile(file.Get()) ? ReadAll(file.Get()) : std::nullopt;
      if (text) name = path;
      return text;
    };
    if (!directory_.empty() && !IsAbsoluteName(name)) {
      if (auto text = read(directory_ + name)) return text;
    }
    if (auto text = read(name)) return text;
    const auto located = LocateFile(Widen(name));
    return located ? read(Narrow(*located)) : std::nullopt;
  }

  BDS& bds_;
  std::string directory_;
};

std::optional<std::string> AuthorizationCode(BDS& bds) {
  for (;; MessageBeep(MB_OK)) {
    auto code = AskAuthorizationCode(bds);
    if (!code || !code->empty()) return code;
  }
}

}  // namespace

Failure ShowIntakeError(BDS& bds, Message reason) {
  return ShowFatalError(bds, Message::ExecutionError, MessageText(reason));
}

std::optional<std::string> UnicodeScriptToAnsi(std::string_view bytes) {
  const bool bigEndian = bytes.starts_with("\xFE\xFF");
  if (!bigEndian && !bytes.starts_with("\xFF\xFE")) return std::string(UpToTerminator(bytes));

  std::wstring wide;
  for (size_t at = 2; at + 1 < bytes.size() && (bytes[at] || bytes[at + 1]); at += 2) {
    wide += static_cast<wchar_t>(Byte(bytes[at + bigEndian]) | Byte(bytes[at + !bigEndian]) << 8);
  }
  if (wide.empty()) return std::nullopt;
  return Narrow(wide);
}

void NormalizeLineEnds(std::string& text) {
  for (size_t at = 0; (at = text.find('\r', at)) != text.npos; ++at) text[at] = text[at + 1] == '\n' ? ' ' : '\n';
}

bool PrepareScript(BDS& bds, std::string& text, std::string_view fileName, std::string_view directory) {
  NormalizeLineEnds(text);
  if (text.empty() || !(bds.settings.includeOptions & Settings::kExpandIncludes)) return true;
  try {
    IncludeExpander expander(bds, directory);
    if (!expander.Expand(text, fileName, 0)) return false;
    text = std::move(expander.output);
    return true;
  } catch (const std::bad_alloc&) {
    return ShowIntakeError(bds, Message::NoWorkBuffer);
  }
}

bool DecodeScriptBuffer(BDS& bds, std::span<char> bytes) {
  if (bytes.empty() || !OrnIsEncodedForm(bytes[0])) return ShowIntakeError(bds, Message::UnknownEncodedFormat);
  if (bytes[0] == ORN_FORM_UNCHECKED) {
    bytes[0] = ' ';
    OrnTransformBody(bytes.data() + 1, bytes.size() - 1, "", 0, -1);
    return true;
  }

  const auto code = bytes[0] == ORN_FORM_PROTECTED ? AuthorizationCode(bds) : "";
  if (!code) return ShowIntakeError(bds, Message::VerificationAbandoned);
  const std::string_view header(bytes.data(), std::min<size_t>(bytes.size(), ORN_ENCODED_HEADER_SIZE));
  if (header.size() < ORN_ENCODED_HEADER_SIZE || header[1] != ORN_ENCODED_LAYOUT || header[2] != '@') {
    return ShowIntakeError(bds, Message::UnknownEncodedFormat);
  }

  const std::span<char> body = bytes.subspan(ORN_ENCODED_HEADER_SIZE);
  OrnTransformBody(body.data(), body.size(), code->data(), code->size(), -1);
  if (header != Format(ORN_ENCODED_HEADER_FORMAT, bytes[0], OrnCheckValue(body.data(), body.size()))) {
    return ShowIntakeError(bds, Message::EncodedCheckFailed);
  }
  std::ranges::copy(kDecodedStart, bytes.begin());
  return true;
}

std::optional<std::string_view> IncludeOperand(std::string_view line) {
  if (line.size() <= kIncludeWord.size() || !IsBlank(line[kIncludeWord.size()])) return std::nullopt;
  if (!StartsWithNoCase(line, kIncludeWord)) return std::nullopt;
  return TrimLeft(line.substr(kIncludeWord.size()));
}

bool IsAbsoluteName(std::string_view name) {
  return name.starts_with("\\\\") || (!name.empty() && name.substr(1).starts_with(":\\"));
}

std::string_view DirectoryOf(std::string_view fileName) { return fileName.substr(0, FindLastOf(fileName, "\\/") + 1); }
