// The Math group: kind tests, random numbers over the engine's generator,
// rounding, powers and logarithms, single-precision trigonometry,
// aggregates, interpolation and geometry.  Handlers read the real field of
// their arguments without looking at the kind unless a built-in says so.
//
// "Single" below means the argument is first rounded to a 32-bit float;
// arithmetic after that runs in double precision unless the operation itself
// is a float library routine.
#include "Function/Function_Math.h"

#include <cmath>
#include <vector>

#include "Base/Random.h"
#include "Code/Code_Error.h"
#include "Code/VM.h"
#include "Function/Function_Services.h"
#include "Function/Function_String.h"
#include "Platform/Clock.h"
#include "Platform/Numbers.h"

namespace {

// The 32-bit float pi the angle conversions use.
constexpr float kPi = 3.14159274f;

// Trigonometric results this close to 0 are 0.
constexpr float kSnap = 0.00001f;

// Rounds to the nearest 32-bit float, so 0.1 becomes 0.100000001490116 before any later double
// arithmetic; every single-precision step in the file goes through here.
float Single(double v) { return static_cast<float>(v); }

// Zero for a single-precision result within kSnap of 0.
double Snapped(float v) { return std::fabs(v) < kSnap ? 0.0 : static_cast<double>(v); }

// A non-negative 63-bit number from two generator steps: the first output
// is the low word, the second (top bit cleared) the high word.
uint64_t Random63() {
  // The order of the two calls fixes which generator output lands in which half, so swapping them
  // changes every number drawn from a given seed.
  uint64_t low = Random_Next();
  uint64_t high = Random_Next() & 0x7FFFFFFFu;
  return (high << 32) | low;
}

// |m| of a 64-bit integer as an unsigned number (2^63 for INT64_MIN).
uint64_t Magnitude(int64_t m) { return m < 0 ? 0ull - static_cast<uint64_t>(m) : static_cast<uint64_t>(m); }

// Extreme uses this to refuse the whole call as soon as one argument holds a string, before any
// comparison reads a real field.
bool AnyString(int argc, const CValue* args) {
  for (int i = 0; i < argc; ++i) {
    if (args[i].kind == VALUE_STRING) return true;
  }
  return false;
}

// min and max: the first of equal values wins.
void Extreme(CValue& result, int argc, CValue* args, bool wantMax, const char* message) {
  // The result is set to 0 first, so a call with no arguments and a call refused for a string
  // argument both leave real 0.
  result.SetReal(0.0);
  if (argc <= 0) return;
  if (AnyString(argc, args)) {
    Error_ReportRunTime(message, false);
    return;
  }
  int best = 0;
  for (int i = 1; i < argc; ++i) {
    // Comparing only val is enough here because strings were refused above; a NaN never compares
    // better, so it can win only when it sits in slot 0.
    bool better = wantMax ? args[i].val > args[best].val : args[i].val < args[best].val;
    if (better) best = i;
  }
  // Copy takes the whole winning value, kind included, not just its number.
  result.Copy(args[best]);
}

double SingleLengthDir(float length, float direction, bool sine) {
  // The direction becomes radians with the float pi and is rounded to single, so sin and cos below
  // run as float routines on a float angle.
  float angle = Single(static_cast<double>(direction) * static_cast<double>(kPi) / 180.0);
  float trig = sine ? std::sin(angle) : std::cos(angle);
  float v = Single(static_cast<double>(length) * static_cast<double>(trig));
  // Screen y grows downward, so the y component takes the negated sine: length 10 at direction 90
  // gives -10.
  if (sine) v = -v;
  // Values just past an integer (away from zero) snap to it.
  float whole = std::trunc(v);
  // Tolerance is checked against the truncated value only: 2.00003 truncates to 2, differs by
  // 0.00003 and returns 2, while 1.99997 truncates to 1, differs by 0.99997 and is kept.
  if (std::fabs(v - whole) < 0.0001f) return static_cast<double>(whole);
  return static_cast<double>(v);
}

// Gives the cosine of the angle between the vectors, the dot product over the product of lengths,
// with each component rounded to single first: (1,0) and (0,2) give 0, and (1,1) and (2,2) give 4
// / (sqrt 2 * sqrt 8) = 1.
double Normalised(const double* a, const double* b, int dimensions) {
  double dot = 0.0;
  double la = 0.0;
  double lb = 0.0;
  for (int i = 0; i < dimensions; ++i) {
    double x = Single(a[i]);
    double y = Single(b[i]);
    dot += x * y;
    la += x * x;
    lb += y * y;
  }
  return dot / (std::sqrt(la) * std::sqrt(lb));
}

}  // namespace

// --- Helpers ----------------------------------------------------------------

int64_t Math_RandomBelow(int64_t bound) {
  // The two generator steps are taken before the bound check, so the generator advances the same
  // way whether or not the bound is usable; r % bound maps the draw into 0 .. bound - 1, so bound
  // 6 gives 0 to 5.
  uint64_t r = Random63();
  if (bound <= 0) return 0;
  return static_cast<int64_t>(r % static_cast<uint64_t>(bound));
}

double Math_Random(double x) { return Random_Real(1.0) * x; }

// Argument order does not matter: low is the smaller end and the span is |b - a|, so (5, 2) and
// (2, 5) draw from the same interval starting at 2.
double Math_RandomRange(double a, double b) {
  double low = a < b ? a : b;
  return Random_Real(1.0) * std::fabs(b - a) + low;
}

double Math_IRandom(double n) {
  uint64_t r = Random63();
  // s moves n one step away from zero before truncation, so trunc(n) itself can be drawn: 3.7
  // gives m = trunc(4.7) = 4 and results 0 to 3, and -2.5 gives m = 3 and results 0, -1 or -2.
  int64_t s = n < 0.0 ? -1 : 1;
  uint64_t m = Magnitude(Num::TruncToInt64(n + static_cast<double>(s)));
  // Returns 0 here rather than taking a remainder by zero.
  if (m == 0) return 0.0;
  return static_cast<double>(s) * static_cast<double>(r % m);
}

double Math_IRandomRange(double a, double b) {
  uint64_t r = Random63();
  // low is the truncated smaller end and count the truncated span plus one: (2.5, 5) gives low 2
  // and count trunc(3.5) = 3, so results 2, 3 or 4, and (1, 3) gives 1 to 3.
  int64_t low = Num::TruncToInt64(a < b ? a : b);
  uint64_t count = Magnitude(Num::TruncToInt64(std::fabs(b - a) + 1.0));
  // A zero count would make the modulo divide by zero, so the lower end is returned instead.
  if (count == 0) return static_cast<double>(low);
  return static_cast<double>(Num::Add64(low, static_cast<int64_t>(r % count)));
}

// The value passes through single precision, so -123456789 comes back as 123456792, the nearest
// float.
double Math_Abs(double x) { return static_cast<double>(std::fabs(Single(x))); }

double Math_Sign(double x) {
  // Only strictly positive values give 1, and -0.0 compares equal to 0.0, so it gives 0.
  if (x > 0.0) return 1.0;
  if (x == 0.0) return 0.0;
  return -1.0;
}

double Math_CosSnapped(double radians) {
  // This works on the double cosine with a double threshold, so cos(pi / 2), about 6.1e-17,
  // becomes 0.
  double c = std::cos(radians);
  return std::fabs(c) < 0.00001 ? 0.0 : c;
}

// kPi is the float pi widened, a little above the double pi, so 180 degrees maps to about
// 3.14159274; Math_RadToDeg divides by the same constant, so a round trip returns the input up to
// double rounding.
double Math_DegToRad(double degrees) { return degrees * static_cast<double>(kPi) / 180.0; }

double Math_RadToDeg(double radians) { return radians * 180.0 / static_cast<double>(kPi); }

double Math_Choose(int count, const double* values) {
  if (count <= 0) return 0.0;
  // The clamp keeps an index equal to count from reading past the array.
  int32_t index = Random_Int(count);
  if (index >= count) index = count - 1;
  return values[index];
}

// std::fmod keeps the sign of a: (-7, 3) gives -1 and (7, -3) gives 1.
double Math_FMod(double a, double b) { return std::fmod(a, b); }

double Math_PointDirection(float x1, float y1, float x2, float y2) {
  double dx = static_cast<double>(x2) - static_cast<double>(x1);
  double dy = static_cast<double>(y2) - static_cast<double>(y1);
  // A vertical line is answered directly: with y pointing down, a positive dy is straight down
  // (270), a negative dy straight up (90), and identical points give 0.
  if (dx == 0.0) {
    if (dy > 0.0) return 270.0;
    if (dy < 0.0) return 90.0;
    return 0.0;
  }
  // atan2 runs on the float differences and gives a y-up angle, which the sign flip turns into
  // y-down: (0,0) to (1,1) gives 45, so the result is 360 - 45 = 315, and (0,0) to (1,-1) gives
  // -45, so the result is 45.
  double a = static_cast<double>(std::atan2(Single(dy), Single(dx))) * 180.0 / static_cast<double>(kPi);
  if (a <= 0.0) return -a;
  return 360.0 - a;
}

double Math_LengthDirX(float length, float direction) { return SingleLengthDir(length, direction, false); }

double Math_LengthDirY(float length, float direction) { return SingleLengthDir(length, direction, true); }

// --- Kind tests and random numbers ------------------------------------------

void F_IsReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Answers 1 only for the real kind, and a missing argument gives 0; is_string below follows the
  // same pattern.
  result.SetReal(argc >= 1 && args[0].kind == VALUE_REAL ? 1.0 : 0.0);
}

void F_IsString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 1 && args[0].kind == VALUE_STRING ? 1.0 : 0.0);
}

void F_Random(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The random handlers that get too few arguments return 0 without calling into the generator.
  result.SetReal(argc >= 1 ? Math_Random(args[0].val) : 0.0);
}

void F_RandomRange(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 2 ? Math_RandomRange(args[0].val, args[1].val) : 0.0);
}

void F_IRandom(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 1 ? Math_IRandom(args[0].val) : 0.0);
}

void F_IRandomRange(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 2 ? Math_IRandomRange(args[0].val, args[1].val) : 0.0);
}

void F_RandomSetSeed(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  // The seed is truncated and only its low 32 bits are kept: 4294967297 seeds 1, and -1 keeps all
  // 32 bits set, which becomes int32 -1.
  uint64_t seed = static_cast<uint64_t>(Num::TruncToInt64(args[0].val));
  Random_SetSeed(static_cast<int32_t>(static_cast<uint32_t>(seed)));
}

void F_RandomGetSeed(CValue& result, CInstance*, CInstance*, int, CValue*) {
  // The stored seed is read as unsigned, so a seed of -1 reads back as 4294967295.
  result.SetReal(static_cast<double>(static_cast<uint32_t>(g_RandomState.seed)));
}

void F_Randomize(CValue& result, CInstance*, CInstance*, int, CValue*) {
  uint64_t t = static_cast<uint64_t>(GetMicroseconds());
  uint32_t lo = static_cast<uint32_t>(t);
  uint32_t hi = static_cast<uint32_t>(t >> 32);
  // (lo >> 16) ^ (lo << 16) is lo rotated by 16 bits, then XORed with lo + hi taken mod 2^32, so
  // both halves of the clock reading affect the seed.
  uint32_t seed = (lo >> 16) ^ (lo << 16) ^ (lo + hi);
  // The result is whatever Random_SetSeed returns for the new seed.
  result.SetReal(Random_SetSeed(static_cast<int32_t>(seed)));
}

void F_Choose(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 0) return;
  int32_t index = Random_Int(argc);
  if (index >= argc) index = argc - 1;
  // Choosing among whole CValues lets strings be picked, and Copy keeps each value's kind.
  result.Copy(args[index]);
}

// --- Rounding and elementary functions --------------------------------------

#define MATH_UNARY(handler, expression)                                        \
  void handler(CValue& result, CInstance*, CInstance*, int argc, CValue* args) { \
    result.SetReal(0.0);                                                       \
    if (argc < 1) return;                                                      \
    const double x = args[0].val;                                              \
    result.SetReal(expression);                                                \
  }

// Each row becomes a handler that reads only args[0].val and answers 0 with no argument; frac
// keeps the sign (-2.75 gives -0.75), log2 divides by ln 2 (8 gives 3 up to rounding), and the
// trig rows work in single and snap with kSnap, so sin of the float pi, about -8.7e-8, becomes 0.
MATH_UNARY(F_Abs, Math_Abs(x))
MATH_UNARY(F_Round, Num::RoundToInt32(x))
MATH_UNARY(F_Floor, Num::RoundToInt32(std::floor(x)))
MATH_UNARY(F_Ceil, Num::RoundToInt32(std::ceil(x)))
MATH_UNARY(F_Sign, Math_Sign(x))
MATH_UNARY(F_Frac, x - std::trunc(x))
MATH_UNARY(F_Sqrt, std::sqrt(x))
MATH_UNARY(F_Sqr, x * x)
MATH_UNARY(F_Exp, std::exp(x))
MATH_UNARY(F_Ln, std::log(x))
MATH_UNARY(F_Log2, std::log(x) / 0.6931471805599453)
MATH_UNARY(F_Log10, std::log10(x))
MATH_UNARY(F_DegToRad, Math_DegToRad(x))
MATH_UNARY(F_RadToDeg, Math_RadToDeg(x))
MATH_UNARY(F_Sin, Snapped(std::sin(Single(x))))
MATH_UNARY(F_Cos, Snapped(std::cos(Single(x))))
MATH_UNARY(F_Tan, Snapped(std::tan(Single(x))))
MATH_UNARY(F_ArcTan, Snapped(std::atan(Single(x))))

#undef MATH_UNARY

void F_ArcTan2(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 2) return;
  // The first argument is y and the second x, both rounded to single before the float atan2.
  result.SetReal(Snapped(std::atan2(Single(args[0].val), Single(args[1].val))));
}

void F_ArcSin(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  float x = Single(args[0].val);
  // The test is a negated range check, so NaN, which fails every comparison, is reported too;
  // after the report the result stays 0.
  if (!(x >= -1.0f && x <= 1.0f)) {
    Error_ReportRunTime("Error in function arcsin().", false);
    return;
  }
  result.SetReal(Snapped(std::asin(x)));
}

void F_ArcCos(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  float x = Single(args[0].val);
  // This is the same negated range check as arcsin, so NaN and values outside -1 .. 1 report and
  // leave 0.
  if (!(x >= -1.0f && x <= 1.0f)) {
    Error_ReportRunTime("Error in function arccos().", false);
    return;
  }
  result.SetReal(Snapped(std::acos(x)));
}

void F_Power(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // pow runs on the doubles as given, with no single-precision rounding.
  result.SetReal(argc >= 2 ? std::pow(args[0].val, args[1].val) : 0.0);
}

void F_LogN(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The base is the second argument: (8, 2) gives ln 8 / ln 2 = 3.
  result.SetReal(argc >= 2 ? std::log(args[0].val) / std::log(args[1].val) : 0.0);
}

// --- Aggregates ---------------------------------------------------------------

void F_Min(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // min and max share Extreme, and min3 and max3 are registered to these same handlers.
  Extreme(result, argc, args, false, "Error min(): illegal argument; strings not permitted");
}

void F_Max(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Extreme(result, argc, args, true, "Error max(): illegal argument; strings not permitted");
}

void F_Mean(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 0) return;
  double sum = 0.0;
  // Every argument's real field is summed regardless of kind: (1, 2, 6) gives 9 / 3 = 3.
  for (int i = 0; i < argc; ++i) sum += args[i].val;
  result.SetReal(sum / argc);
}

void F_Median(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 0) return;
  // A selection sort that marks each taken entry with 2147483647, so values
  // above that are never taken once any entry has been.
  std::vector<double> work(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) work[static_cast<size_t>(i)] = args[i].val;
  std::vector<double> sorted;
  sorted.reserve(work.size());
  // Each pass scans every slot for the smallest unmarked value, so the work is quadratic in argc.
  for (int taken = 0; taken < argc; ++taken) {
    size_t best = 0;
    for (size_t i = 1; i < work.size(); ++i) {
      if (work[i] < work[best]) best = i;
    }
    sorted.push_back(work[best]);
    work[best] = 2147483647.0;
  }
  // For an even count argc / 2 picks the upper middle: (4, 1, 3, 2) sorts to 1, 2, 3, 4 and index
  // 2 gives 3; three values give index 1.
  result.SetReal(sorted[static_cast<size_t>(argc / 2)]);
}

void F_Clamp(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 3) return;
  double x = args[0].val;
  // The lower bound is applied first and the upper second, so crossed bounds let the upper win:
  // (5, 10, 3) becomes 10 and then 3.
  if (x < args[1].val) x = args[1].val;
  if (x > args[2].val) x = args[2].val;
  result.SetReal(x);
}

void F_Lerp(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 3) return;
  // lerp(2, 6, 0.25) = 2 + 4 * 0.25 = 3; a t outside 0 .. 1 extrapolates.
  result.SetReal(args[0].val + (args[1].val - args[0].val) * args[2].val);
}

void F_MathSetEpsilon(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // Only a call with exactly one real argument goes further; any other call returns 0 without
  // reporting.
  if (argc != 1 || args[0].kind != VALUE_REAL) return;
  double e = args[0].val;
  // The negated test rejects NaN, negatives and 1 itself; only values in [0, 1) reach the shared
  // g_MathEpsilon.
  if (!(e >= 0.0 && e < 1.0)) {
    Error_ReportRunTime("math_set_epsilon :: value should be between 0 and 1", true);
    return;
  }
  g_MathEpsilon = e;
}

// --- Geometry -----------------------------------------------------------------

void F_PointDistance(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 4) return;
  // Coordinates are rounded to single and subtracted in double: (0, 0, 3, 4) gives 5.
  double dx = static_cast<double>(Single(args[2].val)) - static_cast<double>(Single(args[0].val));
  double dy = static_cast<double>(Single(args[3].val)) - static_cast<double>(Single(args[1].val));
  result.SetReal(std::sqrt(dx * dx + dy * dy));
}

void F_PointDistance3D(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 6) return;
  // Arguments are x1, y1, z1, x2, y2, z2, so each difference pairs index i with i + 3.
  double dx = static_cast<double>(Single(args[3].val)) - static_cast<double>(Single(args[0].val));
  double dy = static_cast<double>(Single(args[4].val)) - static_cast<double>(Single(args[1].val));
  double dz = static_cast<double>(Single(args[5].val)) - static_cast<double>(Single(args[2].val));
  result.SetReal(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void F_PointDirection(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 4) return;
  // The arguments are x1, y1, x2, y2, each rounded to single before the call.
  result.SetReal(
      Math_PointDirection(Single(args[0].val), Single(args[1].val), Single(args[2].val), Single(args[3].val)));
}

void F_LengthDirX(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Length comes first and direction second, in degrees.
  result.SetReal(argc >= 2 ? Math_LengthDirX(Single(args[0].val), Single(args[1].val)) : 0.0);
}

void F_LengthDirY(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 2 ? Math_LengthDirY(Single(args[0].val), Single(args[1].val)) : 0.0);
}

void F_DotProduct(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 4) return;
  // Raw doubles are used with no single rounding, unlike the normalised forms: (1, 2, 3, 4) gives
  // 3 + 8 = 11.
  result.SetReal(args[0].val * args[2].val + args[1].val * args[3].val);
}

void F_DotProduct3D(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 6) return;
  result.SetReal(args[0].val * args[3].val + args[1].val * args[4].val + args[2].val * args[5].val);
}

void F_DotProductNormalised(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 4) return;
  const double a[2] = {args[0].val, args[1].val};
  const double b[2] = {args[2].val, args[3].val};
  // The two vectors are (args 0, 1) and (args 2, 3), passed to Normalised for the length-divided
  // form.
  result.SetReal(Normalised(a, b, 2));
}

void F_DotProduct3DNormalised(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 6) return;
  const double a[3] = {args[0].val, args[1].val, args[2].val};
  const double b[3] = {args[3].val, args[4].val, args[5].val};
  result.SetReal(Normalised(a, b, 3));
}

// --- Registration -------------------------------------------------------------

void InitMathFunctions() {
  // A row holds the script name, the handler and the declared argument count.
  struct Row {
    const char* name;
    FunctionHandler handler;
    int32_t argc;
  };
  // A count of -1 marks min, max, mean, median and choose, whose handlers loop over however many
  // arguments arrive.
  static const Row kRows[] = {
      {"is_real", F_IsReal, 1},
      {"is_string", F_IsString, 1},
      {"random", F_Random, 1},
      {"random_range", F_RandomRange, 2},
      {"irandom", F_IRandom, 1},
      {"irandom_range", F_IRandomRange, 2},
      {"random_set_seed", F_RandomSetSeed, 1},
      {"random_get_seed", F_RandomGetSeed, 0},
      {"randomize", F_Randomize, 0},
      {"abs", F_Abs, 1},
      {"round", F_Round, 1},
      {"floor", F_Floor, 1},
      {"ceil", F_Ceil, 1},
      {"sign", F_Sign, 1},
      {"frac", F_Frac, 1},
      {"sqrt", F_Sqrt, 1},
      {"sqr", F_Sqr, 1},
      {"exp", F_Exp, 1},
      {"ln", F_Ln, 1},
      {"log2", F_Log2, 1},
      {"log10", F_Log10, 1},
      {"sin", F_Sin, 1},
      {"cos", F_Cos, 1},
      {"tan", F_Tan, 1},
      {"arcsin", F_ArcSin, 1},
      {"arccos", F_ArcCos, 1},
      {"arctan", F_ArcTan, 1},
      {"arctan2", F_ArcTan2, 2},
      {"degtorad", F_DegToRad, 1},
      {"radtodeg", F_RadToDeg, 1},
      {"power", F_Power, 2},
      {"logn", F_LogN, 2},
      {"min", F_Min, -1},
      {"max", F_Max, -1},
      {"min3", F_Min, 3},
      {"max3", F_Max, 3},
      {"mean", F_Mean, -1},
      {"median", F_Median, -1},
      {"choose", F_Choose, -1},
      {"clamp", F_Clamp, 3},
      {"lerp", F_Lerp, 3},
      {"real", F_Real, 1},
      {"string", F_String, 1},
      {"string_format", F_StringFormat, 3},
      {"chr", F_Chr, 1},
      {"ansi_char", F_AnsiChar, 1},
      {"ord", F_Ord, 1},
      {"string_length", F_StringLength, 1},
      {"string_pos", F_StringPos, 2},
      {"string_copy", F_StringCopy, 3},
      {"string_char_at", F_StringCharAt, 2},
      {"string_byte_length", F_StringByteLength, 1},
      {"string_byte_at", F_StringByteAt, 2},
      {"string_set_byte_at", F_StringSetByteAt, 3},
      {"string_delete", F_StringDelete, 3},
      {"string_insert", F_StringInsert, 3},
      {"string_lower", F_StringLower, 1},
      {"string_upper", F_StringUpper, 1},
      {"string_repeat", F_StringRepeat, 2},
      {"string_letters", F_StringLetters, 1},
      {"string_digits", F_StringDigits, 1},
      {"string_lettersdigits", F_StringLettersDigits, 1},
      {"string_replace", F_StringReplace, 3},
      {"string_replace_all", F_StringReplaceAll, 3},
      {"string_count", F_StringCount, 2},
      {"point_distance", F_PointDistance, 4},
      {"point_direction", F_PointDirection, 4},
      {"lengthdir_x", F_LengthDirX, 2},
      {"lengthdir_y", F_LengthDirY, 2},
      {"point_distance_3d", F_PointDistance3D, 6},
      {"dot_product", F_DotProduct, 4},
      {"dot_product_normalised", F_DotProductNormalised, 4},
      {"dot_product_3d", F_DotProduct3D, 6},
      {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
      {"math_set_epsilon", F_MathSetEpsilon, 1},
  };
  // Rows are registered in table order, the string built-ins from Function_String.h included.
  for (const Row& row : kRows) Code_Function_Add(row.name, row.handler, row.argc);
}
