// Binary buffers from and to the clipboard. Script code can run while it is being opened, so buffers are looked up
// again afterwards.
#include "builtins/data/binary_buffers.h"
#include "builtins/data/clipboard_access.h"
#include "core/language/call.h"

namespace {

size_t TerminatorSize(UINT format) {
  return format == CF_UNICODETEXT ? sizeof(wchar_t) : format == CF_TEXT || format == CF_OEMTEXT;
}

// Another program made the block, and need not have terminated its text.
std::string_view ContentOfBlock(std::string_view block, UINT format) {
  if (TerminatorSize(format) == 0) return block;
  if (format != CF_UNICODETEXT) return UpToTerminator(block);
  const std::wstring_view text(reinterpret_cast<const wchar_t*>(block.data()), block.size() / sizeof(wchar_t));
  return block.substr(0, UpToTerminator(text).size() * sizeof(wchar_t));
}

// The handle 0 only asks for the length.
void Deliver(Call& call, std::string_view content) {
  if (call.Int(1) != 0) {
    BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
    if (!buffer) return;
    if (content.size() > buffer->Whole().size()) return call.Fail(Message::BinaryClipNoRoom);
    buffer->SetData(content);
  }
  call.Return(content.size());
}

void BinaryClipGet(Call& call) {
  const UINT format = call.Int(2);
  if (call.Int(1) != 0 && !CheckBinBufHandle(call.bds, call.Int(1))) return;
  const ClipboardGuard clipboard = OpenClipboardPatiently(call.bds);
  if (!clipboard) return call.Fail(Message::BinaryClipCannotOpen);
  if (!IsClipboardFormatAvailable(format)) {
    return CountClipboardFormats() == 0 ? Deliver(call, {}) : call.Fail(Message::BinaryClipFormatMissing);
  }
  const HANDLE block = GetClipboardData(format);
  if (!block) return call.Fail(Message::BinaryClipGetFailed);
  const LockedBlock<char> bytes(block);
  if (!bytes) return call.Fail(Message::BinaryClipLockFailed);
  Deliver(call, ContentOfBlock({bytes.Get(), GlobalSize(block)}, format));
}

UniqueGlobal CopyToBlock(std::string_view data, size_t zeros) {
  UniqueGlobal block(GlobalAlloc(GHND, data.size() + zeros));
  const LockedBlock<char> bytes(block.Get());
  if (!bytes) return {};
  std::ranges::copy(data, bytes.Get());
  return block;
}

void BinaryClipPut(Call& call) {
  const UINT format = call.Int(2);
  if (!CheckBinBufHandle(call.bds, call.Int(1))) return;
  const ClipboardGuard clipboard = OpenClipboardPatiently(call.bds);
  if (!clipboard) return call.Fail(Message::BinaryClipCannotOpen);
  const BinBufSlot* buffer = CheckBinBufHandle(call.bds, call.Int(1));
  if (!buffer) return;

  UniqueGlobal block;
  if (buffer->eod > 0) {
    block = CopyToBlock(buffer->Data(), TerminatorSize(format));
    if (!block) return call.Fail(Message::BinaryClipNoMemory);
  }
  EmptyClipboard();
  if (block && !SetClipboardData(format, block.Get())) return call.Fail(Message::BinaryClipPutFailed);
  block.Release();
  call.Return(1);
}

const PostingBuiltinGroup kClipboardBuiltins = {
    {Keyword::BinaryClipGet, BinaryClipGet},
    {Keyword::BinaryClipPut, BinaryClipPut},
};

}  // namespace
