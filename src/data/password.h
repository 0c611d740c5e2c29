#pragma once
// The stored form of a password: "$pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (PBKDF2-HMAC-SHA256, 16-byte random salt, base64). Any other stored text is
// a plain password from before, accepted once and then rewritten.
#include <string>

namespace tv::data {

// A new stored form with a fresh salt.
std::string MakeStoredPassword(const std::string& password);
// Is the stored value in the salted form?
bool IsSaltedPassword(const std::string& stored);
// Does the typed text match the stored value? An empty stored value matches nothing.
bool CheckPassword(const std::string& typed, const std::string& stored);

}  // namespace tv::data
