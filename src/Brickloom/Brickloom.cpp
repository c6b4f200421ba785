#include "Brickloom/Brickloom.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>

#include "Brickloom/Brickloom_Start.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Debug/Debug_Services.h"
#include "Function/Function_Services.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Linux/DialogWindowM.h"
#include "Linux/XEventLoopM.h"
#include "Physics/Physics_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_Services.h"
#include "Sound/Sound_Services.h"
#include "Steam/Steam_Services.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/Support_DLL.h"

std::string g_CommandLine;
std::string g_CommandLineToken;


ErrorForm* g_ErrorForm = nullptr;

namespace {

const char kBanner[] =
    "\n***************************************\n"
    "*     Tobu Games Linux Runner V0.1    *\n"
    "***************************************\t \n";

// The button that closed the last error box.
int g_ErrorFormButton = 0;

bool IsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

// A new memory-manager block holding a copy of the text.
char* CopyToBlock(const std::string& text) {
  int32_t length = static_cast<int32_t>(text.size());
  char* block = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
  std::memcpy(block, text.data(), text.size());
  return block;
}

// Replaces an owned name by a copy of the current token.
void StoreToken(char** holder) {
  MemoryManager::Free(*holder);
  *holder = CopyToBlock(g_CommandLineToken);
}

}  // namespace

int32_t CommandLine_NextToken(int32_t position, const char* text) {
  g_CommandLineToken.clear();
  if (text == nullptr || text[position] == '\0') return position;
  while (text[position] != '\0' && IsSeparator(text[position])) position++;
  bool quoted = false;
  while (text[position] != '\0') {
    char c = text[position];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsSeparator(c)) {
      break;
    } else {
      g_CommandLineToken.push_back(c);
    }
    position++;
  }
  return position;
}

void ParseCommandLine(const char* text) {
  g_DebugMode = false;
  g_DebugOverlayFlags = 0;
  g_NoExternalCalls = false;
  g_UseVM = 1;
  g_NoAudio = false;
  g_InAWindow = false;
  g_RecordInput = false;
  g_PlaybackInput = false;
  if (text == nullptr) return;

  int32_t position = 0;
  while (text[position] != '\0') {
    position = CommandLine_NextToken(position, text);
    const std::string& token = g_CommandLineToken;
    if (token == "-debug") {
      g_DebugMode = true;
      g_DebugOverlayFlags = 2;
      Physics_InstallAssertHandler();
    } else if (token == "-trace") {
      g_TraceEnabled = true;
    } else if (token == "-ext") {
      g_NoExternalCalls = true;
    } else if (token == "-noerrors") {
      g_ShowErrors = 0;
    } else if (token == "-oldexec") {
      g_UseVM = 0;
    } else if (token == "-noaudio") {
      g_NoAudio = true;
    } else if (token == "-inawindow") {
      g_InAWindow = true;
    } else if (token == "-game") {
      position = CommandLine_NextToken(position, text);
      if (g_GameFileName == nullptr) g_GameFileName = CopyToBlock(g_CommandLineToken);
    } else if (token == "-record") {
      g_RecordInput = true;
      position = CommandLine_NextToken(position, text);
      StoreToken(&g_InputRecordFileName);
    } else if (token == "-steam") {
      g_SteamEnabled = true;
    } else if (token == "-playback") {
      g_PlaybackInput = true;
      position = CommandLine_NextToken(position, text);
      StoreToken(&g_InputRecordFileName);
    }
  }
}

void ErrorForm_OnButton(int button) { g_ErrorFormButton = button; }

bool ErrorForm::Show() {
  g_DialogWindow->ShowError(text, ErrorForm_OnButton, ignorable);
  return !ignorable || g_ErrorFormButton != 0;
}

void Brickloom_Enter(int argc, char** argv) {
  g_DebugConsole->Output("%s", kBanner);

  // Every argument followed by one blank, then the default game, so that a
  // "-game" the user gave comes first and wins.
  g_CommandLine.clear();
  for (int i = 1; i < argc; i++) {
    g_CommandLine += argv[i];
    g_CommandLine += ' ';
  }
  g_CommandLine += "-game game.unx";
  g_DebugConsole->Output("CommandLine: %s\n", g_CommandLine.c_str());

  // The program's own folder becomes the working directory.
  char* folder = ExtractFileDir(GetExeName());
  if (folder[0] != '\0' && chdir(folder) != 0) {
    // Nothing is said: the program then runs in the folder it was started in.
  }
  MemoryManager::Free(folder);

  MemoryManager::Init();
  g_DebugConsole->Output("MemoryManager allocated: %d\n", MemoryManager::TotalBytesClamped());

  ParseCommandLine(g_CommandLine.c_str());
}

// The C library's allocator keeps freed memory for the next frame.  Its
// defaults give back to the system any free space over a few hundred
// kilobytes at the top of the heap, and serve blocks of 128 KiB and more by
// mapping fresh pages; a frame's drawing makes and frees several megabytes
// inside the graphics driver, so every frame took those pages back from the
// system one fault at a time and cleared them (a fifth of a frame of
// 100,000 particles).  Blocks under 4 MiB now come from the heap, and free
// space at its top is kept up to 64 MiB.
namespace {
void KeepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}
}  // namespace

int Brickloom_Main(int argc, char** argv) {
  KeepFreedMemory();
  // Standard output into a pipe, a file or a launcher's log would otherwise
  // be written in large blocks, and a game that is killed, hangs or crashes
  // would lose its last lines, the ones that explain what happened.  One
  // write per line costs a few microseconds; a step takes milliseconds.
  // Standard error stays unbuffered, as the C library starts it.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  Brickloom_Enter(argc, argv);
  if (!InitRunner()) return 0;
  bool started = StartRunner();
  Main_RunLoop(Run_FrameTick);
  EndGame();
  ShutdownIOAndSound();
  ShutdownRunner();
  Window_Close();
  // A start that failed (no game, a malformed game, a failed preparation
  // or initialisation) is reported to the caller as a failure.
  return started && !g_GameStartFailed ? 0 : 1;
}
