// Word buffers that carry bytecode and debug-line tables, the string tables
// that push.s operands index, the registry of synthetic code addresses, and
// the lookups from a code offset to a source line.
#pragma once

#include <cstdint>
#include <vector>

// The strings that push.s operands name by index.  For code from the game
// data file the entries point at the game's string table (borrowed); code
// generated at run time keeps owned copies in its own pool.
class VMStringPool {
 public:
  VMStringPool() = default;
  ~VMStringPool();
  VMStringPool(const VMStringPool&) = delete;
  VMStringPool& operator=(const VMStringPool&) = delete;

  // Adds an owned copy of the text (null stays null) and gives its index.
  int32_t Add(const char* text);
  // Adds a string that stays owned by the caller (the game image).
  int32_t AddBorrowed(const char* text);
  // The string at an index; valid tells whether the index exists.
  const char* Get(int32_t index, bool* valid) const {
    if (index < 0 || static_cast<uint32_t>(index) >= m_Entries.size()) {
      *valid = false;
      return nullptr;
    }
    *valid = true;
    return m_Entries[static_cast<uint32_t>(index)];
  }
  int32_t Count() const { return static_cast<int32_t>(m_Entries.size()); }

 private:
  std::vector<const char*> m_Entries;
  std::vector<char*> m_Owned;
};

// A finished buffer of 32-bit words: bytecode, or debug-line entries of two
// words each.  A buffer built over data it does not own (game-data code)
// never releases that data.
class VMBuffer {
 public:
  VMBuffer() = default;
  // A buffer over words owned elsewhere; address is the code's synthetic
  // address (its file offset for game code, 0 for none).
  VMBuffer(uint32_t* words, int32_t bytes, const VMStringPool* strings, uint32_t address);
  virtual ~VMBuffer();
  VMBuffer(const VMBuffer&) = delete;
  VMBuffer& operator=(const VMBuffer&) = delete;

  // Gives the buffer a synthetic code address so that breakpoints and the
  // debugger can name it: a file offset for game code, or (address 0) the
  // next free one in the range kept for generated code.  Done once.
  void AssignAddress(uint32_t address);
  uint32_t Address() const { return address; }

  int32_t size = 0;            // bytes of valid data
  uint32_t* data = nullptr;    // the words
  const VMStringPool* strings = nullptr;  // what push.s indices name
  uint32_t address = 0;        // synthetic code address of the first word, 0 = none
  // The VM's internal form of the words, made when the code first runs.
  struct VMXTable* translation = nullptr;

 protected:
  bool m_OwnsData = false;
  VMStringPool* m_OwnedStrings = nullptr;
};

// A growing buffer that the bytecode generator appends to.  While writing,
// size is the capacity in bytes; Finish sets it to the bytes written.
class VMWriteBuffer : public VMBuffer {
 public:
  explicit VMWriteBuffer(int32_t initialBytes);
  ~VMWriteBuffer() override;

  void Add(int count, const uint32_t* words);
  void AddInt(int32_t value);
  void AddReal(double value);
  void AddLong(int64_t value);
  void AddBool(uint8_t value);
  // Puts a string into this code's own pool and gives the index for push.s.
  int32_t AddString(const char* text);
  // Bytes written so far.
  int32_t Position() const { return static_cast<int32_t>(cursor - data) * 4; }
  // Ends writing: size becomes the bytes written.
  void Finish();

  uint32_t* cursor = nullptr;

 private:
  void Reserve(int64_t extraBytes);
};

// One debug-line entry: where a statement's code starts and where its text
// starts in the source.
struct VMDebugInfo {
  int32_t codeOffset;
  int32_t textPosition;
};

// Operand size of an instruction by the type code in its low 4 bits.
int VM_OperandSize(int type);

// The debug-line entry that covers a code offset, or null.
const VMDebugInfo* VM_FindDebugInfo(const VMBuffer* debugLines, int32_t offset);
// 0-based line of an entry's text position, or -1.
int32_t VM_GetSourceLine(const VMDebugInfo* entry, const char* text);
// The text of an entry's line, in a shared 256-byte buffer.
const char* VM_GetSourceText(const VMDebugInfo* entry, const char* text);

// The registry of synthetic code addresses.  Game code is named by the file
// offset of its first word; generated code by addresses from
// kVMGeneratedCodeBase up, never reused.
constexpr uint32_t kVMGeneratedCodeBase = 0x80000000u;
// The buffer whose words contain the address, with the byte offset in it;
// null when no live buffer covers it.
VMBuffer* VM_ResolveCodeAddress(uint32_t address, int32_t* offset);
