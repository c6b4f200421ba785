// The Math group of built-ins (arithmetic, random numbers, geometry and the
// string built-ins) and the same rules as plain helpers for engine code.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

// Registers the Math group, string built-ins included, in its fixed order.
void InitMathFunctions();

// --- Helpers for engine code (the rules of the built-ins of the same name) --

// A whole number in 0 .. bound - 1 from two generator steps (0 for a bound
// of 0 or less).
int64_t Math_RandomBelow(int64_t bound);
double Math_Random(double x);
double Math_RandomRange(double a, double b);
double Math_IRandom(double n);
double Math_IRandomRange(double a, double b);
// The absolute value at single precision.
double Math_Abs(double x);
// -1, 0 or 1; a value that is not a number gives -1.
double Math_Sign(double x);
// The double-precision cosine, 0 when its magnitude is below 0.00001.
double Math_CosSnapped(double radians);
double Math_DegToRad(double degrees);
double Math_RadToDeg(double radians);
// One of the values picked by the generator; 0 when count is 0.
double Math_Choose(int count, const double* values);
// The floating remainder of a / b (sign of a).
double Math_FMod(double a, double b);
// Direction in degrees from (x1, y1) to (x2, y2): counter-clockwise with y
// pointing down, in [0, 360).
double Math_PointDirection(float x1, float y1, float x2, float y2);
double Math_LengthDirX(float length, float direction);
double Math_LengthDirY(float length, float direction);

void F_IsReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IsString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Random(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RandomRange(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IRandom(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IRandomRange(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RandomSetSeed(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RandomGetSeed(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Randomize(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Abs(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Round(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Floor(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Ceil(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sign(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Frac(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sqrt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sqr(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Exp(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Ln(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Log2(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Log10(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sin(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Cos(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Tan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ArcSin(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ArcCos(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ArcTan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ArcTan2(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DegToRad(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RadToDeg(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Power(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_LogN(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Min(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Max(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Mean(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Median(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Choose(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Clamp(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Lerp(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_PointDistance(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_PointDirection(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_LengthDirX(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_LengthDirY(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_PointDistance3D(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DotProduct(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DotProductNormalised(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DotProduct3D(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DotProduct3DNormalised(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// F_MathSetEpsilon is declared with the other shared handlers in
// Function/Function_Services.h.
