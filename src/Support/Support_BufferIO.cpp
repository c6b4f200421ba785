// Binary buffers: files in the save area and the bundle, Base64 texts and
// digests of buffer ranges.
#include <cstring>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Support_Base64.h"
#include "Support/Support_Buffer.h"
#include "Support/Support_Digest.h"

namespace {

bool IsWebAddress(const char* name) {
  return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// Adapters that let Digest feed either hash through one callback shape; ctx is the hash context,
// passed through unchanged.
void AbsorbMD5(void* ctx, const uint8_t* bytes, int32_t n) { MD5Update(static_cast<MD5Context*>(ctx), bytes, n); }
void AbsorbSHA1(void* ctx, const uint8_t* bytes, int32_t n) { SHA1Input(static_cast<SHA1Context*>(ctx), bytes, n); }

}  // namespace

// A null name answers 0. An empty clamped range still goes to LoadSave_WriteSaveFile, with length
// 0 and a pointer to a static byte so the pointer is never null.
int32_t IBuffer::Save(const char* name, int32_t offset, int32_t size_) {
  if (name == nullptr) return 0;
  int32_t start, length;
  GetRange(offset, size_, &start, &length);
  static const uint8_t kNothing = 0;
  const uint8_t* bytes = length > 0 ? data + start : &kNothing;
  return LoadSave_WriteSaveFile(name, bytes, length) != 0 ? 1 : 0;
}

// The save area is tried first, and the bundle only when that gives no image. A file that reads as
// 0 bytes still answers 1 but copies nothing.
int32_t IBuffer::Load(const char* name, int32_t sourceOffset, int32_t size_, int32_t destOffset) {
  if (name == nullptr || IsWebAddress(name)) return 0;
  int fileSize = 0;
  void* image = nullptr;
  if (LoadSave_SaveFileExists(name)) image = LoadSave_ReadSaveFile(name, &fileSize);
  if (image == nullptr && LoadSave_BundleFileExists(name)) image = LoadSave_ReadBundleFile(name, &fileSize);
  if (image == nullptr) return 0;
  if (fileSize > 0) {
    // The copy may grow a grow buffer or any buffer of size 0. It wraps the destination only for a
    // wrap buffer and never wraps the source.
    CopyMemoryToBuffer(this, static_cast<const uint8_t*>(image), fileSize, sourceOffset, size_, destOffset,
                       kind == eBuffer_Grow || size == 0, kind == eBuffer_Wrap, false);
  }
  MemoryManager::Free(image);
  return 1;
}

void IBuffer::Base64Encode(CValue& out, int32_t offset, int32_t size_) {
  int32_t start, length;
  GetRange(offset, size_, &start, &length);
  std::string text(static_cast<size_t>(Base64EncodedSize(length)), '\0');
  ::Base64Encode(length > 0 ? data + start : nullptr, length, text.data());
  out.SetString(text.c_str());
}

int32_t IBuffer::Base64Decode(const char* text, int32_t destOffset, int32_t size_) {
  if (text == nullptr) return 0;
  // The decoded block is sized as three quarters of the text length plus 4: an 8-character text
  // gets 8*3/4+4 = 10 bytes.
  int64_t blockSize = static_cast<int64_t>(std::strlen(text)) * 3 / 4 + 4;
  if (blockSize > INT32_MAX / 2) return 0;
  auto* decoded = static_cast<uint8_t*>(MEM_ALLOC(static_cast<int>(blockSize), true));
  if (decoded == nullptr) return 0;
  ::Base64Decode(text, decoded, static_cast<int>(blockSize), false);
  CopyMemoryToBuffer(this, decoded, static_cast<int32_t>(blockSize), 0, size_, destOffset,
                     kind == eBuffer_Grow || size == 0, kind == eBuffer_Wrap, false);
  MemoryManager::Free(decoded);
  return 1;
}

// any stays false for an empty buffer or one without data, and the callers then leave out
// unchanged. A negative size_ means the whole buffer.
void IBuffer::Digest(int32_t offset, int32_t size_, void (*absorb)(void* ctx, const uint8_t* bytes, int32_t n),
                     void* ctx, bool* any) {
  *any = false;
  if (size <= 0 || data == nullptr) return;
  *any = true;
  int64_t remaining = size_ < 0 ? size : size_;
  if (kind == eBuffer_Wrap) {
    // The range runs on across the end back to the start.
    int64_t p = offset % size;
    // C++ keeps the sign of %, so size 10 with offset -3 gives p = 7. With size_ 5, bytes 7..9 are
    // absorbed, then 0..1.
    if (p < 0) p += size;
    while (remaining > 0) {
      int64_t n = remaining < size - p ? remaining : size - p;
      absorb(ctx, data + p, static_cast<int32_t>(n));
      remaining -= n;
      p = 0;
    }
    return;
  }
  // size 10, offset 12, size_ 4: start is clamped to 9 and one byte is hashed. A size_ of 0 still
  // yields the digest of no bytes.
  int32_t start = offset < 0 ? 0 : (offset > size - 1 ? size - 1 : offset);
  if (remaining > size - start) remaining = size - start;
  if (remaining > 0) absorb(ctx, data + start, static_cast<int32_t>(remaining));
}

void IBuffer::GetMD5(CValue& out, int32_t offset, int32_t size_) {
  MD5Context ctx;
  MD5Init(&ctx);
  bool any;
  Digest(offset, size_, AbsorbMD5, &ctx, &any);
  if (!any) return;
  MD5Final(&ctx);
  // 32 hex digits and the NUL.
  char hex[33];
  MD5_ToHex(&ctx, hex);
  out.SetString(hex);
}

void IBuffer::GetSHA1(CValue& out, int32_t offset, int32_t size_) {
  SHA1Context ctx;
  SHA1Reset(&ctx);
  bool any;
  Digest(offset, size_, AbsorbSHA1, &ctx, &any);
  if (!any) return;
  SHA1Result(&ctx);
  // 40 hex digits and the NUL.
  char hex[41];
  SHA1_ToHex(&ctx, hex);
  out.SetString(hex);
}
