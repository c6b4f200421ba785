// http_get and http_post_string: start a request through the HTTP client and
// answer its id at once; the completion delivers the response to game code
// as the asynchronous HTTP event (62) with an async_load map of "id", "url",
// "result", "http_status" and "status".
#pragma once

#include "Code/Code_Function.h"
#include "Support/LoadSaveFOpen_Async.h"

void F_HttpGet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_HttpPostString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// Builds the async_load map of a finished request; answers 62.
int32_t HttpCompletion(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
