// Data protection for the current user: a secret kept in a settings file is stored sealed with a
// key that only its owner can read, so the file alone does not give the secret away.
//
// The key is 32 random bytes in a key file of its own, created readable and writable by its owner
// only. A sealed value is text: "ZKP1:" followed by the base64 of a 12-byte nonce, the ciphertext
// and a 16-byte tag (AES-256-GCM).
#pragma once
#include <string>

namespace zk::protect {

// True when the text has the form of a sealed value.
bool IsProtected(const std::string& text);

// Seals `plain` with the key of `keyFile`, creating the key file when it is missing. False, and
// why in `why`, when the key cannot be read or made.
bool Protect(const std::string& plain, const std::string& keyFile, std::string& sealed, std::string& why);

// Opens a sealed value. False, and why, when the key file is missing, not its owner's alone, or
// not the key the value was sealed with, or when the value is damaged.
bool Unprotect(const std::string& sealed, const std::string& keyFile, std::string& plain, std::string& why);

}  // namespace zk::protect
