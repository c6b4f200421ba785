// The buffer_* built-ins.  Each handler sets its default result, checks the
// argument count, then the argument kinds, then the buffer index, and only
// then acts; every refusal is a non-fatal run-time error that leaves the
// default.  Numbers are truncated toward zero.
#include "Function/Function_Buffer.h"

#include "Code/Code_Error.h"
#include "Platform/Numbers.h"
#include "Support/Support_Buffer.h"

namespace {

// Argument kinds: 'r' real, 's' text, 'v' either.
bool CheckArgs(int argc, const CValue* args, const char* kinds, const char* countMessage, const char* typeMessage) {
  // The expected argument count is the length of the kinds string, so "rrv" demands exactly three
  // arguments.
  int expected = 0;
  while (kinds[expected] != '\0') ++expected;
  // Too many arguments are refused just as too few are, and the kinds are checked only once the
  // count matches.
  if (argc != expected) {
    Error_ReportRunTime(countMessage, false);
    return false;
  }
  for (int i = 0; i < expected; ++i) {
    // 'v' accepts any value; a kinds letter other than 'r', 's' or 'v' accepts none.
    bool ok = kinds[i] == 'v' || (kinds[i] == 'r' && args[i].kind == VALUE_REAL) ||
              (kinds[i] == 's' && args[i].kind == VALUE_STRING);
    if (!ok) {
      Error_ReportRunTime(typeMessage, false);
      return false;
    }
  }
  return true;
}

// Used by handlers that have no messages of their own, so their errors do not name the function.
bool CheckArgs(int argc, const CValue* args, const char* kinds) {
  return CheckArgs(argc, args, kinds, "Illegal argument count", "Illegal argument type");
}

// Truncates toward zero, so -1.7 becomes -1 and 3.9 becomes 3.
int32_t Int(const CValue& v) { return Num::TruncToInt32(v.val); }

// The live buffer named by an argument, or null after reporting.
IBuffer* BufferArg(const CValue& v) {
  // One message covers every index that Buffer_Get does not resolve, whether it is negative, too
  // large or already deleted.
  IBuffer* buffer = Buffer_Get(Int(v));
  if (buffer == nullptr) Error_ReportRunTime("Illegal Buffer Index", false);
  return buffer;
}

// A new empty grow buffer filled by `fill`; the index, or -1 after
// reporting when nothing could be read.
template <typename Fill>
int32_t NewFilledBuffer(Fill fill) {
  // The new buffer belongs to this function until it is added to the table; a failed fill deletes
  // it here, so nothing is left behind.
  auto* buffer = new Buffer_Standard();
  if (!fill(buffer)) {
    delete buffer;
    Error_ReportRunTime("Cannot load buffer file", false);
    return -1;
  }
  // Only a successfully filled buffer enters the table, and its table index becomes the built-in's
  // result.
  return Buffer_AddToTable(buffer);
}

}  // namespace

void F_BufferCreate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // -1 is what every refusal returns; on success the result is whatever index Buffer_Create gives.
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "rrr", "buffer_create: Illegal argument count", "buffer_create: Illegal argument type"))
    return;
  int32_t size = Int(args[0]);
  int32_t kind = Int(args[1]);
  int32_t alignment = Int(args[2]);
  // The size must be at least 1 and the alignment from 1 to 1024; the kind is passed on without
  // any check here.
  if (size < 1) {
    Error_ReportRunTime("buffer_create: Illegal size", false);
    return;
  }
  if (alignment < 1 || alignment > 1024) {
    Error_ReportRunTime("buffer_create: Illegal alignment size", false);
    return;
  }
  result.SetReal(Buffer_Create(size, kind, alignment));
}

void F_BufferDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "r")) return;
  Buffer_Delete(Int(args[0]));  // a bad index is ignored without a message
}

void F_BufferWrite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  // The value may be of either kind, and the result is whatever Write returns.
  if (!CheckArgs(argc, args, "rrv")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  result.SetReal(buffer->Write(Int(args[1]), args[2]));
}

void F_BufferRead(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // Read fills the result itself, so the preset 0 is what only a refused call is sure to return.
  buffer->Read(Int(args[1]), result);
}

void F_BufferPoke(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rrrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // The second and third arguments are passed as integers, and the fourth as a value of whichever
  // kind it holds.
  buffer->Poke(Int(args[1]), Int(args[2]), args[3]);
}

void F_BufferPeek(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  buffer->Peek(Int(args[1]), Int(args[2]), result);
}

void F_BufferSeek(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "rrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  result.SetReal(buffer->Seek(Int(args[1]), Int(args[2])));
}

void F_BufferSave(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rs")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // Passes a fixed 0 and -1 where buffer_save_ext passes its own third and fourth arguments.
  buffer->Save(args[1].str, 0, -1);
}

void F_BufferSaveExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rsrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  buffer->Save(args[1].str, Int(args[2]), Int(args[3]));
}

void F_BufferLoad(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "s")) return;
  const char* name = args[0].str;
  // Loads into a fresh buffer, never into an existing one: the result is the new index, or -1 when
  // Load returns 0.
  result.SetReal(NewFilledBuffer([name](IBuffer* b) { return b->Load(name, 0, -1, 0) != 0; }));
}

void F_BufferLoadExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Unlike buffer_load, this loads into an existing buffer and keeps the result 0; the third
  // argument is the last value passed to Load.
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rsr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  buffer->Load(args[1].str, 0, -1, Int(args[2]));
}

void F_BufferCopy(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rrrrr")) return;
  // Both buffers are looked up before either is checked, and a missing destination gets the same
  // source message.
  IBuffer* source = Buffer_Get(Int(args[0]));
  IBuffer* dest = Buffer_Get(Int(args[3]));
  if (source == nullptr || dest == nullptr) {
    Error_ReportRunTime("Illegal Source Buffer Index", false);
    return;
  }
  // The same buffer is refused as both source and destination, even when the two ranges would not
  // overlap.
  if (source == dest) {
    Error_ReportRunTime("Source and Destination buffers can't be the same", false);
    return;
  }
  // The second and third arguments go to Copy before the destination, and the fifth goes after it.
  source->Copy(Int(args[1]), Int(args[2]), dest, Int(args[4]));
}

void F_BufferFill(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rrrrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // The fifth argument is passed second, ahead of the third and the fill value, so the order
  // differs from the argument order.
  buffer->Fill(Int(args[1]), Int(args[4]), Int(args[2]), args[3], 0, true);
}

void F_BufferGetSize(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "r")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // The size is read directly from the buffer's field and returned as a real.
  result.SetReal(buffer->size);
}

void F_BufferTell(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "r")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  result.SetReal(buffer->position);
}

void F_BufferResize(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // A size of 0 leaves an empty buffer, which every operation accepts; a
  // negative size is taken as 0 by the resize itself.
  buffer->Resize(Int(args[1]));
}

void F_BufferMd5(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The hash handlers preset a string rather than -1, so a refused call still yields a string
  // value.
  result.SetString(nullptr);
  if (!CheckArgs(argc, args, "rrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  buffer->GetMD5(result, Int(args[1]), Int(args[2]));
}

void F_BufferSha1(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (!CheckArgs(argc, args, "rrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  buffer->GetSHA1(result, Int(args[1]), Int(args[2]));
}

void F_BufferBase64Encode(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // A refused call returns the real -1; otherwise Base64Encode fills the result itself.
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "rrr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  buffer->Base64Encode(result, Int(args[1]), Int(args[2]));
}

void F_BufferBase64Decode(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "s")) return;
  const char* text = args[0].str;
  // As with buffer_load, the text is decoded into a new buffer; the result is its index, or -1
  // when decoding returns 0.
  result.SetReal(NewFilledBuffer([text](IBuffer* b) { return b->Base64Decode(text, 0, -1) != 0; }));
}

void F_BufferBase64DecodeExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0);
  if (!CheckArgs(argc, args, "rsr")) return;
  IBuffer* buffer = BufferArg(args[0]);
  if (buffer == nullptr) return;
  // Decodes into an existing buffer at the offset given by the third argument; the result stays 0.
  buffer->Base64Decode(args[1].str, Int(args[2]), -1);
}

void F_BufferSizeof(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "r")) return;
  // Needs no buffer, so there is no index check; the size comes from the type number alone.
  result.SetReal(Buffer_TypeSize(Int(args[0])));
}

void F_BufferGetSurface(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  // Only the count of five is checked, since 'v' accepts any kind; the call then always reports
  // and returns -1.
  if (!CheckArgs(argc, args, "vvvvv")) return;
  Error_ReportRunTime("Error in buffer_get_surface(): Not yet implemented.", false);
}

void F_BufferSetSurface(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1);
  if (!CheckArgs(argc, args, "vvvvv")) return;
  Error_ReportRunTime("Error in buffer_set_surface(): Not yet implemented.", false);
}

void InitBuffersFunctions() {
  // Each registered count equals the length of its handler's kinds string; keep the two equal when
  // changing either one.
  Code_Function_Add("buffer_create", F_BufferCreate, 3);
  Code_Function_Add("buffer_delete", F_BufferDelete, 1);
  Code_Function_Add("buffer_write", F_BufferWrite, 3);
  Code_Function_Add("buffer_read", F_BufferRead, 2);
  Code_Function_Add("buffer_poke", F_BufferPoke, 4);
  Code_Function_Add("buffer_peek", F_BufferPeek, 3);
  Code_Function_Add("buffer_seek", F_BufferSeek, 3);
  Code_Function_Add("buffer_save", F_BufferSave, 2);
  Code_Function_Add("buffer_save_ext", F_BufferSaveExt, 4);
  Code_Function_Add("buffer_load", F_BufferLoad, 1);
  Code_Function_Add("buffer_load_ext", F_BufferLoadExt, 3);
  Code_Function_Add("buffer_copy", F_BufferCopy, 5);
  Code_Function_Add("buffer_fill", F_BufferFill, 5);
  Code_Function_Add("buffer_get_size", F_BufferGetSize, 1);
  Code_Function_Add("buffer_tell", F_BufferTell, 1);
  Code_Function_Add("buffer_resize", F_BufferResize, 2);
  Code_Function_Add("buffer_md5", F_BufferMd5, 3);
  Code_Function_Add("buffer_sha1", F_BufferSha1, 3);
  Code_Function_Add("buffer_base64_encode", F_BufferBase64Encode, 3);
  Code_Function_Add("buffer_base64_decode", F_BufferBase64Decode, 1);
  Code_Function_Add("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3);
  Code_Function_Add("buffer_sizeof", F_BufferSizeof, 1);
  Code_Function_Add("buffer_get_surface", F_BufferGetSurface, 5);
  Code_Function_Add("buffer_set_surface", F_BufferSetSurface, 5);
}
