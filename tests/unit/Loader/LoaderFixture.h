// Small game images for the loader tests, written with GameFileWriter, and a
// fixture that gives every test an empty loader, function table and
// variable registry with the console captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brickloom/Brickloom_Start.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM_Bytecode.h"
#include "Runner/Runner_FormWriter.h"
#include "Runner/Runner_Load.h"
#include "Script/Script_Main.h"
#include "TestSupport.h"
#include "Variable/Variable_Main.h"

struct HeaderSpec {
  const char* tag = "GEN8";
  int version = 8;
  std::vector<int32_t> rooms = {0};
  uint32_t flags = 0;
  int32_t width = 320;
  int32_t height = 240;
  const char* name = "lgame";
  const char* display = "Loader Game";
};

// The header chunk with every field at its offset for the data version and
// the room order where that version keeps it.
inline void WriteHeader(GameFileWriter& w, const HeaderSpec& spec) {
  w.BeginChunk(spec.tag);
  uint32_t start = w.Here();
  auto padTo = [&](uint32_t rel) {
    while (w.Here() - start < rel) w.U8(0);
  };
  w.U8(1);
  w.U8(static_cast<uint8_t>(spec.version));
  w.I16(0);
  uint32_t order = Loader_RoomOrderOffset(spec.version);
  if (spec.version <= 7) {
    // The old layout keeps the room order at 36, its indices running over
    // the fields that newer versions use.
    padTo(order);
    w.I32(static_cast<int32_t>(spec.rooms.size()));
    for (int32_t room : spec.rooms) w.I32(room);
    padTo(44);
    w.EndChunk();
    return;
  }
  w.Name("file.unx");
  w.Name("Default");
  w.I32(100123);    // last instance id
  w.I32(10000456);  // last tile id
  w.I32(4242);      // game id
  padTo(40);
  w.Name(spec.name);
  padTo(60);
  w.I32(spec.width);
  w.I32(spec.height);
  w.U32(spec.flags);
  if (spec.version >= 10 && order > 100) {
    padTo(100);
    w.Name(spec.display);
  }
  padTo(order);
  w.I32(static_cast<int32_t>(spec.rooms.size()));
  for (int32_t room : spec.rooms) w.I32(room);
  padTo(order + 4 + 4 * static_cast<uint32_t>(spec.rooms.size()));
  w.EndChunk();
}

// A ROOM chunk of data version 8 with one empty room (code as text).
inline void WriteOneRoom(GameFileWriter& w) {
  w.BeginChunk("ROOM");
  w.I32(1);
  int room = w.NewLabel();
  w.Offset(room);
  w.Place(room);
  w.Name("room_only");
  w.Name("");
  // Size, speed, persistent, colour, show colour, no creation code, views
  // off, no layer, view, instance or tile lists, no physics.
  for (int32_t v : {640, 480, 30, 0, 0xC0C0C0, 1, 0, 0, 0, 0, 0, 0}) w.I32(v);
  w.Zeros(32);
  w.EndChunk();
}

// A CODE chunk with one entry per word list; the file offsets of the
// entries' first words come back in `starts`.
inline void WriteCode(GameFileWriter& w, const std::vector<std::vector<uint32_t>>& entries,
                      std::vector<uint32_t>* starts) {
  w.BeginChunk("CODE");
  w.I32(static_cast<int32_t>(entries.size()));
  std::vector<int> labels;
  for (size_t i = 0; i < entries.size(); i++) {
    labels.push_back(w.NewLabel());
    w.Offset(labels.back());
  }
  for (size_t i = 0; i < entries.size(); i++) {
    w.Place(labels[i]);
    w.Name("code_" + std::to_string(i));
    w.I32(static_cast<int32_t>(entries[i].size() * 4));
    starts->push_back(w.Here());
    for (uint32_t word : entries[i]) w.U32(word);
  }
  w.EndChunk();
}

// One VARI or FUNC entry.
inline void WriteRef(GameFileWriter& w, const char* name, int32_t count, uint32_t first) {
  w.Name(name);
  w.I32(count);
  w.U32(first);
}

inline uint32_t PushVar(int16_t instance) { return VM_MakeWord(eOp_Push, eVMT_Variable, 0, instance); }
inline uint32_t CallWord(int argc) { return VM_MakeWord(eOp_Call, eVMT_Int, 0, argc); }
inline uint32_t PushString() { return VM_MakeWord(eOp_Push, eVMT_String, 0, 0); }

inline uint32_t ReadWord(const GameImage& image, uint32_t offset) {
  uint32_t value = 0;
  image.ReadU32(offset, &value);
  return value;
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader registers the built-ins as in the program, whose start-up
    // installs them.
    g_LoaderInitFunctions = InitBLSFunctions;
    Loader_Reset();
    Error_Reset();
    Code_Function_Free();
    Variable_BuiltIn_Init();
    Script_Init();
    capture.Clear();
  }
  void TearDown() override {
    Script_FreeAll();
    Loader_Reset();
    g_GameImage.Clear();
    g_DebugImage.Clear();
    Code_Function_Free();
    Error_Reset();
  }

  bool Header(std::vector<uint8_t> bytes) {
    g_GameImage.Assign(std::move(bytes));
    return LoadGameHeader(g_GameImage);
  }
  bool BothPasses(std::vector<uint8_t> bytes) {
    return Header(std::move(bytes)) && ProcessGameChunks(g_GameImage);
  }
  bool Logged(const std::string& text) const { return capture.Text().find(text) != std::string::npos; }

  ConsoleCapture capture;
};
