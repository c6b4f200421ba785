// The external_* built-ins: they declare functions of native libraries in
// the external-call table (Support/Support_DLL.h), call them and release
// them.  This platform loads no libraries, so every declaration is refused;
// a call only reaches a native function through an entry of the table.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

// Declares the external_* built-ins, each with the common built-in signature: a result written
// through the reference, two instance pointers, and an argument count with its argument array.
// None of the bodies appears here. Each name is a separate entry point that the function table can
// register on its own. Declaring a function and calling it go through separate entries, so a call
// can only use what an earlier declaration put into the external-call table.
void F_ExternalDefine(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalFree(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// F_ExternalDefine0 to F_ExternalDefine8 are nine more declaration entry points with exactly the
// same signature as F_ExternalDefine.
void F_ExternalDefine0(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine1(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine2(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine3(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine4(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine5(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine6(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine7(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine8(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// F_ExternalCall0 to F_ExternalCall8 mirror the numbered define entries one for one, again with
// the shared built-in signature.
void F_ExternalCall0(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall1(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall2(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall3(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall4(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall5(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall6(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall7(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall8(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
