// Runs the same workloads written in the scripting language on the virtual
// machine and on the tree interpreter, and the same algorithms in Lua 5.4
// for reference, and prints each time with the ratio to Lua's.
//
//   bench_vm [--vm|--oldexec|--lua ...] [--repeat N] [workload-name ...]
// Engine flags limit the run to those engines (for profiling one of them);
// names pick workloads by substring (none: every workload).  Each time is
// the best of N runs (3 by default), which keeps other load on the machine
// out of the figures as far as possible.
//
// Both sides run with the C library's heap told to keep freed memory and to
// serve large blocks from the heap: with the defaults, the string workload
// measures page faults of blocks handed back to the kernel and fetched
// again (tens of seconds on both sides) rather than either interpreter.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Interpreter.h"
#include "Code/VM.h"
#include "Object/Object_Instance.h"
#include "Run/Run_InstanceWorld.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace {

struct Workload {
  const char* name;
  const char* scripts;  // "name=text" pairs separated by "\n@\n", or empty
  const char* code;     // the timed program
  const char* lua;      // the same algorithm in Lua 5.4 (its result goes to r)
};

const Workload kWorkloads[] = {
    {"fib(30) script", "fib=if argument0 < 2 return argument0; return fib(argument0 - 1) + fib(argument0 - 2)",
     "global.r = fib(30)",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\nr = fib(30)"},
    {"10M numeric loop", "",
     "var i, s; s = 0; for (i = 0; i < 10000000; i += 1) { s += i * 2 - 1 } global.r = s",
     "local s = 0\nfor i = 0, 10000000 - 1 do s = s + i * 2 - 1 end\nr = s"},
    {"100k array build+sum", "",
     "var i, s; for (i = 0; i < 100000; i += 1) { a[i div 1000, i mod 1000] = i } s = 0;"
     "for (i = 0; i < 100000; i += 1) { s += a[i div 1000, i mod 1000] } global.r = s",
     "local a = {}\nfor i = 0, 100000 - 1 do a[i] = i end\nlocal s = 0\n"
     "for i = 0, 100000 - 1 do s = s + a[i] end\nr = s"},
    {"30k local array x80", "",
     "var a, i, k, s; s = 0; for (k = 0; k < 80; k += 1) { for (i = 0; i < 30000; i += 1) { a[i] = i }"
     " for (i = 0; i < 30000; i += 1) { s += a[i] } } global.r = s",
     "local a, s = {}, 0\nfor k = 0, 80 - 1 do\n  for i = 0, 30000 - 1 do a[i] = i end\n"
     "  for i = 0, 30000 - 1 do s = s + a[i] end\nend\nr = s"},
    {"100k string concat", "",
     "var i, t; t = ''; for (i = 0; i < 100000; i += 1) { t += 'x' } global.r = string_length_of(t)",
     "local t = ''\nfor i = 0, 100000 - 1 do t = t .. 'x' end\nr = #t"},
    {"1M global read+write", "",
     "var i; global.g = 0; for (i = 0; i < 1000000; i += 1) { global.g = global.g + 1 } global.r = global.g",
     "g = 0\nfor i = 0, 1000000 - 1 do g = g + 1 end\nr = g"},
    {"1M instance read+write", "",
     "var i; counter = 0; for (i = 0; i < 1000000; i += 1) { counter = counter + 1 } global.r = counter",
     "local self = {counter = 0}\nfor i = 0, 1000000 - 1 do self.counter = self.counter + 1 end\nr = self.counter"},
    {"1M calls of another script", "add1=return argument0 + 1",
     "var i, s; s = 0; for (i = 0; i < 1000000; i += 1) { s = add1(s) } global.r = s",
     "local function add1(x) return x + 1 end\nlocal s = 0\nfor i = 0, 1000000 - 1 do s = add1(s) end\nr = s"},
    {"3M calls, two arguments", "add2=return argument0 + argument1",
     "var i, s; s = 0; for (i = 0; i < 3000000; i += 1) { s = add2(s, i) } global.r = s",
     "local function add(a, b) return a + b end\nlocal s = 0\nfor i = 0, 3000000 - 1 do s = add(s, i) end\nr = s"},
};

// --- a small world: one instance, a script table, one built-in -----------

// The instance the code runs for (outside every object and room list).
std::unique_ptr<CInstance> g_Self;

struct Script {
  std::string name;
  std::string text;
  std::unique_ptr<CCode> code;
};
std::vector<Script> g_Scripts;

int32_t FindScript(const char* name) {
  for (size_t i = 0; i < g_Scripts.size(); ++i)
    if (g_Scripts[i].name == name) return static_cast<int32_t>(i);
  return -1;
}
bool LookupScript(int32_t index, CCode** code, const char** name) {
  if (index < 0 || static_cast<size_t>(index) >= g_Scripts.size()) return false;
  *code = g_Scripts[static_cast<size_t>(index)].code.get();
  *name = g_Scripts[static_cast<size_t>(index)].name.c_str();
  return true;
}
bool PerformScript(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* result, CValue* args) {
  if (index < 0 || static_cast<size_t>(index) >= g_Scripts.size()) return false;
  CValue saved[kArgumentSlots];
  for (int i = 0; i < kArgumentSlots; ++i) {
    saved[i].Move(g_Arguments[i]);
    if (i < argc) g_Arguments[i].Copy(args[i]);
  }
  const bool ok = Code_Evaluate(self, other, g_Scripts[static_cast<size_t>(index)].code.get(), result);
  for (int i = 0; i < kArgumentSlots; ++i) g_Arguments[i].Move(saved[i]);
  return ok;
}
void F_StringLength(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(static_cast<double>(std::strlen(args[0].Text())));
}

void InitWorld() {
  Variable_BuiltIn_Init();
  for (int i = 0; i < kArgumentSlots; ++i)
    Variable_BuiltIn_Provide(("argument" + std::to_string(i)).c_str(), g_CodeArgumentGetters[i], nullptr);
  Instance_InitSeams();  // instance variables and the instance built-ins
  Variable_Init();
  Code_Constant_Init();
  Code_Function_Add("string_length_of", F_StringLength, 1);
  Code_Function_SetScriptLookup(FindScript);
  g_VMScriptLookup = LookupScript;
  g_TreeScriptPerform = PerformScript;
  g_Self = std::make_unique<CInstance>(0.0f, 0.0f, 100000, -1, false);
}

// The process's processor time, as Lua's os.clock() measures its side:
// time the process waits while other work runs is on neither side.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Compiles the workload for the current engine and times one run; the
// result left in global.r is printed so runs can be compared.
double RunOurs(const Workload& w, std::string* result) {
  g_Scripts.clear();
  Variable_Init();
  std::string scripts = w.scripts;
  size_t start = 0;
  while (start < scripts.size()) {
    size_t end = scripts.find("\n@\n", start);
    if (end == std::string::npos) end = scripts.size();
    const std::string entry = scripts.substr(start, end - start);
    const size_t eq = entry.find('=');
    g_Scripts.push_back(Script{entry.substr(0, eq), entry.substr(eq + 1), nullptr});
    start = end + 3;
  }
  for (Script& s : g_Scripts) {
    s.code = std::make_unique<CCode>(s.text.c_str(), false);
    if (!s.code->Compile(("Script." + s.name).c_str())) {
      std::fprintf(stderr, "%s\n", g_LastError);
      std::exit(1);
    }
  }
  CCode code(w.code, false);
  if (!code.Compile("Bench")) {
    std::fprintf(stderr, "%s\n", g_LastError);
    std::exit(1);
  }
  CInstance* self = g_Self.get();
  CValue ignored;
  const double t0 = Now();
  if (!Code_Execute(self, self, &code, &ignored)) std::fprintf(stderr, "run failed: %s\n", g_LastError);
  const double t = Now() - t0;
  CValue r;
  Variable_GetGlobal(Code_Variable_Add("r"), 0, &r);
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.15g", r.kind == VALUE_REAL ? r.val : -1.0);
  *result = buffer;
  return t;
}

// Runs the Lua version, timing the algorithm inside Lua; negative when Lua
// cannot be run.
double RunLua(const Workload& w, std::string* result) {
  char path[] = "/tmp/bench_vm_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  std::string program = "local t0 = os.clock()\n" + std::string(w.lua) +
                        "\nlocal t = os.clock() - t0\nio.write(string.format('%.6f %.15g\\n', t, r))\n";
  if (write(fd, program.data(), program.size()) != static_cast<ssize_t>(program.size())) {
    close(fd);
    unlink(path);
    return -1;
  }
  close(fd);
  const std::string command = std::string("lua5.4 ") + path + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double t = -1;
  if (pipe != nullptr) {
    char line[256] = {};
    if (std::fgets(line, sizeof(line), pipe) != nullptr) {
      char value[128] = {};
      if (std::sscanf(line, "%lf %127s", &t, value) == 2) *result = value;
    }
    pclose(pipe);
  }
  unlink(path);
  return t;
}

// The smaller of two times, where 0 means none yet and a negative time a
// run that failed.
double Best(double best, double t) {
  if (t < 0) return best == 0 ? t : best;
  return (best <= 0 || t < best) ? t : best;
}

bool Selected(const std::vector<std::string>& names, const char* name) {
  if (names.empty()) return true;
  for (const std::string& n : names)
    if (std::strstr(name, n.c_str()) != nullptr) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  setenv("GLIBC_TUNABLES",
         "glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864",
         1);
  InitWorld();
  std::printf("%-24s %12s %12s %12s %10s %10s\n", "workload", "vm (s)", "oldexec (s)", "lua5.4 (s)", "vm/lua",
              "old/lua");
  std::vector<std::string> names;
  bool runVM = false, runTree = false, runLua = false;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--vm") {
      runVM = true;
    } else if (arg == "--oldexec") {
      runTree = true;
    } else if (arg == "--lua") {
      runLua = true;
    } else {
      names.push_back(arg);
    }
  }
  if (!runVM && !runTree && !runLua) runVM = runTree = runLua = true;
  for (const Workload& w : kWorkloads) {
    if (!Selected(names, w.name)) continue;
    std::string vmResult = "-", treeResult = "-", luaResult = "-";
    double vm = 0, tree = 0, lua = 0;
    for (int r = 0; r < repeat; ++r) {
      g_UseVM = 1;
      if (runVM) vm = Best(vm, RunOurs(w, &vmResult));
      g_UseVM = 0;
      if (runTree) tree = Best(tree, RunOurs(w, &treeResult));
      g_UseVM = 1;
      if (runLua) lua = Best(lua, RunLua(w, &luaResult));
    }
    std::printf("%-24s %12.4f %12.4f %12.4f %10.2f %10.2f\n", w.name, vm, tree, lua, lua > 0 ? vm / lua : 0.0,
                lua > 0 ? tree / lua : 0.0);
    if ((runVM && runLua && vmResult != luaResult) || (runTree && runLua && treeResult != luaResult)) {
      std::printf("  results differ: vm %s, oldexec %s, lua %s\n", vmResult.c_str(), treeResult.c_str(),
                  luaResult.c_str());
    }
  }
  // Scripts go before static destruction starts: their code buffers leave
  // the code-address registry when deleted.
  g_Scripts.clear();
  g_Self.reset();
  return 0;
}
