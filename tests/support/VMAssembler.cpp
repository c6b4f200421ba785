/*
 * Turns a small text assembly language into VM bytecode for tests, in two passes. The first pass
 * splits each line into words, takes off leading "name:" labels and sizes every instruction, so
 * each label's byte offset is known before any branch is encoded. The second pass writes each line
 * into a VMWriteBuffer: raw words, branches resolved to word counts, and typed instruction words
 * followed by their operand words. The first bad line stores a "line N: why (op)" message and
 * drops the buffer, so an assembly that failed has no buffer.
 */
#include "VMAssembler.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "Code/VM_Bytecode.h"

namespace {

// One source line held for the second pass; the number is used only in error messages.
struct Line {
  int number;
  std::string op;
  std::vector<std::string> args;
};

// Maps a type suffix letter to its VM type code; an unknown letter gives -1, which the second pass
// reports as a bad type suffix.
int TypeCode(char c) {
  switch (c) {
    case 'd': return eVMT_Double;
    case 'f': return eVMT_Float;
    case 'i': return eVMT_Int;
    case 'l': return eVMT_Long;
    case 'b': return eVMT_Bool;
    case 'v': return eVMT_Variable;
    case 's': return eVMT_String;
    case 'e': return eVMT_Error;
    default: return -1;
  }
}

// Linear search by name through opcodes 3..255; -1 when no name matches.
int OpcodeOf(const std::string& name) {
  for (int op = 3; op <= 255; ++op)
    if (name == VM_OpcodeName(op)) return op;
  return -1;
}

// Splits a line into words; a quoted string stays one word (quotes kept).
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    // An unquoted ';' starts a comment that runs to the end of the line; inside quotes it is an
    // ordinary character.
    if (i >= text.size() || text[i] == ';') break;
    std::string word;
    if (text[i] == '"') {
      word += text[i++];
      while (i < text.size() && text[i] != '"') {
        // A backslash is copied together with the character after it, so \" does not end the
        // quoted word.
        if (text[i] == '\\' && i + 1 < text.size()) word += text[i++];
        word += text[i++];
      }
      if (i < text.size()) word += text[i++];
    } else {
      while (i < text.size() && !isspace(static_cast<unsigned char>(text[i])) && text[i] != ';') word += text[i++];
    }
    out.push_back(word);
  }
  return out;
}

// Base 0 accepts decimal, 0x hexadecimal and leading-0 octal. The whole text must be consumed, so
// "12x" fails.
bool ParseInt(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  *out = strtoll(s.c_str(), &end, 0);
  return end != nullptr && *end == 0;
}

// Drops the outer quotes and turns \n, \r and \t into control characters; any other escaped
// character stands for itself, so \" gives ".
std::string Unquote(const std::string& s) {
  std::string out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '\\' && i + 2 < s.size()) {
      ++i;
      out += s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : s[i] == 't' ? '\t' : s[i];
    } else {
      out += s[i];
    }
  }
  return out;
}

// Encodes a variable reference; imm receives the instruction's immediate.
bool ParseRef(const std::string& text, uint32_t* ref, int32_t* imm) {
  std::string s = text;
  bool indexed = false;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, "[]") == 0) {
    indexed = true;
    s.resize(s.size() - 2);
  }
  size_t dot = s.find('.');
  if (dot == std::string::npos) return false;
  std::string inst = s.substr(0, dot);
  int64_t id;
  if (!ParseInt(s.substr(dot + 1), &id) || id < 0 || id > kVarRefIdMask) return false;
  uint32_t r = static_cast<uint32_t>(id);
  if (!indexed) r |= kVarRefNoIndex;
  *imm = 0;
  static const std::map<std::string, int32_t> kNames = {
      {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"gvar", -6}, {"local", -7}};
  if (inst == "stack") {
    // Instance value comes from the stack.
  } else if (kNames.count(inst) != 0) {
    r |= kVarRefImmediate;
    *imm = kNames.at(inst);
  } else {
    int64_t v;
    if (!ParseInt(inst, &v)) return false;
    r |= kVarRefImmediate;
    if (v >= 100000) {
      r |= kVarRefInstanceId;
      *imm = static_cast<int32_t>(v - 100000);
    } else {
      *imm = static_cast<int32_t>(v);
    }
  }
  *ref = r;
  return true;
}

}  // namespace

int32_t VMAssembly::Label(const std::string& name) const {
  auto it = m_Labels.find(name);
  return it == m_Labels.end() ? -1 : it->second;
}

VMAssembly::VMAssembly(const std::string& text) {
  // Read the lines and work out every label's offset.
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  int32_t offset = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::vector<std::string> words = Split(raw);
    // Several labels may come before one instruction, and each gets that instruction's offset.
    while (!words.empty() && words[0].back() == ':') {
      m_Labels[words[0].substr(0, words[0].size() - 1)] = offset;
      words.erase(words.begin());
    }
    if (words.empty()) continue;
    Line line{number, words[0], {words.begin() + 1, words.end()}};
    std::string base = line.op.substr(0, line.op.find('.'));
    // This size must match what the second pass writes: one instruction word, plus operand bytes
    // when the opcode has bit 0x40 and a valid first type letter. A mismatch moves every later
    // label.
    int32_t bytes = 4;
    if (base != "word") {
      std::string types = line.op.find('.') == std::string::npos ? "" : line.op.substr(line.op.find('.') + 1);
      int opcode = OpcodeOf(base);
      if (opcode >= 0 && (opcode & 0x40) != 0 && !types.empty() && TypeCode(types[0]) >= 0)
        bytes += VM_OperandSize(TypeCode(types[0]));
    }
    offset += bytes;
    lines.push_back(line);
  }

  m_Buffer = std::make_unique<VMWriteBuffer>(16);
  auto fail = [&](const Line& l, const std::string& why) {
    m_Error = "line " + std::to_string(l.number) + ": " + why + " (" + l.op + ")";
    m_Buffer.reset();
  };

  for (const Line& l : lines) {
    int32_t here = m_Buffer->Position();
    if (l.op == "word") {
      int64_t v;
      if (l.args.size() != 1 || !ParseInt(l.args[0], &v)) { fail(l, "word needs one number"); return; }
      m_Buffer->AddInt(static_cast<int32_t>(static_cast<uint32_t>(v)));
      continue;
    }
    std::string base = l.op.substr(0, l.op.find('.'));
    std::string types = l.op.find('.') == std::string::npos ? "" : l.op.substr(l.op.find('.') + 1);
    int opcode = OpcodeOf(base);
    if (opcode < 0) { fail(l, "unknown opcode"); return; }

    if (opcode == eOp_B || opcode == eOp_Bt || opcode == eOp_Bf || opcode == eOp_PushEnv || opcode == eOp_PopEnv) {
      // "popenv.drop" takes no target and is encoded as a plain word with 15 as its second type.
      if (opcode == eOp_PopEnv && types == "drop") {
        m_Buffer->AddInt(static_cast<int32_t>(VM_MakeWord(eOp_PopEnv, 0, 15, 0)));
        continue;
      }
      if (l.args.size() != 1) { fail(l, "branch needs a target"); return; }
      int32_t count;
      // "@n" gives the word count directly. A label gives (target - here) / 4: a label at 8
      // branched to from 20 gives -3.
      if (l.args[0][0] == '@') {
        int64_t v;
        if (!ParseInt(l.args[0].substr(1), &v)) { fail(l, "bad word count"); return; }
        count = static_cast<int32_t>(v);
      } else {
        int32_t target = Label(l.args[0]);
        if (target < 0) { fail(l, "unknown label " + l.args[0]); return; }
        count = (target - here) / 4;
      }
      m_Buffer->AddInt(static_cast<int32_t>(VM_MakeBranch(static_cast<uint32_t>(opcode), count)));
      continue;
    }

    // The first type letter is at position 0 and the second at position 2, as in "x.i.d". A
    // missing first type means the error type, and a missing second type means 0.
    int t1 = types.size() >= 1 ? TypeCode(types[0]) : eVMT_Error;
    int t2 = types.size() >= 3 ? TypeCode(types[2]) : 0;
    if (opcode == eOp_Break && types.empty()) t1 = eVMT_Error;
    if (t1 < 0 || t2 < 0) { fail(l, "bad type suffix"); return; }

    int32_t imm = 0;
    std::vector<uint32_t> operand;
    auto argInt = [&](size_t i, int64_t* v) { return i < l.args.size() && ParseInt(l.args[i], v); };
    int64_t v = 0;

    switch (opcode) {
      case eOp_Push:
        if (t1 == eVMT_Variable) {
          uint32_t ref;
          if (l.args.size() != 1 || !ParseRef(l.args[0], &ref, &imm)) { fail(l, "bad variable reference"); return; }
          operand.push_back(ref);
        } else if (t1 == eVMT_Error) {
          if (!argInt(0, &v)) { fail(l, "push.e needs a number"); return; }
          imm = static_cast<int32_t>(v);
        } else if (t1 == eVMT_Double || t1 == eVMT_Float) {
          if (l.args.size() != 1) { fail(l, "push.d needs a number"); return; }
          double d = strtod(l.args[0].c_str(), nullptr);
          uint32_t w[2];
          // The double's eight bytes are split into two words in memory order.
          memcpy(w, &d, 8);
          operand.assign(w, w + (t1 == eVMT_Double ? 2 : 1));
        } else if (t1 == eVMT_Long) {
          if (!argInt(0, &v)) { fail(l, "push.l needs a number"); return; }
          operand.push_back(static_cast<uint32_t>(v));
          // The low word comes first, then the high word.
          operand.push_back(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
        } else if (t1 == eVMT_String) {
          if (l.args.size() != 1) { fail(l, "push.s needs a string"); return; }
          int32_t index;
          // "null" adds a null string entry, "#n" refers to an existing index n without adding
          // anything, and any other text is unquoted and added.
          if (l.args[0] == "null") {
            index = m_Buffer->AddString(nullptr);
          } else if (l.args[0][0] == '#') {
            if (!ParseInt(l.args[0].substr(1), &v)) { fail(l, "bad string index"); return; }
            index = static_cast<int32_t>(v);
          } else {
            index = m_Buffer->AddString(Unquote(l.args[0]).c_str());
          }
          operand.push_back(static_cast<uint32_t>(index));
        } else {
          if (!argInt(0, &v)) { fail(l, "push needs a number"); return; }
          operand.push_back(static_cast<uint32_t>(v));
        }
        break;
      case eOp_Pop:
        // pop.v and pop.i take a variable reference; every other type takes only an immediate.
        if (t1 == eVMT_Variable || t1 == eVMT_Int) {
          uint32_t ref;
          if (l.args.size() != 1 || !ParseRef(l.args[0], &ref, &imm)) { fail(l, "bad variable reference"); return; }
          operand.push_back(ref);
        } else {
          if (!argInt(0, &v)) { fail(l, "pop.e needs an immediate"); return; }
          imm = static_cast<int32_t>(v);
        }
        break;
      case eOp_Call:
        if (!argInt(0, &v)) { fail(l, "call needs a function id"); return; }
        operand.push_back(static_cast<uint32_t>(v));
        if (!argInt(1, &v)) { fail(l, "call needs an argument count"); return; }
        imm = static_cast<int32_t>(v);
        break;
      case eOp_Dup:
      case eOp_Break:
        if (argInt(0, &v)) imm = static_cast<int32_t>(v);
        break;
      default:
        if (argInt(0, &v)) imm = static_cast<int32_t>(v);
        break;
    }
    m_Buffer->AddInt(static_cast<int32_t>(VM_MakeWord(static_cast<uint32_t>(opcode), static_cast<uint32_t>(t1),
                                                      static_cast<uint32_t>(t2), imm)));
    // The instruction word is already written when this check runs; a failure discards the whole
    // buffer, so nothing partial survives.
    if ((opcode & 0x40) != 0 && static_cast<int>(operand.size()) * 4 != VM_OperandSize(t1))
      { fail(l, "operand does not match the type"); return; }
    if (!operand.empty()) m_Buffer->Add(static_cast<int>(operand.size()), operand.data());
  }
  // Finish is reached only when every line was encoded, because every failure returns early.
  m_Buffer->Finish();
}
