// The buffer_* built-in functions over the binary buffers of the buffer table.
#pragma once

#include "Code/Code_Function.h"

// Registers the buffer built-ins in their fixed order.
void InitBuffersFunctions();

// Every buffer built-in shares this signature; the definitions ignore self and other, and each
// presets its result before any check.
void F_BufferCreate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferDelete(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferWrite(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferRead(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferPoke(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferPeek(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferSeek(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferSave(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferSaveExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// buffer_load and buffer_base64_decode each create a new buffer and return its index, or -1 when
// it cannot be filled.
void F_BufferLoad(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferLoadExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// buffer_copy refuses to copy a buffer into itself, and it reports a missing buffer with the
// source message.
void F_BufferCopy(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferFill(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferGetSize(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferTell(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferResize(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferMd5(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferSha1(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferBase64Encode(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferBase64Decode(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferBase64DecodeExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferSizeof(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// Both surface built-ins check only that five arguments are given, then always report that they
// are not implemented and return -1.
void F_BufferGetSurface(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_BufferSetSurface(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
