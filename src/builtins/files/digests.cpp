// Digests and keyed digests of files, through the system's CryptoAPI.
#include <windows.h>

#include <wincrypt.h>

#include "base/file_io.h"
#include "base/number_text.h"
#include "core/diagnostics/error_info.h"
#include "core/language/call.h"

namespace {

constexpr int kHexBase = 16;
constexpr size_t kChunkBytes = 1 << 20;
constexpr DWORD kMaxResultBytes = 2050;
constexpr std::string_view kKeyedPrefix = "HMAC-";

struct Algorithm {
  std::string_view name;
  ALG_ID id;
};

constexpr Algorithm kHashes[] = {{"MD2", CALG_MD2}, {"MD5", CALG_MD5}, {"SHA", CALG_SHA1}, {"SHA1", CALG_SHA1}};
constexpr Algorithm kCiphers[] = {{"DES", CALG_DES}, {"RC2", CALG_RC2}, {"RC4", CALG_RC4}};

std::optional<ALG_ID> FindAlgorithm(std::span<const Algorithm> table, std::string_view name) {
  for (const Algorithm& algorithm : table) {
    if (EqualsNoCase(name, algorithm.name)) return algorithm.id;
  }
  return std::nullopt;
}

const BYTE* BytesOf(std::string_view text) { return reinterpret_cast<const BYTE*>(text.data()); }

std::optional<std::string> DecodeHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t at = 0; at < text.size(); at += 2) {
    const auto value = BaseTextToInt(text.substr(at, 2), kHexBase);
    if (!value) return std::nullopt;
    bytes += static_cast<char>(*value);
  }
  return bytes;
}

// A separator, if any, goes between groups of four bytes.
std::string HexText(std::span<const BYTE> bytes, const char* separator = "") {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) text += Format("%s%02X", i > 0 && i % 4 == 0 ? separator : "", bytes[i]);
  return text;
}

const char* ExportFailureName(DWORD error) {
  constexpr std::pair<HRESULT, const char*> kNames[] = {{ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
                                                        {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
                                                        {NTE_BAD_UID, "NTE_BAD_UID"},
                                                        {NTE_BAD_KEY, "NTE_BAD_KEY"},
                                                        {NTE_BAD_FLAGS, "NTE_BAD_FLAGS"},
                                                        {NTE_BAD_TYPE, "NTE_BAD_TYPE"},
                                                        {NTE_BAD_KEY_STATE, "NTE_BAD_KEY_STATE"},
                                                        {NTE_NO_KEY, "NTE_NO_KEY"},
                                                        {NTE_BAD_PUBLIC_KEY, "NTE_BAD_PUBLIC_KEY"}};
  for (const auto& [code, name] : kNames) {
    if (static_cast<DWORD>(code) == error) return name;
  }
  return "Error exporting key";
}

// One hash in a context without a key container. A step that fails sets the error word.
class Hasher {
 public:
  explicit Hasher(BDS& bds) : bds_(bds) {}
  Hasher(const Hasher&) = delete;
  ~Hasher() {
    if (hash_) CryptDestroyHash(hash_);
    if (key_) CryptDestroyKey(key_);
    if (context_) CryptReleaseContext(context_, 0);
  }

  bool Start(ALG_ID algorithm) { return Acquire() && Create(algorithm); }

  bool StartKeyed(ALG_ID inner, std::string_view keyBlob) {
    const HMAC_INFO info = {.HashAlgid = inner};
    return Acquire() && Check(Import(keyBlob), "Error importing key") && Create(CALG_HMAC) &&
           Check(CryptSetHashParam(hash_, HP_HMAC_INFO, reinterpret_cast<const BYTE*>(&info), 0),
                 "Error setting hash parameters");
  }

  bool Add(std::string_view bytes) {
    return Check(CryptHashData(hash_, BytesOf(bytes), static_cast<DWORD>(bytes.size()), 0), "Error computing hash");
  }

  std::optional<std::string> Digest(const char* separator) {
    BYTE digest[kMaxResultBytes];
    DWORD size = sizeof(digest);
    if (!Check(CryptGetHashParam(hash_, HP_HASHVAL, digest, &size, 0), "Error retrieving hash value")) return {};
    return HexText({digest, size}, separator);
  }

  std::optional<std::string> DeriveKeyBlob(ALG_ID cipher, DWORD bits) {
    if (!Check(CryptDeriveKey(context_, cipher, hash_, bits << 16 | CRYPT_EXPORTABLE, &key_), "Error generating key")) {
      return std::nullopt;
    }
    BYTE blob[kMaxResultBytes];
    DWORD size = sizeof(blob);
    if (CryptExportKey(key_, 0, PLAINTEXTKEYBLOB, 0, blob, &size)) return HexText({blob, size});
    return FailCall(bds_, ExportFailureName(GetLastError()), Message::FunctionFailed);
  }

 private:
  bool Check(bool succeeded, const char* step) { return succeeded || FailCall(bds_, step, Message::FunctionFailed); }

  bool Acquire() {
    return Check(CryptAcquireContextW(&context_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT),
                 "Error opening key container");
  }

  bool Create(ALG_ID algorithm) {
    return Check(CryptCreateHash(context_, algorithm, key_, 0, &hash_), "Error creating hash");
  }

  bool Import(std::string_view blob) {
    return CryptImportKey(context_, BytesOf(blob), static_cast<DWORD>(blob.size()), 0, 0, &key_);
  }

  BDS& bds_;
  HCRYPTPROV context_ = 0;
  HCRYPTKEY key_ = 0;
  HCRYPTHASH hash_ = 0;
};

bool HashFile(BDS& bds, Hasher& hasher, HANDLE file) {
  std::vector<char> buffer(kChunkBytes);
  for (;;) {
    const auto chunk = ReadChunk(file, buffer);
    if (!chunk) return FailCall(bds, "ReadFile", Message::ErrorReadingFile);
    if (chunk->empty()) return true;
    if (!hasher.Add(*chunk)) return false;
  }
}

std::optional<std::string> KeyArgument(Call& call) {
  if (!call.Has(5)) return Fail(call.bds, Message::FileDigestMissingRequiredParametersThisAlgorithm);
  if (call.Int(5) != kHexBase) return Fail(call.bds, Message::InvalidBase);
  if (auto blob = DecodeHex(call.Text<char>(4))) return blob;
  return Fail(call.bds, Message::InvalidHexString);
}

void FileDigest(Call& call) {
  if (call.Count() == 4) return call.Fail(Message::WrongArgumentCount);
  const auto name = call.Text<char>(2);
  const bool grouped = call.Int(3) != 0;
  const bool keyed = StartsWithNoCase(name, kKeyedPrefix);
  const auto algorithm = FindAlgorithm(kHashes, name.substr(keyed ? kKeyedPrefix.size() : 0));
  if (!algorithm) return call.Fail(Message::FileDigestInvalidAlgorithm);
  const auto key = keyed ? KeyArgument(call) : std::nullopt;
  if (keyed && !key) return;

  const UniqueHandle file(CreateFileW(call.Text<wchar_t>(1).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return void(FailCall(call.bds, "CreateFile", Message::ErrorOpeningFile));

  Hasher hasher(call.bds);
  const bool started = keyed ? hasher.StartKeyed(*algorithm, *key) : hasher.Start(*algorithm);
  if (!started || !HashFile(call.bds, hasher, file.Get())) return;
  if (const auto digest = hasher.Digest(!grouped ? "" : algorithm == CALG_SHA1 ? " " : "-")) call.Return(*digest);
}

void FileDigestGetKey(Call& call) {
  constexpr int kFromText = 0;
  if (call.Count() == 4 || call.Count() == 5) return call.Fail(Message::WrongArgumentCount);
  if (call.Int(3) != kHexBase) return call.Fail(Message::InvalidBase);
  if (call.Int(1) != kFromText) return call.Fail(Message::InvalidType);
  if (!call.Has(6)) return call.Fail(Message::FileDigestGetKeyMissingRequiredParametersThisSource);
  const auto hash = FindAlgorithm(kHashes, call.Text<char>(4));
  if (!hash) return call.Fail(Message::FileDigestGetKeyInvalidHashAlgorithm);
  const auto cipher = FindAlgorithm(kCiphers, call.Text<char>(5));
  if (!cipher) return call.Fail(Message::FileDigestGetKeyInvalidKeyAlgorithm);

  Hasher hasher(call.bds);
  if (!hasher.Start(*hash) || !hasher.Add(call.Text<char>(2))) return;
  if (const auto blob = hasher.DeriveKeyBlob(*cipher, call.Int(6))) call.Return(*blob);
}

const BuiltinGroup kDigestBuiltins = {
    {Keyword::FileDigest, FileDigest},
    {Keyword::FileDigestGetKey, FileDigestGetKey},
};

}  // namespace
