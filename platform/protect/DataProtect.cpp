/*
 * Seals short secrets into printable text and opens them again with AES-256-GCM, under a key kept
 * in a separate file. Sealing first makes the key file if it is absent, then reads it through the
 * same checks that opening uses, so both directions refuse the same files; opening never makes a
 * key. Both must agree on the binary layout of nonce, ciphertext and tag. The caller's result
 * string is written only on success.
 */
#include "platform/protect/DataProtect.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zk::protect {

namespace {

constexpr const char* kPrefix = "ZKP1:";
constexpr size_t kPrefixLen = 5;
constexpr size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;
// A sealed value is a short secret: anything longer is not one of ours.
constexpr size_t kMaxSealedText = 4096;

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string Base64(const std::string& bytes) {
  // EVP_EncodeBlock writes 4 characters for each 3 bytes begun, then a zero byte, hence the + 1.
  // An empty secret makes 28 bytes (nonce and tag), so 40 characters; the resize below drops the
  // zero byte.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  out.resize(size_t(n));
  return out;
}

bool FromBase64(const std::string& text, std::string& bytes) {
  // Padded base64 comes in groups of four characters. The length cap also keeps the cast to int
  // below in range.
  if (text.empty() || text.size() % 4 != 0 || text.size() > kMaxSealedText) return false;
  bytes.assign(3 * (text.size() / 4), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off here: "QQ==" gives
  // n = 3 and pad = 2, which leaves one byte.
  size_t pad = 0;
  if (text.back() == '=') ++pad;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
  bytes.resize(size_t(n) - pad);
  return true;
}

// Reads the key: the file must be a regular file of this user, readable by no one else, and hold
// exactly the key's bytes.
bool ReadKey(const std::string& keyFile, std::string& key, std::string& why) {
  // O_NOFOLLOW refuses a symbolic link as the key file, and O_NONBLOCK keeps the open from hanging
  // on a FIFO, which the type check then turns down.
  int fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = "the key file " + keyFile + " cannot be opened (" + std::strerror(errno) + ")";
    return false;
  }
  // The checks look at the open descriptor, not the name, so they hold for the very file that is
  // read even if the name is replaced meanwhile.
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
    why = "the key file " + keyFile + " is not a file of this user";
    ok = false;
  } else if (ok && (st.st_mode & 077) != 0) {
    // Any group or other permission bit is refused, not just reading: 0600 & 077 is 0, but 0620 &
    // 077 is 020.
    why = "the key file " + keyFile + " can be read by others than its owner";
    ok = false;
  } else if (ok && st.st_size != off_t(kKeyBytes)) {
    why = "the key file " + keyFile + " is damaged";
    ok = false;
  }
  if (ok) {
    key.assign(kKeyBytes, '\0');
    ok = ::read(fd, key.data(), kKeyBytes) == ssize_t(kKeyBytes);
    if (!ok) why = "the key file " + keyFile + " cannot be read";
  }
  ::close(fd);
  return ok;
}

// Makes a new key file, owner-only; a key file another caller made meanwhile is kept.
bool MakeKey(const std::string& keyFile, std::string& why) {
  unsigned char key[kKeyBytes];
  if (RAND_bytes(key, int(kKeyBytes)) != 1) {
    why = "no random key could be made";
    return false;
  }
  // The key is written in full under a private name first, so no other process can find a
  // half-written key under the real one.
  const std::string tmp = keyFile + ".new" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    why = "the key file " + keyFile + " cannot be made (" + std::strerror(errno) + ")";
    return false;
  }
  // The umask may have taken bits away from the mode given to open; fchmod sets exactly 0600.
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key, kKeyBytes) == ssize_t(kKeyBytes);
  // close stands first so that it runs even after a failed write, and its own error counts as a
  // failed write.
  ok = ::close(fd) == 0 && ok;
  // link() never replaces: when another key appeared meanwhile, that one is used.
  if (ok && ::link(tmp.c_str(), keyFile.c_str()) != 0 && errno != EEXIST) ok = false;
  ::unlink(tmp.c_str());
  if (!ok) why = "the key file " + keyFile + " cannot be written";
  return ok;
}

}  // namespace

// Looks at the prefix alone, so a true result does not mean that the value can be opened. Text
// shorter than the prefix compares unequal.
bool IsProtected(const std::string& text) { return text.compare(0, kPrefixLen, kPrefix) == 0; }

bool Protect(const std::string& plain, const std::string& keyFile, std::string& sealed, std::string& why) {
  std::string key;
  struct stat st {};
  // lstat sees a dangling symbolic link as present, so no key is made for it and ReadKey refuses
  // it. Other lstat errors also go on to ReadKey, which reports them.
  if (::lstat(keyFile.c_str(), &st) != 0 && errno == ENOENT && !MakeKey(keyFile, why)) return false;
  if (!ReadKey(keyFile, key, why)) return false;
  std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // GCM must not use a nonce twice with one key, so each call draws a new one. It is stored in
  // front of the ciphertext because opening needs it.
  if (RAND_bytes(o, int(kNonceBytes)) != 1) {
    why = "no random nonce could be made";
    return false;
  }
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, fin = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                      reinterpret_cast<const unsigned char*>(key.data()), o) == 1;
  ok = ok && EVP_EncryptUpdate(ctx.get(), o + kNonceBytes, &len,
                               reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) == 1;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), o + kNonceBytes + len, &fin) == 1;
  // The tag exists only after the final step. GCM ciphertext is as long as the plain text, so the
  // tag starts right behind it.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes), o + kNonceBytes + plain.size()) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    why = "the value could not be sealed";
    return false;
  }
  sealed = kPrefix + Base64(out);
  return true;
}

bool Unprotect(const std::string& sealed, const std::string& keyFile, std::string& plain, std::string& why) {
  std::string bytes;
  // The form is checked before the key file is touched. At least 28 bytes are needed; exactly 28
  // is a sealed empty string, and the subtraction below cannot wrap.
  if (!IsProtected(sealed) || !FromBase64(sealed.substr(kPrefixLen), bytes) ||
      bytes.size() < kNonceBytes + kTagBytes) {
    why = "the sealed value is damaged";
    return false;
  }
  std::string key;
  if (!ReadKey(keyFile, key, why)) return false;
  const size_t n = bytes.size() - kNonceBytes - kTagBytes;
  auto* b = reinterpret_cast<unsigned char*>(bytes.data());
  std::string out(n, '\0');
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, fin = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                      reinterpret_cast<const unsigned char*>(key.data()), b) == 1;
  ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, b + kNonceBytes, int(n)) == 1;
  // The tag must be set before the final step, which compares it and fails on a wrong key or a
  // changed byte. Until then the bytes in out are unverified, so they are handed over only
  // afterwards.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), b + kNonceBytes + n) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    why = "the sealed value does not open with the key file " + keyFile;
    return false;
  }
  plain = std::move(out);
  return true;
}

}  // namespace zk::protect
