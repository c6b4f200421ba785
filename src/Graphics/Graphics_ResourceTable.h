// The table a drawable resource kind keeps its records in: records by index
// with a name each.  Additions always append, so indices stay stable; a
// deleted record leaves an empty slot (no record, no name).  Records made at
// run time are named by a prefix followed by their index in decimal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/Linux/LoadSave.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

template <typename T>
class CResourceTable {
 public:
  explicit CResourceTable(const char* prefix) : m_Prefix(prefix) {}

  int32_t Count() const { return int32_t(m_Records.size()); }
  bool InRange(int index) const { return index >= 0 && size_t(index) < m_Records.size(); }
  bool Exists(int index) const { return InRange(index) && m_Records[size_t(index)] != nullptr; }
  // Null out of range; the slot (null when empty) otherwise.
  T* Get(int index) const { return InRange(index) ? m_Records[size_t(index)].get() : nullptr; }
  // "<undefined>" out of range or for an empty slot; null for a record whose
  // slot lost its name.
  const char* GetName(int index) const {
    if (!Exists(index)) return "<undefined>";
    const auto& name = m_Names[size_t(index)];
    return name ? name->c_str() : nullptr;
  }
  // The lowest index of a record whose name equals the given one byte for
  // byte; -1 when none.
  int Find(const char* name) const {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < m_Records.size(); i++)
      if (m_Records[i] != nullptr && m_Names[i] && *m_Names[i] == name) return int(i);
    return -1;
  }

  // The table made anew from a chunk whose body is an offset list: a slot
  // per entry, a record (filled by T::LoadFromChunk) and the name its first
  // field names for every non-zero offset.  False, after a "Bad game data"
  // console line, when the list, a name or a record is malformed.
  bool LoadChunk(uint32_t body, uint32_t size, const GameImage& image, const char* kind) {
    std::vector<uint32_t> records;
    if (!image.OffsetList(body, body + size, &records)) {
      Loader_Error("the offset list of the %ss is malformed", kind);
      return false;
    }
    m_Records.clear();
    m_Names.clear();
    m_Records.resize(records.size());
    m_Names.resize(records.size());
    for (size_t i = 0; i < records.size(); i++) {
      if (records[i] == 0) continue;
      const char* name = nullptr;
      if (!image.StringField(records[i], &name)) {
        Loader_Error("the name of %s %zu lies outside the file", kind, i);
        return false;
      }
      auto record = std::make_unique<T>();
      if (!record->LoadFromChunk(records[i], image)) return false;
      m_Records[i] = std::move(record);
      m_Names[i] = name != nullptr ? name : "";
    }
    return true;
  }
  // A new slot named prefix + index holding a new record.
  int32_t Append() {
    const int32_t index = Count();
    m_Records.push_back(std::make_unique<T>());
    m_Names.push_back(m_Prefix + std::to_string(index));
    return index;
  }
  // Gives the last slot back after a failed addition, so that the next
  // addition gets the same index.
  void DropLast() {
    m_Records.pop_back();
    m_Names.pop_back();
  }
  T* Last() const { return m_Records.back().get(); }
  // The record of a slot in range, made (without a name) when the slot is
  // empty.
  T* Fill(int index) {
    if (m_Records[size_t(index)] == nullptr) m_Records[size_t(index)] = std::make_unique<T>();
    return m_Records[size_t(index)].get();
  }
  bool Delete(int index) {
    if (!Exists(index)) return false;
    m_Records[size_t(index)].reset();
    m_Names[size_t(index)].reset();
    return true;
  }
  void ClearNames() { m_Names.assign(m_Names.size(), std::nullopt); }
  // Deletes every record; the names stay.
  void ClearRecords() {
    for (auto& r : m_Records) r.reset();
  }
  void Clear() {
    m_Records.clear();
    m_Names.clear();
  }
  template <typename F>
  void ForEach(F f) const {
    for (const auto& r : m_Records)
      if (r != nullptr) f(*r);
  }

 private:
  std::string m_Prefix;
  std::vector<std::unique_ptr<T>> m_Records;
  std::vector<std::optional<std::string>> m_Names;
};

// Where a file name that an addition or replacement names is read from: its
// save-area path when the file is there, else its bundle path when it is
// there; false when it is in neither.  Resolving a resolved path again gives
// the same file.
constexpr int kResourcePathSize = 1024;
inline bool Resource_ResolveFile(const char* name, char (&path)[kResourcePathSize]) {
  if (name == nullptr) return false;
  if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(path, kResourcePathSize, name);
  if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(path, kResourcePathSize, name);
  return false;
}
