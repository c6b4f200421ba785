// Hashing and Base64 of text and files.  Each built-in answers a string:
// the lower-case hex digest, the Base64 text or the decoded text; without
// exactly one string argument the answer is the empty string, unreported.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/UTF8.h"
#include "Function/Tobu_Functions.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Support_Base64.h"
#include "Support/Support_Digest.h"

namespace {

// The one string argument, or null (the result is then the empty string).
const char* TextArgument(CValue& result, int argc, const CValue* args) {
  result.SetString(nullptr);
  if (argc != 1 || args[0].kind != VALUE_STRING) return nullptr;
  return args[0].Text();
}

// A digest over bytes handed in pieces.
class Digest {
 public:
  virtual ~Digest() = default;
  virtual void Add(const void* bytes, int64_t length) = 0;
  virtual std::string Hex() = 0;
};

class Md5 : public Digest {
 public:
  Md5() { MD5Init(&ctx_); }
  void Add(const void* bytes, int64_t length) override { MD5Update(&ctx_, bytes, length); }
  std::string Hex() override {
    MD5Final(&ctx_);
    char hex[33];
    MD5_ToHex(&ctx_, hex);
    return hex;
  }

 private:
  MD5Context ctx_;
};

class Sha1 : public Digest {
 public:
  Sha1() { SHA1Reset(&ctx_); }
  void Add(const void* bytes, int64_t length) override { SHA1Input(&ctx_, bytes, length); }
  std::string Hex() override {
    SHA1Result(&ctx_);
    char hex[41];
    SHA1_ToHex(&ctx_, hex);
    return hex;
  }

 private:
  SHA1Context ctx_;
};

void HashUtf8(CValue& result, int argc, const CValue* args, Digest&& digest) {
  const char* text = TextArgument(result, argc, args);
  if (text == nullptr) return;
  digest.Add(text, static_cast<int64_t>(std::strlen(text)));
  result.SetString(digest.Hex().c_str());
}

// The text as 16-bit units, each hashed low byte first.
void HashUnicode(CValue& result, int argc, const CValue* args, Digest&& digest) {
  const char* text = TextArgument(result, argc, args);
  if (text == nullptr) return;
  const char* end = text + std::strlen(text);
  const char* at = text;
  uint8_t units[512];
  size_t held = 0;
  while (at < end) {
    const uint16_t unit = UTF8_Decode(&at);
    units[held++] = static_cast<uint8_t>(unit);
    units[held++] = static_cast<uint8_t>(unit >> 8);
    if (held == sizeof units) {
      digest.Add(units, static_cast<int64_t>(held));
      held = 0;
    }
  }
  digest.Add(units, static_cast<int64_t>(held));
  result.SetString(digest.Hex().c_str());
}

// The save-area copy read in pieces of at most 2048 bytes, else the bundle
// copy; false when the file is in neither or cannot be read.
bool HashFileBytes(const char* name, Digest& digest) {
  if (LoadSave_SaveFileExists(name)) {
    char path[2048];
    if (!LoadSave_SavePath(path, sizeof path, name)) return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    char chunk[2048];
    while (size > 0) {
      const size_t want = size < long(sizeof chunk) ? size_t(size) : sizeof chunk;
      const size_t got = std::fread(chunk, 1, want, file);
      if (got == 0) break;
      digest.Add(chunk, static_cast<int64_t>(got));
      size -= long(got);
    }
    std::fclose(file);
    return true;
  }
  int size = 0;
  void* bytes = LoadSave_ReadBundleFile(name, &size);
  if (bytes == nullptr) return false;
  digest.Add(bytes, size);
  MemoryManager::Free(bytes);
  return true;
}

void HashFile(CValue& result, int argc, const CValue* args, Digest&& digest) {
  const char* name = TextArgument(result, argc, args);
  if (name == nullptr) return;
  if (HashFileBytes(name, digest)) result.SetString(digest.Hex().c_str());
}

}  // namespace

TOBU_HANDLER(F_Md5StringUtf8) { HashUtf8(result, argc, args, Md5()); }
TOBU_HANDLER(F_Md5StringUnicode) { HashUnicode(result, argc, args, Md5()); }
TOBU_HANDLER(F_Md5File) { HashFile(result, argc, args, Md5()); }
TOBU_HANDLER(F_Sha1StringUtf8) { HashUtf8(result, argc, args, Sha1()); }
TOBU_HANDLER(F_Sha1StringUnicode) { HashUnicode(result, argc, args, Sha1()); }
TOBU_HANDLER(F_Sha1File) { HashFile(result, argc, args, Sha1()); }

TOBU_HANDLER(F_Base64Encode) {
  const char* text = TextArgument(result, argc, args);
  if (text == nullptr) return;
  const int64_t length = static_cast<int64_t>(std::strlen(text));
  std::string encoded(static_cast<size_t>(Base64EncodedSize(length)), '\0');
  Base64Encode(text, length, encoded.data());
  result.SetString(encoded.c_str());
}

// The decoded bytes up to the first zero byte.
TOBU_HANDLER(F_Base64Decode) {
  const char* text = TextArgument(result, argc, args);
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  // Every 4 characters give at most 3 bytes; room for the terminator too.
  std::vector<char> decoded(length / 4 * 3 + 4);
  const size_t capacity = decoded.size() < 0x7FFFFFFFu ? decoded.size() : 0x7FFFFFFFu;
  Base64Decode(text, decoded.data(), static_cast<int>(capacity), true);
  result.SetString(decoded.data());
}
