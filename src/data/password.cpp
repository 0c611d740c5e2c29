/*
 * Turns passwords into salted PBKDF2 records and checks typed passwords against them. A record is
 * one text: the prefix, the iteration count, then salt and hash in base64, parted by '$'. Checking
 * parses the record and repeats the derivation with its own salt and count; a stored text that
 * does not parse is compared as plain text.
 */
#include "data/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace tv::data {
namespace {

constexpr const char* kPrefix = "$pbkdf2-sha256$";
// Written into each record, so a new count leaves older records valid. The two lengths below are
// not: parse refuses records of another length.
constexpr int kIterations = 120000;
constexpr int kSaltLen = 16;
constexpr int kHashLen = 32;

std::string b64(const unsigned char* p, int n) {
  // Four characters per three bytes begun, plus the NUL that EVP_EncodeBlock appends: 16 bytes
  // need 24 + 1.
  std::string out(size_t(4 * ((n + 2) / 3)) + 1, '\0');
  int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), p, n);
  out.resize(size_t(len));
  return out;
}

bool unb64(const std::string& s, std::vector<unsigned char>& out, int expected) {
  if (s.empty() || s.size() % 4) return false;
  out.assign(s.size() / 4 * 3 + 1, 0);
  int len = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
  if (len < 0) return false;
  // EVP_DecodeBlock counts padding as bytes: a 16-byte salt is 24 characters, decodes to 18, and
  // loses two for its "==".
  size_t pad = 0;
  if (s.size() >= 1 && s[s.size() - 1] == '=') ++pad;
  if (s.size() >= 2 && s[s.size() - 2] == '=') ++pad;
  out.resize(size_t(len) - pad);
  return int(out.size()) == expected;
}

std::vector<unsigned char> derive(const std::string& pw, const unsigned char* salt, int iterations) {
  std::vector<unsigned char> out(kHashLen);
  if (PKCS5_PBKDF2_HMAC(pw.data(), int(pw.size()), salt, kSaltLen, iterations, EVP_sha256(), kHashLen, out.data()) != 1)
    throw std::runtime_error("password hashing failed");
  return out;
}

struct Parsed {
  int iterations = 0;
  std::vector<unsigned char> salt, hash;
};

bool parse(const std::string& stored, Parsed& p) {
  if (stored.rfind(kPrefix, 0) != 0) return false;
  std::string rest = stored.substr(std::char_traits<char>::length(kPrefix));
  auto d1 = rest.find('$');
  if (d1 == std::string::npos) return false;
  auto d2 = rest.find('$', d1 + 1);
  if (d2 == std::string::npos) return false;
  std::string it = rest.substr(0, d1);
  // At most eight digits, so std::stoi cannot overflow.
  if (it.empty() || it.size() > 8 || it.find_first_not_of("0123456789") != std::string::npos) return false;
  p.iterations = std::stoi(it);
  if (p.iterations < 1) return false;
  return unb64(rest.substr(d1 + 1, d2 - d1 - 1), p.salt, kSaltLen) && unb64(rest.substr(d2 + 1), p.hash, kHashLen);
}

}  // namespace

std::string MakeStoredPassword(const std::string& password) {
  unsigned char salt[kSaltLen];
  // A new salt each time, so equal passwords give different records.
  if (RAND_bytes(salt, kSaltLen) != 1) throw std::runtime_error("no random source");
  auto h = derive(password, salt, kIterations);
  return std::string(kPrefix) + std::to_string(kIterations) + "$" + b64(salt, kSaltLen) + "$" + b64(h.data(), kHashLen);
}

bool IsSaltedPassword(const std::string& stored) {
  Parsed p;
  return parse(stored, p);
}

bool CheckPassword(const std::string& typed, const std::string& stored) {
  // An empty stored password matches nothing, not even an empty typed one.
  if (stored.empty()) return false;
  Parsed p;
  if (!parse(stored, p)) return typed == stored;
  auto h = derive(typed, p.salt.data(), p.iterations);
  // Compares in constant time; parse has made sure the stored hash is kHashLen bytes long.
  return CRYPTO_memcmp(h.data(), p.hash.data(), kHashLen) == 0;
}

}  // namespace tv::data
