#include "Function/Function_Http.h"

#include <cstring>
#include <string>

#include "Networking/Http_Client.h"
#include "Run/Run_Async.h"

namespace {

// The event number HttpCompletion answers, which sends its map to the asynchronous HTTP event.
constexpr int32_t kHttpEvent = 62;

// Only web addresses are fetched: the scheme is compared byte for byte.
bool IsWebAddress(const CValue& url) {
  if (url.kind != VALUE_STRING) return false;
  const char* text = url.Text();
  return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
}

}  // namespace

void F_HttpGet(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // -1 stays as the answer when the address is missing, is a real or has another scheme.
  result.SetReal(-1.0);
  if (argc < 1 || !IsWebAddress(args[0])) return;
  result.SetReal(HttpGet(args[0].Text(), HttpCompletion, nullptr, nullptr));
}

void F_HttpPostString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (argc < 2 || !IsWebAddress(args[0])) return;
  result.SetReal(HttpPost(args[0].Text(), args[1].Text(), HttpCompletion, nullptr, nullptr));
}

int32_t HttpCompletion(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
  // The received bytes as text: a zero byte among them ends the text.
  const int32_t length = request->data != nullptr && request->dataLength > 0 ? request->dataLength : 0;
  // With no bytes received, "result" is empty and "status" is -1, even when http_status holds a
  // server code.
  const std::string text =
      length > 0 ? std::string(reinterpret_cast<const char*>(request->data), static_cast<size_t>(length)) : "";
  *mapIndex = CreateDsMap({
      {"id", static_cast<double>(request->id), nullptr},
      {"url", 0.0, request->url != nullptr ? request->url : ""},
      {"result", 0.0, text.c_str()},
      {"http_status", static_cast<double>(request->status), nullptr},
      {"status", length > 0 ? 0.0 : -1.0, nullptr},
  });
  return kHttpEvent;
}
