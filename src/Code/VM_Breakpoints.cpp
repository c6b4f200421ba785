// The breakpoint table.  A breakpoint names a code word by its synthetic
// code address; the address is resolved through the code-address registry
// each time the word is patched, so a breakpoint on code that no longer
// exists, or on an address that lies in no code, never touches memory.
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Translate.h"

VMBreakpoint g_Breakpoints[256];

namespace {

constexpr int kUsableSlots = 255;

uint32_t* WordAt(int64_t address) {
  if (address < 0 || (address & 3) != 0) return nullptr;
  int32_t offset = 0;
  VMBuffer* buffer = VM_ResolveCodeAddress(static_cast<uint32_t>(address), &offset);
  if (buffer == nullptr || (offset & 3) != 0 || offset + 4 > buffer->size) return nullptr;
  return buffer->data + offset / 4;
}

}  // namespace

void VM_ClearBreakpoints() {
  for (VMBreakpoint& b : g_Breakpoints) b = VMBreakpoint{0, -1};
}

int32_t VM_ResetBreakpoints() {
  VM_ClearBreakpoints();
  return 256;
}

int32_t VM_AddBreakpoint(uint32_t address) {
  for (int i = 0; i < kUsableSlots; ++i)
    if (g_Breakpoints[i].address == address) return i;
  uint32_t* word = WordAt(address);
  if (word == nullptr) return kUsableSlots;
  for (int i = 0; i < kUsableSlots; ++i) {
    if (g_Breakpoints[i].address == -1) {
      g_Breakpoints[i].address = address;
      g_Breakpoints[i].savedWord = static_cast<int32_t>(*word);
      return i;
    }
  }
  return kUsableSlots;
}

int32_t VM_RemoveBreakpoint(uint32_t address) {
  for (int i = 0; i < kUsableSlots; ++i) {
    if (g_Breakpoints[i].address == address) {
      g_Breakpoints[i] = VMBreakpoint{0, -1};
      return i;
    }
  }
  return kUsableSlots;
}

void VM_ArmBreakpoints() {
  for (VMBreakpoint& b : g_Breakpoints) {
    if (b.address == -1) continue;
    if (uint32_t* word = WordAt(b.address)) {
      *word = kVMBreakWord;
      // Code words now differ from what the VM's internal form describes.
      g_VMBreakpointsArmed = 1;
    }
  }
}

void VM_DisarmBreakpoints() {
  for (int i = 255; i >= 0; --i) {
    const VMBreakpoint& b = g_Breakpoints[i];
    if (b.address == -1) continue;
    if (uint32_t* word = WordAt(b.address)) *word = static_cast<uint32_t>(b.savedWord);
  }
  g_VMBreakpointsArmed = 0;
}
