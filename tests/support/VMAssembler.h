// A small bytecode assembler for the VM tests: readable text in, a finished
// code buffer out.
//
// One instruction per line; ';' starts a comment; "name:" defines a label.
//   op[.t1[.t2]] operands      t = d f i l b v s e (type1 first, then type2)
//   push.d 2.5 | push.i 7 | push.l 4294967296 | push.b 1 | push.e -1
//   push.s "text" (into the code's own pool; \n \" \\ escapes) | push.s null | push.s #3 (raw index)
//   push.v REF | pop.v.T REF | pop.i.T REF
//       REF = INST.ID with INST one of self other all noone global gvar(-6)
//       local stack (value on the stack) or a number (object index, or an
//       instance id from 100000); a trailing [] takes an array index from
//       the stack.  Example: push.v stack.100001[]
//   pop.e.T IMM | dup.T N | call.i ID ARGC | break IMM | exit.i | ret.v
//   b LABEL | bt LABEL | bf LABEL | pushenv LABEL | popenv LABEL | popenv.drop
//   b @N (raw word count) | word 0x12345678 (raw word)
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Code/VMBuffer.h"

class VMAssembly {
 public:
  explicit VMAssembly(const std::string& text);

  // The finished code, or null when the text did not assemble (error says why).
  VMBuffer* Buffer() const { return m_Buffer.get(); }
  const std::string& Error() const { return m_Error; }
  // Byte offset of a label (-1 when unknown).
  int32_t Label(const std::string& name) const;

 private:
  std::unique_ptr<VMWriteBuffer> m_Buffer;
  std::map<std::string, int32_t> m_Labels;
  std::string m_Error;
};
