// FORCE_INLINE: the small helpers of the VM's dispatch loops (reading and
// storing variables, script calls, number conversions) are inlined into the
// loop wherever they are used, so that an instruction's fast way makes no
// call.
//
// Only in optimised builds without sanitizers.  With the undefined-behaviour
// checks each helper grows to thousands of blocks, and hundreds of inlined
// copies make the internal-form loop a function of over 200,000 blocks in one
// loop, which clang's loop passes take half an hour over.  Without
// optimisation every inlined copy keeps its own stack slots (and, under
// AddressSanitizer, their guard zones): the loop's frame grew to almost
// 300 KB, and 32 nested events overflowed the 8 MB stack.  There the helpers
// are plain inline functions, called, or inlined as the compiler sees fit.
#pragma once

// (GCC tells of AddressSanitizer only; the sanitizer builds have both.)
#if defined(__SANITIZE_ADDRESS__)
#define FORCE_INLINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define FORCE_INLINE_SANITIZED 1
#endif
#endif

#if defined(__OPTIMIZE__) && !defined(FORCE_INLINE_SANITIZED)
#define FORCE_INLINE __attribute__((always_inline))
#else
#define FORCE_INLINE
#endif
