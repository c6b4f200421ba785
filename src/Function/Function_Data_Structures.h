// The ds_* built-in functions: registration and the handlers that other
// parts of the system call directly (asynchronous event maps, the queued
// script callbacks).
#pragma once

#include "Code/Code_Function.h"

// Registers the data-structure built-ins in their fixed order.
void InitDSFunctions();

// ds_map_create; called by the system with one argument, the bucket count.
void F_DsMapCreate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DsMapClear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DsQueueCreate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DsQueueEnqueue(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DsQueueDequeue(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DsQueueSize(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DsQueueClear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// The asynchronous layers' queues, through the ds_queue built-ins.
// One value of a queue entry: the text when not null, else the number.
struct DsQueueEntry {
  double number;
  const char* text;
};
int32_t DsQueueCreate();
void DsQueueEnqueue(int32_t queue, int32_t count, const DsQueueEntry* entries);
void DsQueueDequeue(int32_t queue, CValue* out);
int32_t DsQueueSize(int32_t queue);
void DsQueueClear(int32_t queue);
