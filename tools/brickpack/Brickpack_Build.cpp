#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

#include "Base/UTF8.h"
#include "Brickloom/Brickloom_Start.h"
#include "Brickpack.h"
#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Gen.h"
#include "Code/Code_Tree.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Platform/Console.h"
#include "Runner/Runner_FormWriter.h"
#include "Runner/Runner_Load.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Main.h"

namespace {

// One piece of code as it goes into the CODE chunk: its words with the
// operands that name variables, functions and strings still to be chained
// or re-indexed, and where those operands are.
struct PackedCode {
  std::string name;
  std::string source;
  std::vector<uint32_t> words;
  // Word index of the instruction, per variable or function name.
  std::map<std::string, std::vector<size_t>> variables;
  std::map<std::string, std::vector<size_t>> functions;
  // Debug lines: {code offset, text position} where each statement starts.
  std::vector<std::pair<int32_t, int32_t>> lines;
};

// The script names the compiler resolves while the game is built: index in
// the description's script list.
const PackGame* g_PackingGame = nullptr;
int32_t FindPackScript(const char* name) {
  if (g_PackingGame == nullptr || name == nullptr) return -1;
  for (size_t i = 0; i < g_PackingGame->scripts.size(); i++)
    if (g_PackingGame->scripts[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

std::string VariableName(int32_t id) {
  if (id < kBuiltinVariableLimit) return Variable_BuiltIn_Name(id) != nullptr ? Variable_BuiltIn_Name(id) : "";
  return Code_Variable_Name(id);
}

// Registers what the compiler needs to resolve names the way the runner
// will bind them: built-in variables, constants, functions and the game's
// own scripts and constants.  The registration's console words are not
// wanted on the builder's output.
void PrepareCompiler(const PackGame& game) {
  static bool registered = false;
  std::string discard;
  Console_SetCapture(&discard);
  if (!registered) {
    Variable_BuiltIn_Init();
    Code_Constant_Init();
    InitBLSFunctions();
    registered = true;
  }
  g_PackingGame = &game;
  Code_Function_SetScriptLookup(FindPackScript);
  g_ConstantResourceFinders[eCRK_Script] = FindPackScript;
  Pack_InstallObjectNames(game);
  Pack_InstallTimeLineNames(game);
  Pack_InstallFontNames(game);
  Pack_InstallPathNames(game);
  Pack_InstallImageNames(game);
  Pack_InstallRoomNames(game);
  Pack_InstallSoundNames(game);
  Pack_InstallExtensionNames(game);
  for (const auto& constant : game.constants) Code_Constant_Define(constant.first.c_str(), constant.second.c_str());
  Console_SetCapture(nullptr);
}

// Debug lines are found by generating the program once more with a marker
// before every statement that makes code: a call statement of its own
// callable id (kLineMarkBase + the statement's number), which the generator
// writes as exactly kLineMarkBytes (call.i with its operand, then popz.v).
// A statement begins where its marker ends, less the markers written before
// it.  Markers add code only between statements, so branches, operands and
// everything else keep their sizes.
constexpr int32_t kLineMarkBase = 0x7F000000;
constexpr int32_t kLineMarkBytes = 12;

bool IsLabel(const CodeNode& node) {
  return node.kind == eCN_Case || node.kind == eCN_ConstantCase || node.kind == eCN_Default;
}

// Statements that generate no code of their own get no line.
bool MakesCode(const CodeNode& node) {
  return node.kind != eCN_Block && node.kind != eCN_Empty && node.kind != eCN_EmptyProgram &&
         node.kind != eCN_Var && node.kind != eCN_GlobalVar && !IsLabel(node);
}

CodeNode LineMark(int32_t number) {
  CodeNode mark(eCN_Call, 0);
  mark.op = kLineMarkBase + number;
  return mark;
}

void MarkStatement(CodeNode* node, std::vector<int32_t>* positions);

// A statement slot of a compound statement (a body or branch, the
// initialisation and step of a for): the statement, marked, becomes a block
// after its marker.
void MarkSlot(CodeNode* slot, std::vector<int32_t>* positions) {
  if (slot->kind == eCN_Block || !MakesCode(*slot)) {
    MarkStatement(slot, positions);
    return;
  }
  const int32_t number = static_cast<int32_t>(positions->size());
  positions->push_back(slot->position);
  MarkStatement(slot, positions);
  CodeNode block(eCN_Block, slot->position);
  block.Add(LineMark(number));
  block.Add(std::move(*slot));
  *slot = std::move(block);
}

// Marks the statements nested in a statement (its own marker is placed by
// the caller).
void MarkStatement(CodeNode* node, std::vector<int32_t>* positions) {
  switch (node->kind) {
    case eCN_Block:
    case eCN_Switch: {
      // Statements of a block, and of a switch after its value, each get a
      // marker of their own just before them.
      std::vector<CodeNode> children = std::move(node->children);
      node->ClearChildren();
      for (size_t k = 0; k < children.size(); k++) {
        CodeNode& child = children[k];
        if (node->kind == eCN_Switch && k == 0) {
          node->Add(std::move(child));
          continue;
        }
        if (MakesCode(child)) {
          node->Add(LineMark(static_cast<int32_t>(positions->size())));
          positions->push_back(child.position);
        }
        MarkStatement(&child, positions);
        node->Add(std::move(child));
      }
      break;
    }
    case eCN_If:
      for (size_t k = 1; k < node->children.size(); k++) MarkSlot(&node->children[k], positions);
      break;
    case eCN_While:
    case eCN_Repeat:
    case eCN_With:
      if (node->children.size() > 1) MarkSlot(&node->children[1], positions);
      break;
    case eCN_Do:
      if (!node->children.empty()) MarkSlot(&node->children[0], positions);
      break;
    case eCN_For:
      if (node->children.size() > 3) {
        MarkSlot(&node->children[0], positions);
        MarkSlot(&node->children[2], positions);
        MarkSlot(&node->children[3], positions);
      }
      break;
    default:
      break;
  }
}

// Where each statement of the program starts in the code and in the text:
// {code offset, text position}, in increasing code offset; statements that
// start at the same offset (one made no code) keep the last one's position.
// Nested statements have lines of their own.
std::vector<std::pair<int32_t, int32_t>> StatementLines(const CCode& code) {
  const std::vector<std::pair<int32_t, int32_t>> none = {{0, 0}};
  const CodeNode* root = code.root;
  if (root == nullptr || root->kind != eCN_Block || code.code == nullptr) return none;

  CodeNode marked(*root);
  std::vector<int32_t> positions;
  MarkStatement(&marked, &positions);
  if (positions.empty()) return none;

  CodeGen gen;
  gen.InitTypes();
  gen.Init(16, 16);
  gen.Program(&marked);
  VMBuffer* markedCode = nullptr;
  VMBuffer* markedDebug = nullptr;
  gen.Finish(&markedCode, &markedDebug);
  gen.FreeTypes();
  delete markedDebug;
  std::unique_ptr<VMBuffer> owned(markedCode);
  const int32_t markCount = static_cast<int32_t>(positions.size());
  if (markedCode == nullptr || markedCode->size != code.code->size + markCount * kLineMarkBytes) return none;

  std::vector<std::pair<int32_t, int32_t>> lines;
  std::vector<bool> seen(positions.size(), false);
  const uint32_t* data = markedCode->data;
  const size_t count = static_cast<size_t>(markedCode->size) / 4;
  int32_t marksBefore = 0;
  for (size_t at = 0; at < count;) {
    const uint32_t word = data[at];
    const uint32_t opcode = VM_Opcode(word);
    size_t length = 1;
    if ((opcode & 0x40) != 0) length += static_cast<size_t>(VM_OperandSize(static_cast<int>(VM_Type1(word)))) / 4;
    if (at + length > count) return none;
    // Operands are compared unsigned: any word may stand there.
    const uint32_t operand = length == 2 ? data[at + 1] : 0;
    const uint32_t base = static_cast<uint32_t>(kLineMarkBase);
    const int32_t number =
        operand >= base && operand - base < static_cast<uint32_t>(markCount) ? static_cast<int32_t>(operand - base) : -1;
    if (opcode == eOp_Call && number >= 0) {
      if (seen[static_cast<size_t>(number)] || at + 2 >= count || VM_Opcode(data[at + 2]) != eOp_Popz) return none;
      seen[static_cast<size_t>(number)] = true;
      ++marksBefore;
      const int32_t offset = static_cast<int32_t>((at + 3) * 4) - marksBefore * kLineMarkBytes;
      const int32_t position = positions[static_cast<size_t>(number)];
      if (!lines.empty() && lines.back().first == offset) {
        lines.back().second = position;
      } else {
        lines.emplace_back(offset, position);
      }
      at += 3;
      continue;
    }
    at += length;
  }
  if (marksBefore != markCount) return none;
  return lines;
}

// Debug lines give text positions in characters, not bytes: the number of
// characters that start before byte position bytes of the text.
int32_t CharacterPosition(const char* text, int32_t bytes) {
  int32_t characters = 0;
  for (const char* c = text; *c != 0 && c - text < bytes; ++characters) UTF8_Decode(&c);
  return characters;
}

// Compiles code text to bytecode and turns every bound operand back into a
// name reference (variables, functions) or a game string index.
bool CompilePiece(const std::string& name, const std::string& text, GameFileWriter& writer, PackedCode* out,
                  std::string* error) {
  out->name = name;
  out->source = text;
  CCode code(text.c_str(), false);
  if (!code.Compile(name.c_str())) {
    *error = "COMPILATION ERROR in " + name + "\n" + (g_LastError != nullptr ? g_LastError : "");
    return false;
  }
  if (code.code == nullptr) return true;
  out->lines = StatementLines(code);
  for (auto& line : out->lines) line.second = CharacterPosition(text.c_str(), line.second);
  const uint32_t* data = code.code->data;
  size_t count = static_cast<size_t>(code.code->size) / 4;
  out->words.assign(data, data + count);
  for (size_t at = 0; at < count;) {
    uint32_t word = data[at];
    uint32_t opcode = VM_Opcode(word);
    uint32_t type = VM_Type1(word);
    size_t length = 1;
    if ((opcode & 0x40) != 0) length += static_cast<size_t>(VM_OperandSize(static_cast<int>(type))) / 4;
    if (at + length > count) {
      *error = "the code of " + name + " ends inside an instruction";
      return false;
    }
    if ((opcode & 0x40) != 0 && length == 2) {
      uint32_t operand = data[at + 1];
      bool variable = (opcode == eOp_Push && type == eVMT_Variable) ||
                      (opcode == eOp_Pop && (type == eVMT_Variable || type == eVMT_Int));
      if (variable) {
        out->variables[VariableName(static_cast<int32_t>(operand & kVarRefIdMask))].push_back(at);
      } else if (opcode == eOp_Call) {
        int32_t id = static_cast<int32_t>(operand);
        const char* fname = nullptr;
        std::string callee;
        if (id >= SCRIPT_ID_BASE && id < EXTENSION_ID_BASE && g_PackingGame != nullptr &&
            static_cast<size_t>(id - SCRIPT_ID_BASE) < g_PackingGame->scripts.size()) {
          callee = g_PackingGame->scripts[static_cast<size_t>(id - SCRIPT_ID_BASE)].name;
        } else if (id >= EXTENSION_ID_BASE && g_PackingGame != nullptr) {
          callee = Pack_ExtensionCallName(*g_PackingGame, id - EXTENSION_ID_BASE);
          if (callee.empty()) {
            *error = "the code of " + name + " calls an extension function the game file cannot name";
            return false;
          }
        } else if (Code_Function_Get(id, &fname, nullptr, nullptr) && fname != nullptr) {
          callee = fname;
        } else {
          *error = "the code of " + name + " calls a function the game file cannot name";
          return false;
        }
        out->functions[callee].push_back(at);
      } else if (type == eVMT_String) {
        bool valid = false;
        const char* s = code.code->strings != nullptr ? code.code->strings->Get(static_cast<int32_t>(operand), &valid)
                                                      : nullptr;
        out->words[at + 1] = static_cast<uint32_t>(writer.TableString(s != nullptr ? s : ""));
      }
    }
    at += length;
  }
  return true;
}

// The OPTN chunk.
void WriteOptions(const PackGame& game, GameFileWriter& w) {
  w.BeginChunk("OPTN");
  uint32_t words[35] = {};  // offsets 0 to 136; the constants follow at 140
  words[0] = game.fullScreen;
  words[2] = game.newAudio;
  words[4] = game.showCursor;
  words[5] = 100;
  words[8] = game.windowColor;
  words[9] = game.setDisplayMode;
  for (int i = 15; i <= 20; i++) words[i] = 1;
  words[23] = 1;   // show the loading images
  words[28] = 0;   // no loading image record
  words[29] = 1;
  words[32] = game.allErrorsFatal;
  words[33] = game.errorOnUnsetVariable;
  words[34] = game.createEventFirst;
  for (uint32_t word : words) w.U32(word);
  w.I32(static_cast<int32_t>(game.constants.size()));
  for (const auto& constant : game.constants) {
    w.Name(constant.first);
    w.Name(constant.second);
  }
  w.EndChunk();
}

// The header chunk, with the room order where the data version keeps it.
void WriteHeader(const PackGame& game, GameFileWriter& w) {
  w.BeginChunk("GEN8");
  uint32_t start = w.Here();
  auto padTo = [&](uint32_t rel) {
    while (w.Here() - start < rel) w.U8(0);
  };
  uint32_t order = Loader_RoomOrderOffset(game.dataVersion);
  w.U8(game.debug ? 1 : 0);
  w.U8(static_cast<uint8_t>(game.dataVersion));
  w.I16(0);
  if (game.dataVersion <= 7) {
    // The old layout: the room order at 36 runs over the later fields.
    padTo(order);
  } else {
    w.Name(game.name + ".unx");
    w.Name(game.configName);
    w.I32(100000 + Pack_InstanceRecordCount(game));  // last instance id
    w.I32(10000000 + Pack_TileCount(game));  // last tile id
    w.I32(game.gameId);
    padTo(40);
    w.Name(game.name);
    padTo(60);
    w.I32(game.windowWidth);
    w.I32(game.windowHeight);
    w.U32(game.optionFlags);
    if (game.dataVersion >= 10) {
      padTo(100);
      w.Name(game.displayName);
    }
    if (game.dataVersion >= 13) {
      padTo(120);
      w.I32(game.steamAppId);
    }
    padTo(order);
  }
  w.I32(static_cast<int32_t>(game.rooms.size()));
  for (size_t i = 0; i < game.rooms.size(); i++) w.I32(static_cast<int32_t>(i));
  padTo(std::max<uint32_t>(order + 4 + 4 * static_cast<uint32_t>(game.rooms.size()), 124));
  w.EndChunk();
}

// A VARI or FUNC chunk: per name, the number of references and the file
// offset of the first (the operands already hold the distances).
void WriteChains(const char* tag, const std::map<std::string, std::vector<uint32_t>>& chains, GameFileWriter& w) {
  w.BeginChunk(tag);
  for (const auto& chain : chains) {
    w.Name(chain.first);
    w.I32(static_cast<int32_t>(chain.second.size()));
    w.U32(chain.second.empty() ? 0 : chain.second[0]);
  }
  w.EndChunk();
}

}  // namespace

bool Pack_Build(const PackGame& game, bool compile, std::vector<uint8_t>* gameFile, std::vector<uint8_t>* debugFile,
                std::string* error) {
  // The compiler answers the game's resource names through lookups into
  // this game; the process gets its own lookups back when the build ends,
  // so none of them outlives the game it reads.
  struct KeepFinders {
    ConstantResourceFinder saved[eCRK_Count];
    KeepFinders() { std::copy(std::begin(g_ConstantResourceFinders), std::end(g_ConstantResourceFinders), saved); }
    ~KeepFinders() { std::copy(std::begin(saved), std::end(saved), g_ConstantResourceFinders); }
  } keepFinders;
  // The extension lookup reads this game: it goes with the build.
  struct DropExtensionLookup {
    ~DropExtensionLookup() { Code_Function_SetExtensionLookup(nullptr, nullptr); }
  } dropExtensionLookup;
  GameFileWriter w;
  WriteHeader(game, w);
  WriteOptions(game, w);
  // The function binding finds extension functions by name, so their
  // packages come before the code.
  if (!game.extensions.empty()) Pack_WriteExtensions(game, w);
  Pack_WriteSounds(game, w);
  TexturePages pages(game.texturePageSize);
  if (!game.sprites.empty()) Pack_WriteSprites(game, pages, w);
  if (!game.backgrounds.empty()) Pack_WriteBackgrounds(game, pages, w);

  std::vector<PackedCode> pieces;
  if (compile) {
    PrepareCompiler(game);
    for (const PackScript& script : game.scripts) {
      PackedCode piece;
      if (!CompilePiece("Script." + script.name, script.text, w, &piece, error)) return false;
      pieces.push_back(std::move(piece));
    }
  }
  // Object events follow the scripts in the CODE chunk.
  const int32_t firstEventCode = static_cast<int32_t>(pieces.size());
  if (compile) {
    for (const PackObject& object : game.objects) {
      for (const PackEvent& event : object.events) {
        PackedCode piece;
        if (!CompilePiece(Pack_EventCodeName(game, object, event), event.text, w, &piece, error)) return false;
        pieces.push_back(std::move(piece));
      }
    }
  }
  if (!game.objects.empty()) Pack_WriteObjects(game, compile, firstEventCode, w);
  // Then the rooms' creation codes and the timelines' moments, each piece
  // compiled in the order its chunk numbers it.
  struct Context {
    GameFileWriter* w;
    std::vector<PackedCode>* pieces;
    std::string* error;
  } context{&w, &pieces, error};
  auto compilePiece = [](void* c, const std::string& name, const std::string& text) {
    Context* ctx = static_cast<Context*>(c);
    PackedCode piece;
    if (!CompilePiece(name, text, *ctx->w, &piece, ctx->error)) return false;
    ctx->pieces->push_back(std::move(piece));
    return true;
  };
  const int32_t firstRoomCode = static_cast<int32_t>(pieces.size());
  if (compile && !Pack_ForEachRoomCode(game, compilePiece, &context)) return false;
  if (!Pack_WriteRooms(game, compile, firstRoomCode, w, error)) return false;
  const int32_t firstMomentCode = static_cast<int32_t>(pieces.size());
  if (compile && !Pack_ForEachTimeLineCode(game, compilePiece, &context)) return false;
  if (!game.timelines.empty()) Pack_WriteTimeLines(game, compile, firstMomentCode, w);
  if (!game.fonts.empty() && !Pack_WriteFonts(game, pages, w, error)) return false;
  if (!game.paths.empty()) Pack_WritePaths(game, w);

  // Scripts: a code index per script when compiled, else the text.
  w.BeginChunk("SCPT");
  const std::vector<int> records = w.OffsetList(game.scripts.size());
  for (size_t i = 0; i < game.scripts.size(); i++) {
    w.Place(records[i]);
    w.Name(game.scripts[i].name);
    if (compile) {
      w.I32(static_cast<int32_t>(i));
    } else {
      w.Name(game.scripts[i].text);
    }
  }
  w.EndChunk();

  if (compile) {
    // The code entries; each operand that names a variable or a function is
    // then chained to the next reference of the same name.
    std::map<std::string, std::vector<uint32_t>> variables, functions;
    std::map<uint32_t, uint32_t> operands;  // a variable reference's operand as compiled
    std::vector<uint32_t> starts;
    w.BeginChunk("CODE");
    w.I32(static_cast<int32_t>(pieces.size()));
    std::vector<int> entries;
    for (size_t i = 0; i < pieces.size(); i++) {
      entries.push_back(w.NewLabel());
      w.Offset(entries.back());
    }
    for (size_t i = 0; i < pieces.size(); i++) {
      w.Place(entries[i]);
      w.Name(pieces[i].name);
      w.I32(static_cast<int32_t>(pieces[i].words.size() * 4));
      starts.push_back(w.Here());
      for (uint32_t word : pieces[i].words) w.U32(word);
      for (const auto& v : pieces[i].variables) {
        for (size_t at : v.second) {
          uint32_t offset = starts[i] + static_cast<uint32_t>(at) * 4;
          variables[v.first].push_back(offset);
          operands[offset] = pieces[i].words[at + 1];
        }
      }
      for (const auto& f : pieces[i].functions)
        for (size_t at : f.second) functions[f.first].push_back(starts[i] + static_cast<uint32_t>(at) * 4);
    }
    w.EndChunk();
    for (auto& chain : variables) {
      std::vector<uint32_t>& refs = chain.second;
      for (size_t i = 0; i < refs.size(); i++) {
        uint32_t distance = i + 1 < refs.size() ? refs[i + 1] - refs[i] : 0;
        // The operand keeps its top three bits; the low 29 carry the distance.
        uint32_t operand = operands[refs[i]];
        w.PatchU32(refs[i] + 4, (operand & ~kVarRefIdMask) | (distance & kVarRefIdMask));
      }
    }
    for (auto& chain : functions) {
      std::vector<uint32_t>& refs = chain.second;
      for (size_t i = 0; i < refs.size(); i++) w.PatchU32(refs[i] + 4, i + 1 < refs.size() ? refs[i + 1] - refs[i] : 0);
    }
    WriteChains("VARI", variables, w);
    WriteChains("FUNC", functions, w);
  }
  // The images that the resource writers added, on their texture pages.
  if (!pages.Write(w, error)) return false;
  *gameFile = w.Finish();

  // The debug side file: per code index its debug-line record (where each
  // statement starts) and the source text.
  GameFileWriter d;
  d.BeginChunk("DBGI");
  d.I32(static_cast<int32_t>(pieces.size()));
  std::vector<int> lines;
  for (size_t i = 0; i < pieces.size(); i++) {
    lines.push_back(d.NewLabel());
    d.Offset(lines.back());
  }
  for (size_t i = 0; i < pieces.size(); i++) {
    d.Place(lines[i]);
    d.I32(static_cast<int32_t>(pieces[i].lines.size()));
    for (const auto& line : pieces[i].lines) {
      d.I32(line.first);
      d.I32(line.second);
    }
  }
  d.EndChunk();
  d.BeginChunk("SCPT");
  d.I32(static_cast<int32_t>(pieces.size()));
  std::vector<int> sources;
  for (size_t i = 0; i < pieces.size(); i++) {
    sources.push_back(d.NewLabel());
    d.Offset(sources.back());
  }
  for (size_t i = 0; i < pieces.size(); i++) {
    d.Place(sources[i]);
    d.Name(pieces[i].source);
  }
  d.EndChunk();
  *debugFile = d.Finish();
  return true;
}
