// Extension packages in memory.  A package is a named bundle of files that
// a game carries; each file is a native library whose functions game code
// may call, or a script text that defines functions in the scripting
// language, and lists its functions (name, external name, argument and
// result kinds) and constants, with an optional initialisation and
// finalisation function.
//
// Texts are owned copies; an empty text stands for an absent one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

constexpr int32_t kExtensionArgKinds = 16;

// The version that every stream record of a package starts with.
constexpr int32_t kExtensionStreamVersion = 700;

// The most bytes one file of a package's data part may inflate to; a block
// that would grow past it is skipped.
constexpr int64_t kExtensionFileLimit = int64_t(256) * 1024 * 1024;

// Argument and result kinds of a function.
enum : int32_t {
  EXTENSION_KIND_STRING = 1,
  EXTENSION_KIND_REAL = 2,
};

// File kinds: a native library, a script text (the only two that define
// functions), a file without data, a data file.
enum : int32_t {
  EXTENSION_FILE_LIBRARY = 1,
  EXTENSION_FILE_SCRIPT = 2,
  EXTENSION_FILE_EMPTY = 3,
  EXTENSION_FILE_DATA = 4,
};

// The call kind of a library function that uses the C calling convention;
// any other kind means the standard-call convention.
constexpr int32_t kExtensionCallCdecl = 12;

// The stream readers below reset the object, then read its record: false
// when the record's version is not 700 (an enclosing reader goes on with the
// next record) or when the stream ends inside the record (what was read is
// kept).  Every count and length is checked against the bytes left.

class CExtensionConstant {
 public:
  // Record: version, name, value.
  bool LoadFromStream(CStream* stream);

  std::string name;
  std::string value;
};

class CExtensionFunction {
 public:
  CExtensionFunction();

  // The kind of argument `index`: real for any index outside 0..15.
  int32_t GetArgKind(int32_t index) const;
  // Sets it; indices outside 0..15 are ignored.
  void SetArgKind(int32_t index, int32_t kind);

  // Record: version, name, external name, kind, id, argument count, 16
  // argument kinds, one word that is not kept, result kind (anything but a
  // string or a real reads as real).
  bool LoadFromStream(CStream* stream);

  std::string name;          // what game code calls it by
  std::string externalName;  // the library symbol, or the "#define" name in a script file
  int32_t kind = 0;          // call kind of a library function (kExtensionCallCdecl or another)
  int32_t id = 0;            // callable as 500000 + id
  int32_t argCount = -1;     // -1 until loaded; a negative count takes any number
  int32_t argKinds[kExtensionArgKinds];
  int32_t resultKind = EXTENSION_KIND_REAL;
  std::string scriptText;  // the function's code, in a script file
};

class CExtensionFile {
 public:
  // Resizes the lists: entries beyond the count go, new slots get default
  // entries; a negative count counts as 0.
  void SetFunctionCount(int32_t count);
  void SetConstantCount(int32_t count);
  int32_t GetFunctionCount() const { return static_cast<int32_t>(functions.size()); }
  int32_t GetConstantCount() const { return static_cast<int32_t>(constants.size()); }
  // Null outside 0..count - 1.
  CExtensionFunction* GetFunction(int32_t index);
  CExtensionConstant* GetConstant(int32_t index);

  // The first function (or constant) in file order with exactly that name
  // or id; null when none.
  CExtensionFunction* FindFunction(const char* name);
  CExtensionFunction* FindFunctionById(int32_t id);
  CExtensionConstant* FindConstant(const char* name);

  // Gives the file's functions their code from the file's script text:
  // every function's script text is cleared, then, for a script file, the
  // text is split into lines (each ended by a carriage return; line feeds
  // are dropped, and text after the last carriage return belongs to no
  // line) and cut at every line that begins with "#define": the rest of
  // that line, trimmed, names the definition, and the lines up to the next
  // "#define" are its body, joined by line feeds after the first non-empty
  // one.  Every function whose external name is the definition's name
  // receives the body (a later definition of the name replaces it).
  void ApplyScriptText(const uint8_t* text, size_t length);

  // Record: version, file name, kind, init function, final function, the
  // function count and records, the constant count and records.
  bool LoadFromStream(CStream* stream);

  // Back to the defaults, with empty lists.
  void Clear();

  std::string fileName;
  int32_t kind = 0;
  std::string initFunction;   // run when the game starts; empty for none
  std::string finalFunction;  // run when the game ends; empty for none
  std::vector<CExtensionFunction> functions;
  std::vector<CExtensionConstant> constants;
};

class CExtensionPackage {
 public:
  // The folder starts as "temp" and a number drawn from the random
  // generator (0..998); the loaders replace it.
  CExtensionPackage();

  void SetFileCount(int32_t count);
  int32_t GetFileCount() const { return static_cast<int32_t>(files.size()); }
  CExtensionFile* GetFile(int32_t index);

  // Over all files in order: the first match, or null.
  CExtensionFunction* FindFunction(const char* name);
  CExtensionFunction* FindFunctionById(int32_t id);
  CExtensionConstant* FindConstant(const char* name);

  // Back to the defaults (a new "temp" folder), with no files.
  void Clear();

  // Record: version, name, folder, the file count and records, then the
  // data part: a length and that many bytes, scrambled after their first
  // five with the seed that the first word holds; after the seed, one
  // compressed block per file whose kind is not 3.  Function names are trimmed, each
  // function's external name becomes its name (the package's name when
  // that is empty), and a function of more than 4 arguments takes reals
  // only.  Library and data files are written into the package's folder
  // under the temporary folder; script files give their functions their
  // code.  A file is not written when there is no temporary folder, when
  // the folder or file name is not a plain name (empty, ".", holding "..",
  // a separator or a NUL) or the path would not fit 1023 bytes, or when its
  // block inflates past `inflateLimit` bytes or not at all (the next file
  // is read).
  bool LoadFromStream(CStream* stream, int64_t inflateLimit = kExtensionFileLimit);

  std::string name;
  std::string folder;
  std::vector<CExtensionFile> files;
};
