// IntControl 93: signing files, and the certificates that do it. Failures are explained in the additional error text.
#include <windows.h>

#include <cryptuiapi.h>
#include <wincrypt.h>

#include "base/hex_text.h"
#include "base/item_list.h"
#include "base/owners.h"
#include "builtins/system/int_control/int_control.h"
#include "core/diagnostics/error_info.h"

namespace {

constexpr char kCannotOpenStore[] = "Error opening certificate store";
constexpr char kCertificateNotFound[] = "Specified certificate not found";

// With a flag of 0, closing the store leaves certificates that are still held usable: Windows
// frees the store's memory once the last of them is released.
void CloseStore(HCERTSTORE store) { CertCloseStore(store, 0); }
using Store = Owned<HCERTSTORE, CloseStore>;
using Certificate = Owned<PCCERT_CONTEXT, CertFreeCertificateContext>;

// For findings that have no Windows error number of their own, hence ERROR_SUCCESS.
bool ReportProblem(BDS& bds, const char* text) {
  ReportLastError(bds, ERROR_SUCCESS, text, Tell::ErrorInfoToo);
  return false;
}

// Calls `query(buffer, &size)` once for the size and once for the data. Empty after a failure.
template <class Query>
std::vector<char> QueryBytes(Query query) {
  DWORD size = 0;
  if (!query(nullptr, &size)) return {};
  std::vector<char> bytes(size);
  // An empty result can also mean data of size zero, so callers treat the two alike or ask
  // GetLastError at once.
  return query(bytes.data(), &size) ? bytes : std::vector<char>();
}

// The raw bytes of the property, or an empty string if the certificate does not have it.
std::string Property(PCCERT_CONTEXT certificate, DWORD id) {
  const auto bytes = QueryBytes(
      [&](void* buffer, DWORD* size) { return CertGetCertificateContextProperty(certificate, id, buffer, size); });
  return {bytes.begin(), bytes.end()};
}

// As scripts are given it: no byte has a leading zero.
std::string ThumbprintText(std::string_view hash) {
  std::string text;
  // The bytes 05 12 give "512".
  for (const char byte : hash) text += IntToText(Byte(byte), 16);
  return text;
}

std::wstring FriendlyName(PCCERT_CONTEXT certificate) {
  const std::string bytes = Property(certificate, CERT_FRIENDLY_NAME_PROP_ID);
  std::wstring name(bytes.size() / sizeof(wchar_t), L'\0');
  bytes.copy(reinterpret_cast<char*>(name.data()), name.size() * sizeof(wchar_t));
  // The property includes its terminating null. Going through c_str() cuts the text there, as
  // otherwise the extra character would make every comparison with a script's name fail.
  return name.c_str();
}

// A certificate that lists no usage is good for all.
bool CertHasCodeSigningUsage(PCCERT_CONTEXT certificate) {
  const auto bytes = QueryBytes([&](void* buffer, DWORD* size) {
    return CertGetEnhancedKeyUsage(certificate, 0, static_cast<CERT_ENHKEY_USAGE*>(buffer), size);
  });
  // CRYPT_E_NOT_FOUND says that there is no usage entry, which is no restriction. After any other
  // failure the certificate is refused. The error has to be read before another Windows call can
  // change it.
  if (bytes.empty()) return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  // The list and the strings it points to all lie inside `bytes`, which must therefore outlive
  // `usages`.
  const auto* list = reinterpret_cast<const CERT_ENHKEY_USAGE*>(bytes.data());
  const std::span usages(list->rgpszUsageIdentifier, list->cUsageIdentifier);
  // The string_view makes this a comparison of texts; two plain char pointers would be compared by
  // address.
  return usages.empty() || std::ranges::count(usages, std::string_view(szOID_PKIX_KP_CODE_SIGNING)) > 0;
}

// The first of the user's own certificates that `matches`. It keeps its store open.
template <class Matches>
Certificate FindOwnCertificate(BDS& bds, Matches matches) {
  // CERT_STORE_OPEN_EXISTING_FLAG makes the call fail when the user has no such store, rather than
  // create an empty one.
  const Store store(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                  CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_OPEN_EXISTING_FLAG, L"My"));
  if (!store) {
    ReportFailedCall(bds, kCannotOpenStore);
    return {};
  }
  Certificate certificate;
  do {
    // The enumeration frees the context it is given, so ownership is handed over with Release;
    // keeping it would free the certificate twice. The first turn passes null, which starts at the
    // beginning, and a null answer ends the loop.
    certificate.Reset(CertEnumCertificatesInStore(store.Get(), certificate.Release()));
  } while (certificate && !matches(certificate.Get()));
  if (!certificate) ReportProblem(bds, kCertificateNotFound);
  return certificate;
}

// The thumbprint may be written in either form, with or without the leading zeros of its bytes,
// and in upper or lower case. Longer names are cut to 1280 characters.
bool CertSetFriendlyName(BDS& bds, std::string_view thumbprint, std::string_view name) {
  constexpr size_t kMaxName = 1280;
  const Certificate certificate = FindOwnCertificate(bds, [&](PCCERT_CONTEXT candidate) {
    const std::string hash = Property(candidate, CERT_SHA1_HASH_PROP_ID);
    // Without the check for an empty hash, an empty thumbprint would match a certificate that has
    // no hash.
    return !hash.empty() &&
           (EqualsNoCase(thumbprint, ThumbprintText(hash)) || EqualsNoCase(thumbprint, BytesToHex(hash)));
  });
  if (!certificate) return false;
  std::wstring text = Widen(name).substr(0, kMaxName);
  // The size is in bytes and counts the terminator, which a wstring keeps behind its last
  // character: "Test" gives (4 + 1) * 2 = 10.
  const CRYPT_DATA_BLOB blob{static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)),
                             reinterpret_cast<BYTE*>(text.data())};
  return CertSetCertificateContextProperty(certificate.Get(), CERT_FRIENDLY_NAME_PROP_ID, 0, &blob) ||
         ReportFailedCall(bds, "Error changing certificate property");
}

bool SignFileWithCert(BDS& bds, std::string_view request) {
  // The order of the tab-separated fields in the request. All five must be there, which takes four
  // tabs, but a field may be empty.
  enum { kFile, kCertificateName, kDescription, kMoreInformation, kTimeStampServer, kFieldCount };
  std::vector<std::wstring> fields;
  for (const std::string_view field : SplitItems(request, "\t")) fields.push_back(Widen(field));
  if (fields.size() != kFieldCount) return Fail(bds, Message::InvalidValue);
  // An empty field is passed as null, which marks it as left out. The pointers lead into `fields`,
  // so the vector must stay unchanged until signing is done.
  const auto field = [&](int index) { return NullIfEmpty<wchar_t>(fields[index]); };

  // Only the system directory is searched, so a DLL of the same name beside the script or the
  // program is not loaded. `library` has to stay in scope for as long as `sign` is called.
  const UniqueModule library(LoadLibraryExW(L"CRYPTUI.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!library) return ReportFailedCall(bds, "Error loading CRYPTUI.DLL");
  const auto sign = FindExport<decltype(CryptUIWizDigitalSign)>(library.Get(), "CryptUIWizDigitalSign");
  if (!sign) return ReportFailedCall(bds, "Error getting function pointer");
  // If several certificates share the friendly name, the first one that may sign code is taken;
  // one that may not is passed over.
  const Certificate certificate = FindOwnCertificate(bds, [&](PCCERT_CONTEXT candidate) {
    const std::wstring name = FriendlyName(candidate);
    return !name.empty() && EqualsNoCase(name, fields[kCertificateName]) && CertHasCodeSigningUsage(candidate);
  });
  if (!certificate) return false;

  CRYPTUI_WIZ_DIGITAL_SIGN_EXTENDED_INFO details{.dwSize = sizeof details,
                                                 .dwAttrFlags = CRYPTUI_WIZ_DIGITAL_SIGN_COMMERCIAL,
                                                 .pwszDescription = field(kDescription),
                                                 .pwszMoreInfoLocation = field(kMoreInformation)};
  // The job refers to `details` by pointer, so the change made to it below also holds for the
  // second attempt, although the job itself is const.
  const CRYPTUI_WIZ_DIGITAL_SIGN_INFO job{.dwSize = sizeof job,
                                          .dwSubjectChoice = CRYPTUI_WIZ_DIGITAL_SIGN_SUBJECT_FILE,
                                          .pwszFileName = field(kFile),
                                          .dwSigningCertChoice = CRYPTUI_WIZ_DIGITAL_SIGN_CERT,
                                          .pSigningCertContext = certificate.Get(),
                                          .pwszTimestampURL = field(kTimeStampServer),
                                          .dwAdditionalCertChoice = CRYPTUI_WIZ_DIGITAL_SIGN_ADD_CHAIN,
                                          .pSignExtInfo = &details};
  if (sign(CRYPTUI_WIZ_NO_UI, nullptr, nullptr, &job, nullptr)) return true;
  // This error is taken as a sign that the certificate does not go with the commercial attribute,
  // so the file is tried once more as signed by an individual. Other errors are reported at once.
  if (GetLastError() == static_cast<DWORD>(TYPE_E_TYPEMISMATCH)) {
    details.dwAttrFlags = CRYPTUI_WIZ_DIGITAL_SIGN_INDIVIDUAL;
    if (sign(CRYPTUI_WIZ_NO_UI, nullptr, nullptr, &job, nullptr)) return true;
  }
  return ReportFailedCall(bds, "Error signing file");
}

// Of the certificate that the signature names: anyone can add others to a signed file. Empty after a failure.
std::string GetFileSignerThumbprint(BDS& bds, const std::wstring& file) {
  Store store;
  Owned<HCRYPTMSG, CryptMsgClose> signature;
  // Accepts a file with an embedded signature as well as one that is itself a PKCS #7 signed
  // message. One call yields both the store with the certificates in the signature and the message
  // that names the signer.
  if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(),
                        CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED | CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                        CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, store.Receive(),
                        signature.Receive(), nullptr)) {
    ReportFailedCall(bds, kCannotOpenStore);
    return {};
  }
  // Index 0 asks for the first signer. The result holds the issuer and serial number by which the
  // certificate is then found in the store.
  auto signer = QueryBytes([&](void* buffer, DWORD* size) {
    return CryptMsgGetParam(signature.Get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, buffer, size);
  });
  const Certificate certificate(
      signer.empty() ? nullptr
                     : CertGetSubjectCertificateFromStore(store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                                          reinterpret_cast<CERT_INFO*>(signer.data())));
  const std::string hash = certificate ? Property(certificate.Get(), CERT_SHA1_HASH_PROP_ID) : "";
  // A signer that cannot be read, a certificate that is not in the store and a missing hash all
  // end here, and the thumbprint of an empty hash is empty too.
  if (hash.empty()) ReportProblem(bds, "Signing certificate not found in file");
  return ThumbprintText(hash);
}

void RequestSigning(IntControlCall& request) {
  // Request 0 signs a file, 1 returns the thumbprint of a file's signer, and 2 sets a friendly
  // name.
  enum { kSign, kSigner, kSetName };
  BDS& bds = request.bds;
  std::string answer;
  switch (request.Int(1)) {
    case kSign:
      if (SignFileWithCert(bds, request.Text(2))) answer = "1";
      break;
    case kSigner:
      answer = GetFileSignerThumbprint(bds, Widen(request.Text(2)));
      break;
    case kSetName:
      if (CertSetFriendlyName(bds, request.Text(2), request.Text(3))) answer = "1";
      break;
    default:
      request.Fail(Message::InvalidRequestNumber);
  }
  // An empty `answer` is the mark of failure for every request, unknown numbers included; the
  // script then gets "0" and an error is raised.
  request.Answer(answer.empty() ? "0" : answer);
  if (answer.empty()) FailUnlessFailed(bds, Message::FunctionFailed);
}

const IntControlGroup kSigningRequests = {{93, RequestSigning}};

}  // namespace
