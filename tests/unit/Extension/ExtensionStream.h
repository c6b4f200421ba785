// A writer of extension packages in their stream form for the tests and the
// fuzz seeds: records of version 700 (or another, to test the skipping), and
// the data part scrambled with the seed as the game data's writer does it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/Support_Stream.h"

struct StreamConstant {
  int32_t version = 700;
  std::string name;
  std::string value;
};

struct StreamFunction {
  int32_t version = 700;
  std::string name;
  std::string external;
  int32_t kind = 12;
  int32_t id = 0;
  int32_t argCount = 0;
  std::vector<int32_t> argKinds = std::vector<int32_t>(16, 2);
  int32_t result = 2;
};

struct StreamFile {
  int32_t version = 700;
  std::string name;
  int32_t kind = 1;
  std::string init;
  std::string final;
  std::vector<StreamFunction> functions;
  std::vector<StreamConstant> constants;
  std::string contents;        // packed into the file's block (kinds other than 3)
  std::vector<uint8_t> block;  // when not empty: the block's bytes after its length, as they are
};

struct StreamPackage {
  int32_t version = 700;
  std::string name;
  std::string folder;
  std::vector<StreamFile> files;
  int32_t seed = 0x1234567;
};

class StreamWriter {
 public:
  std::vector<uint8_t> bytes;

  void Word(int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  }
  void Text(const std::string& text) {
    Word(static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void Bytes(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

  void Constant(const StreamConstant& c) {
    Word(c.version);
    if (c.version != 700) return;
    Text(c.name);
    Text(c.value);
  }
  void Function(const StreamFunction& f) {
    Word(f.version);
    if (f.version != 700) return;
    Text(f.name);
    Text(f.external);
    Word(f.kind);
    Word(f.id);
    Word(f.argCount);
    for (int i = 0; i < 16; ++i) Word(f.argKinds.at(static_cast<size_t>(i)));
    Word(0x5EED);  // the word that readers pass over
    Word(f.result);
  }
  void File(const StreamFile& f) {
    Word(f.version);
    if (f.version != 700) return;
    Text(f.name);
    Word(f.kind);
    Text(f.init);
    Text(f.final);
    Word(static_cast<int32_t>(f.functions.size()));
    for (const StreamFunction& function : f.functions) Function(function);
    Word(static_cast<int32_t>(f.constants.size()));
    for (const StreamConstant& constant : f.constants) Constant(constant);
  }
  // The records of the package without its data part.
  void Records(const StreamPackage& p) {
    Word(p.version);
    if (p.version != 700) return;
    Text(p.name);
    Text(p.folder);
    Word(static_cast<int32_t>(p.files.size()));
    for (const StreamFile& file : p.files) File(file);
  }
  void Package(const StreamPackage& p) {
    Records(p);
    if (p.version != 700) return;
    const std::vector<uint8_t> data = DataPart(p);
    Word(static_cast<int32_t>(data.size()));
    Bytes(data);
  }

  static std::vector<uint8_t> Deflate(const std::string& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 9);
    packed.resize(size);
    return packed;
  }

  // The seed, then a length and a zlib stream per file whose kind is not 3
  // (a file record of another version reads as kind 0 and has one);
  // everything after the fifth byte scrambled with the seed, so the low
  // byte of the first length stays as it is.
  static std::vector<uint8_t> DataPart(const StreamPackage& p) {
    StreamWriter data;
    data.Word(p.seed);
    for (const StreamFile& file : p.files) {
      if (file.version == 700 && file.kind == 3) continue;
      const std::vector<uint8_t> block = file.block.empty() ? Deflate(file.contents) : file.block;
      data.Word(static_cast<int32_t>(block.size()));
      data.Bytes(block);
    }
    uint8_t forward[256];
    Stream_MakeScrambleTable(p.seed, forward);
    for (size_t i = 5; i < data.bytes.size(); ++i) data.bytes[i] = forward[data.bytes[i]];
    return data.bytes;
  }
};

inline std::vector<uint8_t> PackageBytes(const StreamPackage& p) {
  StreamWriter w;
  w.Package(p);
  return w.bytes;
}

// A stream holding the bytes, at position 0.
inline CStream* StreamOf(const std::vector<uint8_t>& bytes) {
  CStream* stream = new CStream(0);
  stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}
