// The ds_* built-ins: each converts its arguments, resolves the structure
// index in the pool of its kind and calls one container operation.  An index
// that addresses nothing reports "Data structure with index does not exist."
// and leaves the result at the real 0.
#include "Function/Function_Data_Structures.h"

#include <cmath>

#include "Code/Code_Error.h"
#include "Platform/Numbers.h"
#include "Support/Support_Data_Structures.h"

namespace {

// The one message every failed index lookup, refused grid size and out-of-range destroy in this
// file reports.
const char kNoStructure[] = "Data structure with index does not exist.";

// Reported as a run-time error with false as the second argument, the same call used for each
// failure below.
void ReportNoStructure() { Error_ReportRunTime(kNoStructure, false); }

// Looks an index up in a pool; on a miss it reports the error once and returns null, so callers
// only test for null.
template <typename T>
T* Resolve(DsPool<T>& pool, int32_t index) {
  // The pool decides which indices are live; this code never reads its slots directly.
  T* item = pool.Get(index);
  if (item == nullptr) ReportNoStructure();
  return item;
}

// Structure indices, positions and sizes are reals rounded to the nearest
// integer (ties to even), whatever the argument's kind.
int32_t Int(const CValue& v) { return Value_RealToInt(v.val); }

// Most handlers address their structure by argument 0; this resolves it with the rounding Int
// applies.
template <typename T>
T* Arg0(DsPool<T>& pool, CValue* args) {
  return Resolve(pool, Int(args[0]));
}

// A null element pointer leaves the result untouched, so it keeps whatever the caller set before.
void SetValue(CValue& result, const CValue* v) {
  if (v != nullptr) DsValueToResult(&result, v);
}

// A read function takes the argument's text; a real reads as the empty text.
const char* TextArg(const CValue& v) { return v.kind == VALUE_STRING && v.str != nullptr ? v.str : ""; }

// A map key handed out: a string as a string with number 0, anything else
// with its kind word and number.
void SetKey(CValue& result, const CDS_MapElement* e) {
  // A null element leaves the result untouched, as SetValue does.
  if (e != nullptr) e->GetKey(&result);
}

}  // namespace

// Every handler has the shape registered with Code_Function_Add, so its parameters are always
// named result, self, other, argc and args.
#define DS_HANDLER(name) \
  void name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)
// Handlers are registered with fixed argument counts; a call with fewer
// arguments than a handler reads does nothing.
#define NEED_ARGS(n) \
  if (argc < (n)) return

// ---------------------------------------------------------------------------

static DS_HANDLER(F_DsSetPrecision) {
  // Checked before args[0] is read; a shorter call returns with the result unchanged.
  NEED_ARGS(1);
  // Only the magnitude is kept: -0.01 sets the precision to 0.01.
  g_DsPrecision = std::fabs(args[0].val);
}

// Stacks ----------------------------------------------------------------------

static DS_HANDLER(F_DsStackCreate) {
  // A new index is reserved first and filled next; the index is the script's handle, answered as a
  // real.
  int index = g_DsStacks.NewIndex();
  g_DsStacks.Set(index, new CDS_Stack);
  result.SetReal(index);
}

static DS_HANDLER(F_DsStackDestroy) {
  NEED_ARGS(1);
  int32_t index = Int(args[0]);
  // Resolving first makes a missing stack report the error; Destroy runs only on a live index.
  if (Resolve(g_DsStacks, index) != nullptr) g_DsStacks.Destroy(index);
}

static DS_HANDLER(F_DsStackClear) {
  NEED_ARGS(1);
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) s->Clear();
}

static DS_HANDLER(F_DsStackCopy) {
  NEED_ARGS(2);
  CDS_Stack* s = Arg0(g_DsStacks, args);
  if (s == nullptr) return;
  // The destination resolves first; if it is missing, the source is never looked up, so at most
  // one error is reported.
  if (CDS_Stack* src = Resolve(g_DsStacks, Int(args[1]))) s->Copy(src);
}

static DS_HANDLER(F_DsStackSize) {
  NEED_ARGS(1);
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) result.SetReal(s->Size());
}

static DS_HANDLER(F_DsStackEmpty) {
  NEED_ARGS(1);
  // Emptiness is answered as 1 or 0.
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) result.SetReal(s->Empty() ? 1 : 0);
}

static DS_HANDLER(F_DsStackPush) {
  NEED_ARGS(2);
  // The container receives a pointer to argument 1.
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) s->Push(&args[1]);
}

static DS_HANDLER(F_DsStackPop) {
  NEED_ARGS(1);
  // The popped element, or nothing on a null answer, goes through SetValue.
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) SetValue(result, s->Pop());
}

static DS_HANDLER(F_DsStackTop) {
  NEED_ARGS(1);
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) SetValue(result, s->Top());
}

static DS_HANDLER(F_DsStackWrite) {
  NEED_ARGS(1);
  // The result takes the string WriteToString returns rather than copying it.
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) result.TakeString(s->WriteToString());
}

static DS_HANDLER(F_DsStackRead) {
  NEED_ARGS(2);
  // A non-string argument is read as the empty text, see TextArg.
  if (CDS_Stack* s = Arg0(g_DsStacks, args)) s->ReadFromString(TextArg(args[1]));
}

// Queues ----------------------------------------------------------------------

DS_HANDLER(F_DsQueueCreate) {
  // Not static, unlike most handlers: DsQueueCreate at the end of this file calls it directly.
  int index = g_DsQueues.NewIndex();
  g_DsQueues.Set(index, new CDS_Queue);
  result.SetReal(index);
}

static DS_HANDLER(F_DsQueueDestroy) {
  NEED_ARGS(1);
  int32_t index = Int(args[0]);
  if (Resolve(g_DsQueues, index) != nullptr) g_DsQueues.Destroy(index);
}

// Not static, since DsQueueClear below calls it directly.
DS_HANDLER(F_DsQueueClear) {
  NEED_ARGS(1);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) q->Clear();
}

static DS_HANDLER(F_DsQueueCopy) {
  NEED_ARGS(2);
  CDS_Queue* q = Arg0(g_DsQueues, args);
  if (q == nullptr) return;
  if (CDS_Queue* src = Resolve(g_DsQueues, Int(args[1]))) q->Copy(src);
}

// Not static, since DsQueueSize below calls it directly.
DS_HANDLER(F_DsQueueSize) {
  NEED_ARGS(1);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) result.SetReal(q->Size());
}

static DS_HANDLER(F_DsQueueEmpty) {
  NEED_ARGS(1);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) result.SetReal(q->Empty() ? 1 : 0);
}

// Not static, since DsQueueEnqueue below calls it directly with a built argument pair.
DS_HANDLER(F_DsQueueEnqueue) {
  NEED_ARGS(2);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) q->Enqueue(&args[1]);
}

// Not static, since DsQueueDequeue below calls it with a result preset to 0.
DS_HANDLER(F_DsQueueDequeue) {
  NEED_ARGS(1);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) SetValue(result, q->Dequeue());
}

static DS_HANDLER(F_DsQueueHead) {
  NEED_ARGS(1);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) SetValue(result, q->Head());
}

static DS_HANDLER(F_DsQueueTail) {
  NEED_ARGS(1);
  // Tail answers the opposite end of the queue from Head.
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) SetValue(result, q->Tail());
}

static DS_HANDLER(F_DsQueueWrite) {
  NEED_ARGS(1);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) result.TakeString(q->WriteToString());
}

static DS_HANDLER(F_DsQueueRead) {
  NEED_ARGS(2);
  if (CDS_Queue* q = Arg0(g_DsQueues, args)) q->ReadFromString(TextArg(args[1]));
}

// Lists -----------------------------------------------------------------------

static DS_HANDLER(F_DsListCreate) {
  int index = g_DsLists.NewIndex();
  g_DsLists.Set(index, new CDS_List);
  result.SetReal(index);
}

// Outside the pool's range is an error; a free slot inside it is not.
static DS_HANDLER(F_DsListDestroy) {
  NEED_ARGS(1);
  int32_t index = Int(args[0]);
  // Only the range is checked here. With count 5, index 5 or -1 reports the error, while index 3
  // goes to Destroy even if that slot is already free.
  if (index < 0 || index >= g_DsLists.count) {
    ReportNoStructure();
    return;
  }
  g_DsLists.Destroy(index);
}

static DS_HANDLER(F_DsListClear) {
  NEED_ARGS(1);
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Clear();
}

static DS_HANDLER(F_DsListCopy) {
  NEED_ARGS(2);
  CDS_List* l = Arg0(g_DsLists, args);
  if (l == nullptr) return;
  if (CDS_List* src = Resolve(g_DsLists, Int(args[1]))) l->Copy(src);
}

static DS_HANDLER(F_DsListSize) {
  NEED_ARGS(1);
  if (CDS_List* l = Arg0(g_DsLists, args)) result.SetReal(l->Size());
}

static DS_HANDLER(F_DsListEmpty) {
  NEED_ARGS(1);
  if (CDS_List* l = Arg0(g_DsLists, args)) result.SetReal(l->Empty() ? 1 : 0);
}

static DS_HANDLER(F_DsListAdd) {
  NEED_ARGS(2);
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Add(&args[1]);
}

static DS_HANDLER(F_DsListInsert) {
  NEED_ARGS(3);
  // The position is rounded like the index.
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Insert(Int(args[1]), &args[2]);
}

static DS_HANDLER(F_DsListReplace) {
  NEED_ARGS(3);
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Replace(Int(args[1]), &args[2]);
}

static DS_HANDLER(F_DsListDelete) {
  NEED_ARGS(2);
  // The position to delete is rounded like the list index.
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Delete(Int(args[1]));
}

// The id is truncated toward zero here, not rounded.
static DS_HANDLER(F_DsListFindIndex) {
  NEED_ARGS(2);
  // Truncation differs from Int: an index of 2.7 addresses list 2 here but list 3 in the other
  // list built-ins.
  if (CDS_List* l = Resolve(g_DsLists, Num::TruncToInt32(args[0].val))) result.SetReal(l->Find(&args[1]));
}

// The kind word is handed out unchanged, nesting marks included.
static DS_HANDLER(F_DsListFindValue) {
  NEED_ARGS(2);
  if (CDS_List* l = Arg0(g_DsLists, args)) SetValue(result, l->GetValue(Int(args[1])));
}

static DS_HANDLER(F_DsListSort) {
  NEED_ARGS(2);
  // The sort direction is whatever Value_RealIsTrue makes of the second argument's real.
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Sort(Value_RealIsTrue(args[1].val));
}

static DS_HANDLER(F_DsListShuffle) {
  NEED_ARGS(1);
  if (CDS_List* l = Arg0(g_DsLists, args)) l->Shuffle();
}

static DS_HANDLER(F_DsListWrite) {
  NEED_ARGS(1);
  if (CDS_List* l = Arg0(g_DsLists, args)) result.TakeString(l->WriteToString());
}

static DS_HANDLER(F_DsListRead) {
  NEED_ARGS(2);
  CDS_List* l = Arg0(g_DsLists, args);
  // Stricter than TextArg: a real or a null string reads nothing at all rather than the empty
  // text.
  if (l == nullptr || args[1].kind != VALUE_STRING || args[1].str == nullptr) return;
  l->ReadFromString(args[1].str);
}

// Maps ------------------------------------------------------------------------

// With one argument (the system's own calls) the map gets that many buckets.
DS_HANDLER(F_DsMapCreate) {
  // Registered with 0 arguments, so script calls get the default bucket count; only a call with an
  // argument chooses it, truncated toward zero.
  int buckets = CDS_Map::kDefaultBuckets;
  if (argc >= 1) buckets = Num::TruncToInt32(args[0].val);
  int index = g_DsMaps.NewIndex();
  g_DsMaps.Set(index, new CDS_Map(buckets));
  result.SetReal(index);
}

static DS_HANDLER(F_DsMapDestroy) {
  NEED_ARGS(1);
  int32_t index = Int(args[0]);
  // Same range-only check as ds_list_destroy.
  if (index < 0 || index >= g_DsMaps.count) {
    ReportNoStructure();
    return;
  }
  g_DsMaps.Destroy(index);
}

DS_HANDLER(F_DsMapClear) {
  NEED_ARGS(1);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) m->Clear();
}

static DS_HANDLER(F_DsMapCopy) {
  NEED_ARGS(2);
  CDS_Map* m = Arg0(g_DsMaps, args);
  if (m == nullptr) return;
  if (CDS_Map* src = Resolve(g_DsMaps, Int(args[1]))) m->Copy(src);
}

static DS_HANDLER(F_DsMapSize) {
  NEED_ARGS(1);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) result.SetReal(m->Size());
}

static DS_HANDLER(F_DsMapEmpty) {
  NEED_ARGS(1);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) result.SetReal(m->Empty() ? 1 : 0);
}

static DS_HANDLER(F_DsMapAdd) {
  NEED_ARGS(3);
  // Add's own answer is handed back as a real.
  if (CDS_Map* m = Arg0(g_DsMaps, args)) result.SetReal(m->Add(&args[1], &args[2]));
}

static DS_HANDLER(F_DsMapReplace) {
  NEED_ARGS(3);
  // Replace's own answer is handed back as a real.
  if (CDS_Map* m = Arg0(g_DsMaps, args)) result.SetReal(m->Replace(&args[1], &args[2]));
}

static DS_HANDLER(F_DsMapDelete) {
  NEED_ARGS(2);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) m->Delete(&args[1]);
}

static DS_HANDLER(F_DsMapExists) {
  NEED_ARGS(2);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) result.SetReal(m->Exists(&args[1]) ? 1 : 0);
}

// A string value comes out as a string with number 0; anything else with the
// nesting marks cleared (the low 24 bits of the kind word) and its number.
static DS_HANDLER(F_DsMapFindValue) {
  NEED_ARGS(2);
  CDS_Map* m = Arg0(g_DsMaps, args);
  if (m == nullptr) return;
  const CDS_MapElement* e = m->Find(&args[1]);
  if (e == nullptr) return;
  e->GetValue(&result);
  // Only the kind word is masked; for a non-string value, bits 24 and above are dropped and the
  // low 24 bits kept.
  if (result.kind != VALUE_STRING) result.kind &= 0xFFFFFF;
}

static DS_HANDLER(F_DsMapFindPrevious) {
  NEED_ARGS(2);
  // The key before the given one, handed out through SetKey.
  if (CDS_Map* m = Arg0(g_DsMaps, args)) SetKey(result, m->FindPrevious(&args[1]));
}

static DS_HANDLER(F_DsMapFindNext) {
  NEED_ARGS(2);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) SetKey(result, m->FindNext(&args[1]));
}

static DS_HANDLER(F_DsMapFindFirst) {
  NEED_ARGS(1);
  // The first key, or an untouched result when there is none.
  if (CDS_Map* m = Arg0(g_DsMaps, args)) SetKey(result, m->FindFirst());
}

static DS_HANDLER(F_DsMapFindLast) {
  NEED_ARGS(1);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) SetKey(result, m->FindLast());
}

static DS_HANDLER(F_DsMapWrite) {
  NEED_ARGS(1);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) result.TakeString(m->WriteToString());
}

static DS_HANDLER(F_DsMapRead) {
  NEED_ARGS(2);
  if (CDS_Map* m = Arg0(g_DsMaps, args)) m->ReadFromString(TextArg(args[1]));
}

// Priority queues ---------------------------------------------------------------

static DS_HANDLER(F_DsPriorityCreate) {
  int index = g_DsPriorities.NewIndex();
  g_DsPriorities.Set(index, new CDS_Priority);
  result.SetReal(index);
}

static DS_HANDLER(F_DsPriorityDestroy) {
  NEED_ARGS(1);
  int32_t index = Int(args[0]);
  if (Resolve(g_DsPriorities, index) != nullptr) g_DsPriorities.Destroy(index);
}

static DS_HANDLER(F_DsPriorityClear) {
  NEED_ARGS(1);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->Clear();
}

static DS_HANDLER(F_DsPriorityCopy) {
  NEED_ARGS(2);
  CDS_Priority* p = Arg0(g_DsPriorities, args);
  if (p == nullptr) return;
  if (CDS_Priority* src = Resolve(g_DsPriorities, Int(args[1]))) p->Copy(src);
}

static DS_HANDLER(F_DsPrioritySize) {
  NEED_ARGS(1);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) result.SetReal(p->Size());
}

static DS_HANDLER(F_DsPriorityEmpty) {
  NEED_ARGS(1);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) result.SetReal(p->Empty() ? 1 : 0);
}

static DS_HANDLER(F_DsPriorityAdd) {
  NEED_ARGS(3);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->Add(&args[1], &args[2]);
}

static DS_HANDLER(F_DsPriorityChangePriority) {
  NEED_ARGS(3);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->ChangePriority(&args[1], &args[2]);
}

static DS_HANDLER(F_DsPriorityFindPriority) {
  NEED_ARGS(2);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) SetValue(result, p->FindPriority(&args[1]));
}

static DS_HANDLER(F_DsPriorityDeleteValue) {
  NEED_ARGS(2);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->DeleteValue(&args[1]);
}

static DS_HANDLER(F_DsPriorityDeleteMin) {
  NEED_ARGS(1);
  // DeleteMin writes the removed value straight into the result rather than through SetValue.
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->DeleteMin(&result);
}

static DS_HANDLER(F_DsPriorityFindMin) {
  NEED_ARGS(1);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) SetValue(result, p->FindMin());
}

static DS_HANDLER(F_DsPriorityDeleteMax) {
  NEED_ARGS(1);
  // Like DeleteMin, it writes straight into the result.
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->DeleteMax(&result);
}

static DS_HANDLER(F_DsPriorityFindMax) {
  NEED_ARGS(1);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) SetValue(result, p->FindMax());
}

static DS_HANDLER(F_DsPriorityWrite) {
  NEED_ARGS(1);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) result.TakeString(p->WriteToString());
}

static DS_HANDLER(F_DsPriorityRead) {
  NEED_ARGS(2);
  if (CDS_Priority* p = Arg0(g_DsPriorities, args)) p->ReadFromString(TextArg(args[1]));
}

// Grids -----------------------------------------------------------------------

// A negative width or height counts as 0.  Sizes beyond the cell limit are
// refused: no grid is made and the result is -1, which addresses no grid.
static int32_t GridSide(const CValue& v) {
  // Rounds like every index, then clamps negatives: -3 becomes 0.
  int32_t n = Int(v);
  return n < 0 ? 0 : n;
}

static DS_HANDLER(F_DsGridCreate) {
  NEED_ARGS(2);
  int32_t w = GridSide(args[0]), h = GridSide(args[1]);
  // Width and height are checked together after clamping; a refused size reports the error and
  // answers -1.
  if (!DsGridSizeOk(w, h)) {
    ReportNoStructure();
    result.SetReal(-1);
    return;
  }
  int index = g_DsGrids.NewIndex();
  g_DsGrids.Set(index, new CDS_Grid(w, h));
  result.SetReal(index);
}

static DS_HANDLER(F_DsGridDestroy) {
  NEED_ARGS(1);
  int32_t index = Int(args[0]);
  if (Resolve(g_DsGrids, index) != nullptr) g_DsGrids.Destroy(index);
}

static DS_HANDLER(F_DsGridCopy) {
  NEED_ARGS(2);
  CDS_Grid* g = Arg0(g_DsGrids, args);
  if (g == nullptr) return;
  if (CDS_Grid* src = Resolve(g_DsGrids, Int(args[1]))) g->Copy(src);
}

static DS_HANDLER(F_DsGridResize) {
  NEED_ARGS(3);
  CDS_Grid* g = Arg0(g_DsGrids, args);
  if (g == nullptr) return;
  int32_t w = GridSide(args[1]), h = GridSide(args[2]);
  // A refused size reports the error and leaves the grid as it was.
  if (!DsGridSizeOk(w, h)) {
    ReportNoStructure();
    return;
  }
  g->Resize(w, h);
}

static DS_HANDLER(F_DsGridWidth) {
  NEED_ARGS(1);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) result.SetReal(g->Width());
}

static DS_HANDLER(F_DsGridHeight) {
  NEED_ARGS(1);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) result.SetReal(g->Height());
}

static DS_HANDLER(F_DsGridClear) {
  NEED_ARGS(2);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) g->SetAll(&args[1]);
}

static DS_HANDLER(F_DsGridSet) {
  NEED_ARGS(4);
  // The resolved index is handed to SetCell along with the rounded x and y.
  int32_t index = Int(args[0]);
  if (CDS_Grid* g = Resolve(g_DsGrids, index)) g->SetCell(index, Int(args[1]), Int(args[2]), &args[3]);
}

// NEED_ARGS works here because this helper names its count argc and returns void, like the
// handlers.
static void GridApplyCell(int op, int argc, CValue* args) {
  NEED_ARGS(4);
  int32_t index = Int(args[0]);
  // Same route as ds_grid_set, with the operation code chosen by the caller.
  if (CDS_Grid* g = Resolve(g_DsGrids, index)) g->ApplyCell(index, op, Int(args[1]), Int(args[2]), &args[3]);
}

// The cell operations differ only in the operation code handed to ApplyCell.
static DS_HANDLER(F_DsGridAdd) { GridApplyCell(kDsOpAdd, argc, args); }
static DS_HANDLER(F_DsGridMultiply) { GridApplyCell(kDsOpMultiply, argc, args); }

// The four region bounds are rounded; the value is argument 5, passed by pointer.
static void GridApplyRegion(int op, int argc, CValue* args) {
  NEED_ARGS(6);
  if (CDS_Grid* g = Arg0(g_DsGrids, args))
    g->ApplyRegion(op, Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]), &args[5]);
}

// The region handlers differ only in the operation code.
static DS_HANDLER(F_DsGridSetRegion) { GridApplyRegion(kDsOpSet, argc, args); }
static DS_HANDLER(F_DsGridAddRegion) { GridApplyRegion(kDsOpAdd, argc, args); }
static DS_HANDLER(F_DsGridMultiplyRegion) { GridApplyRegion(kDsOpMultiply, argc, args); }

// Centre and radius are handed over as raw reals, not rounded, unlike the region bounds.
static void GridApplyDisk(int op, int argc, CValue* args) {
  NEED_ARGS(5);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) g->ApplyDisk(op, args[1].val, args[2].val, args[3].val, &args[4]);
}

// The disk handlers differ only in the operation code.
static DS_HANDLER(F_DsGridSetDisk) { GridApplyDisk(kDsOpSet, argc, args); }
static DS_HANDLER(F_DsGridAddDisk) { GridApplyDisk(kDsOpAdd, argc, args); }
static DS_HANDLER(F_DsGridMultiplyDisk) { GridApplyDisk(kDsOpMultiply, argc, args); }

// Argument 0 is the destination, argument 1 the source grid, then six rounded integers; a missing
// grid stops the call after its one error.
static void GridApplyGridRegion(int op, int argc, CValue* args) {
  NEED_ARGS(8);
  CDS_Grid* g = Arg0(g_DsGrids, args);
  if (g == nullptr) return;
  CDS_Grid* src = Resolve(g_DsGrids, Int(args[1]));
  if (src == nullptr) return;
  g->ApplyGridRegion(op, src, Int(args[2]), Int(args[3]), Int(args[4]), Int(args[5]), Int(args[6]), Int(args[7]));
}

// These differ only in the operation code handed to ApplyGridRegion.
static DS_HANDLER(F_DsGridSetGridRegion) { GridApplyGridRegion(kDsOpSet, argc, args); }
static DS_HANDLER(F_DsGridAddGridRegion) { GridApplyGridRegion(kDsOpAdd, argc, args); }
static DS_HANDLER(F_DsGridMultiplyGridRegion) { GridApplyGridRegion(kDsOpMultiply, argc, args); }

static DS_HANDLER(F_DsGridGet) {
  NEED_ARGS(3);
  int32_t index = Int(args[0]);
  // The grid index is handed to GetCell with rounded x and y; a null cell leaves the result
  // unchanged.
  if (CDS_Grid* g = Resolve(g_DsGrids, index)) SetValue(result, g->GetCell(index, Int(args[1]), Int(args[2])));
}

// Rectangle statistics: four rounded bounds, the answer a real.
#define GRID_RECT_REAL(name, method)                                                        \
  static DS_HANDLER(name) {                                                                 \
    NEED_ARGS(5);                                                                           \
    if (CDS_Grid* g = Arg0(g_DsGrids, args))                                                \
      result.SetReal(g->method(Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4])));    \
  }
// Disk statistics: centre and radius as raw reals.
#define GRID_DISK_REAL(name, method)                                                        \
  static DS_HANDLER(name) {                                                                 \
    NEED_ARGS(4);                                                                           \
    if (CDS_Grid* g = Arg0(g_DsGrids, args))                                                \
      result.SetReal(g->method(args[1].val, args[2].val, args[3].val));                     \
  }
// Rectangle search: four rounded bounds and the value sought as argument 5.
#define GRID_RECT_SEARCH(name, method)                                                      \
  static DS_HANDLER(name) {                                                                 \
    NEED_ARGS(6);                                                                           \
    if (CDS_Grid* g = Arg0(g_DsGrids, args))                                                \
      result.SetReal(g->method(Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]), &args[5])); \
  }
// Disk search: raw centre and radius, and the value sought as argument 4.
#define GRID_DISK_SEARCH(name, method)                                                      \
  static DS_HANDLER(name) {                                                                 \
    NEED_ARGS(5);                                                                           \
    if (CDS_Grid* g = Arg0(g_DsGrids, args))                                                \
      result.SetReal(g->method(args[1].val, args[2].val, args[3].val, &args[4]));           \
  }

// Each line expands to one static handler; the argument counts the macros require match the counts
// in the table below.
GRID_RECT_REAL(F_DsGridGetSum, RegionSum)
GRID_RECT_REAL(F_DsGridGetMax, RegionMax)
GRID_RECT_REAL(F_DsGridGetMin, RegionMin)
GRID_RECT_REAL(F_DsGridGetMean, RegionMean)
GRID_DISK_REAL(F_DsGridGetDiskSum, DiskSum)
GRID_DISK_REAL(F_DsGridGetDiskMax, DiskMax)
GRID_DISK_REAL(F_DsGridGetDiskMin, DiskMin)
GRID_DISK_REAL(F_DsGridGetDiskMean, DiskMean)
GRID_RECT_SEARCH(F_DsGridValueExists, RegionValueExists)
GRID_RECT_SEARCH(F_DsGridValueX, RegionValueX)
GRID_RECT_SEARCH(F_DsGridValueY, RegionValueY)
GRID_DISK_SEARCH(F_DsGridValueDiskExists, DiskValueExists)
GRID_DISK_SEARCH(F_DsGridValueDiskX, DiskValueX)
GRID_DISK_SEARCH(F_DsGridValueDiskY, DiskValueY)

static DS_HANDLER(F_DsGridShuffle) {
  NEED_ARGS(1);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) g->Shuffle();
}

static DS_HANDLER(F_DsGridWrite) {
  NEED_ARGS(1);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) result.TakeString(g->WriteToString());
}

static DS_HANDLER(F_DsGridRead) {
  NEED_ARGS(2);
  if (CDS_Grid* g = Arg0(g_DsGrids, args)) g->ReadFromString(TextArg(args[1]));
}

// Only with three real arguments; the id and the column are truncated, and
// the direction is ascending only above 0.5.
static DS_HANDLER(F_DsGridSort) {
  NEED_ARGS(3);
  // Any non-real argument makes the call do nothing, without an error report.
  if (args[0].kind != VALUE_REAL || args[1].kind != VALUE_REAL || args[2].kind != VALUE_REAL) return;
  CDS_Grid* g = Resolve(g_DsGrids, Num::TruncToInt32(args[0].val));
  if (g == nullptr) return;
  // Only a value above 0.5 sorts ascending: 0.6 passes 1, while 0.5 and 1e-9 pass -1.
  g->Sort(Num::TruncToInt32(args[1].val), args[2].val > 0.5 ? 1 : -1);
}

// ---------------------------------------------------------------------------

namespace {

// One registration entry: script name, handler and fixed argument count.
struct DsFunction {
  const char* name;
  FunctionHandler handler;
  int32_t argc;
};

// Each count here is the one NEED_ARGS in the handler checks, except ds_map_create, registered
// with 0 so scripts get the default bucket count.
const DsFunction kDsFunctions[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},

    {"ds_stack_create", F_DsStackCreate, 0},
    {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},
    {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, 2},
    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},
    {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, 2},

    {"ds_queue_create", F_DsQueueCreate, 0},
    {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, 2},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},
    {"ds_queue_read", F_DsQueueRead, 2},

    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, 2},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},

    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, 2},

    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},

    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_set_region", F_DsGridSetRegion, 6},
    {"ds_grid_add_region", F_DsGridAddRegion, 6},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridGetSum, 5},
    {"ds_grid_get_max", F_DsGridGetMax, 5},
    {"ds_grid_get_min", F_DsGridGetMin, 5},
    {"ds_grid_get_mean", F_DsGridGetMean, 5},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
    {"ds_grid_value_exists", F_DsGridValueExists, 6},
    {"ds_grid_value_x", F_DsGridValueX, 6},
    {"ds_grid_value_y", F_DsGridValueY, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};

}  // namespace

void InitDSFunctions() {
  // Every entry is registered in table order.
  for (const DsFunction& f : kDsFunctions) Code_Function_Add(f.name, f.handler, f.argc);
}

// Makes a queue for code outside scripts through the ds_queue_create handler and answers its index
// as an integer.
int32_t DsQueueCreate() {
  CValue result;
  F_DsQueueCreate(result, nullptr, nullptr, 0, nullptr);
  return result.AsInt();
}

// A negative queue index, such as -1 before any queue exists, is ignored without an error;
// otherwise each of the count entries is enqueued in order.
void DsQueueEnqueue(int32_t queue, int32_t count, const DsQueueEntry* entries) {
  if (queue < 0) return;
  for (int32_t i = 0; i < count; ++i) {
    CValue args[2];
    args[0].SetReal(queue);
    // An entry with text becomes a string value; one without text becomes its number.
    if (entries[i].text != nullptr) {
      args[1].SetString(entries[i].text);
      // The kind is set to string explicitly after SetString.
      args[1].kind = VALUE_STRING;
    } else {
      args[1].SetReal(entries[i].number);
    }
    CValue result;
    // Each entry goes through the script handler with its own fresh result.
    F_DsQueueEnqueue(result, nullptr, nullptr, 2, args);
  }
}

void DsQueueDequeue(int32_t queue, CValue* out) {
  if (queue < 0) return;
  CValue arg(static_cast<double>(queue));
  // Preset so that an empty queue or a missing index leaves the real 0.
  out->SetReal(0.0);  // what an empty queue gives
  F_DsQueueDequeue(*out, nullptr, nullptr, 1, &arg);
}

int32_t DsQueueSize(int32_t queue) {
  // A negative index is returned as it is, so -1 comes back as -1 rather than as a size.
  if (queue < 0) return queue;
  CValue arg(static_cast<double>(queue));
  CValue result;
  F_DsQueueSize(result, nullptr, nullptr, 1, &arg);
  return result.AsInt();
}

void DsQueueClear(int32_t queue) {
  // A negative index is ignored; any other goes through the ds_queue_clear handler.
  if (queue < 0) return;
  CValue arg(static_cast<double>(queue));
  CValue result;
  F_DsQueueClear(result, nullptr, nullptr, 1, &arg);
}
