// Decodes arbitrary text with json_decode, encodes what it made with
// json_encode, decodes that text again and checks that the second decoding
// encodes to the same text; then empties the pools (nested containers
// included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Function/Function_Json.h"
#include "Platform/Console.h"
#include "Support/Support_Data_Structures.h"

namespace {

std::string Encode(double index) {
  CValue arg(index), result;
  F_JsonEncode(result, nullptr, nullptr, 1, &arg);
  return result.Text();
}

double Decode(const std::string& text) {
  CValue arg(text.c_str()), result;
  arg.kind = VALUE_STRING;
  F_JsonDecode(result, nullptr, nullptr, 1, &arg);
  return result.val;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string quiet;
  Console_SetCapture(&quiet);
  quiet.clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // game texts end at their first zero byte
  const double first = Decode(text);
  if (first >= 0) {
    const std::string once = Encode(first);
    const double second = Decode(once);
    if (second < 0 || Encode(second) != once) std::abort();
  }
  DS_Free();
  return 0;
}
