// Feeds arbitrary texts to the readers of the data-structure stored forms and
// of the map text form.  The first byte picks the reader and whether the rest
// is taken as raw text or as bytes to be hex-encoded first (so the stream
// parsers see every byte pattern).  Whatever a reader accepts must write back
// a text that reads back to the same text; lists are then destroyed through
// their pool so that nesting marks in the input reach the nested-container
// walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"

namespace {

std::string TakeText(char* text) {
  std::string s = text != nullptr ? text : "";
  MemoryManager::Free(text);
  return s;
}

template <typename T>
void ReadWriteRead(const char* text) {
  T first;
  if (!first.ReadFromString(text)) return;
  std::string once = TakeText(first.WriteToString());
  T second;
  if (!second.ReadFromString(once.c_str())) std::abort();
  if (TakeText(second.WriteToString()) != once) std::abort();
}

template <>
void ReadWriteRead<CDS_Grid>(const char* text) {
  CDS_Grid first(0, 0);
  if (!first.ReadFromString(text)) return;
  std::string once = TakeText(first.WriteToString());
  CDS_Grid second(1, 1);
  if (!second.ReadFromString(once.c_str())) std::abort();
  if (TakeText(second.WriteToString()) != once) std::abort();
}

// A list read into the pool next to a few lists and maps that its marks may
// name, then destroyed.
void ListInPool(const char* text) {
  for (int i = 0; i < 3; ++i) {
    g_DsLists.Set(g_DsLists.NewIndex(), new CDS_List);
    g_DsMaps.Set(g_DsMaps.NewIndex(), new CDS_Map(8));
  }
  int index = g_DsLists.NewIndex();
  CDS_List* list = new CDS_List;
  g_DsLists.Set(index, list);
  if (list->ReadFromString(text)) {
    // Nest the pool's containers in each other too.
    CDS_List* first = g_DsLists.Get(0);
    if (first != nullptr) first->Copy(list);
    list->Clear();
  }
  DS_Free();
}

void MapText(const char* text) {
  CDS_Map map;
  map.ReadFromString(text);
  std::string once = TakeText(map.WriteToString());
  CDS_Map again;
  again.ReadFromString(once.c_str());
  if (TakeText(again.WriteToString()) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static std::string sink;
  Console_SetCapture(&sink);
  sink.clear();

  uint8_t selector = data[0];
  std::string text;
  if (selector & 0x80) {
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 1; i < size; ++i) {
      text.push_back(kHex[data[i] >> 4]);
      text.push_back(kHex[data[i] & 15]);
    }
  } else {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();  // a text ends at its first NUL
  }

  switch (selector & 7) {
    case 0: ReadWriteRead<CDS_Stack>(text.c_str()); break;
    case 1: ReadWriteRead<CDS_Queue>(text.c_str()); break;
    case 2: ReadWriteRead<CDS_List>(text.c_str()); break;
    case 3: ReadWriteRead<CDS_Priority>(text.c_str()); break;
    case 4: ReadWriteRead<CDS_Grid>(text.c_str()); break;
    case 5: ListInPool(text.c_str()); break;
    default: MapText(text.c_str()); break;
  }
  return 0;
}
