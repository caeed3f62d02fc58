// Fake: <math.h> of the macOS SDK, as far as libc++'s <cmath> reaches it
// (<utility> includes it through <compare>). Classification is the
// compiler's own; nothing here is called by the painter.
#pragma once

// Gives libc++ the names its <cmath> expects: evaluation types, classification constants and
// macros, and function prototypes. The classification macros expand straight to compiler builtins,
// so they need no library behind them. The functions are only declared, mostly three at a time
// through helper macros that are undefined once used, so none of those helpers reaches an
// includer.
typedef float float_t;
typedef double double_t;

// Only distinctness matters here: fpclassify returns whichever of these the builtin picks.
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5

// __builtin_fpclassify takes its results in the order NaN, infinite, normal, subnormal, zero, not
// in the numbering above; so 0.0 yields FP_ZERO (3) and 1.0 yields FP_NORMAL (4).
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, (x))
#define signbit(x) __builtin_signbit(x)
#define isfinite(x) __builtin_isfinite(x)
#define isinf(x) __builtin_isinf(x)
#define isnan(x) __builtin_isnan(x)
#define isnormal(x) __builtin_isnormal(x)
#define isgreater(x, y) __builtin_isgreater((x), (y))
#define isgreaterequal(x, y) __builtin_isgreaterequal((x), (y))
#define isless(x, y) __builtin_isless((x), (y))
#define islessequal(x, y) __builtin_islessequal((x), (y))
#define islessgreater(x, y) __builtin_islessgreater((x), (y))
#define isunordered(x, y) __builtin_isunordered((x), (y))

#ifdef __cplusplus
extern "C" {
#endif

// Each function in its double, float and long double forms.
#define SDK_MATH_1(name) \
  double name(double);   \
  float name##f(float);  \
  long double name##l(long double);
#define SDK_MATH_2(name)         \
  double name(double, double);   \
  float name##f(float, float);   \
  long double name##l(long double, long double);
// For functions whose second parameter keeps one type in all three forms, e.g. ldexp(double, int)
// and ldexpf(float, int).
#define SDK_MATH_X(name, extra)  \
  double name(double, extra);    \
  float name##f(float, extra);   \
  long double name##l(long double, extra);
// For functions whose result type stays fixed while the argument varies, e.g. lround returning
// long from a double, a float or a long double.
#define SDK_MATH_TO(result, name) \
  result name(double);            \
  result name##f(float);          \
  result name##l(long double);

SDK_MATH_1(acos) SDK_MATH_1(asin) SDK_MATH_1(atan) SDK_MATH_1(cos) SDK_MATH_1(sin) SDK_MATH_1(tan)
SDK_MATH_1(acosh) SDK_MATH_1(asinh) SDK_MATH_1(atanh) SDK_MATH_1(cosh) SDK_MATH_1(sinh) SDK_MATH_1(tanh)
SDK_MATH_1(exp) SDK_MATH_1(exp2) SDK_MATH_1(expm1) SDK_MATH_1(log) SDK_MATH_1(log10) SDK_MATH_1(log2)
SDK_MATH_1(log1p) SDK_MATH_1(logb) SDK_MATH_1(fabs) SDK_MATH_1(cbrt) SDK_MATH_1(sqrt) SDK_MATH_1(erf)
SDK_MATH_1(erfc) SDK_MATH_1(lgamma) SDK_MATH_1(tgamma) SDK_MATH_1(ceil) SDK_MATH_1(floor)
SDK_MATH_1(nearbyint) SDK_MATH_1(rint) SDK_MATH_1(round) SDK_MATH_1(trunc)
SDK_MATH_2(atan2) SDK_MATH_2(hypot) SDK_MATH_2(pow) SDK_MATH_2(fmod) SDK_MATH_2(remainder)
SDK_MATH_2(copysign) SDK_MATH_2(nextafter) SDK_MATH_2(fdim) SDK_MATH_2(fmax) SDK_MATH_2(fmin)
SDK_MATH_X(frexp, int*)
SDK_MATH_X(ldexp, int)
SDK_MATH_X(scalbn, int)
SDK_MATH_X(scalbln, long)
SDK_MATH_X(nexttoward, long double)
SDK_MATH_TO(int, ilogb) SDK_MATH_TO(long, lrint) SDK_MATH_TO(long long, llrint)
SDK_MATH_TO(long, lround) SDK_MATH_TO(long long, llround)

double fma(double, double, double);
float fmaf(float, float, float);
long double fmal(long double, long double, long double);
// modf and remquo also hand back a second result through their pointer parameter.
double modf(double, double*);
float modff(float, float*);
long double modfl(long double, long double*);
double remquo(double, double, int*);
float remquof(float, float, int*);
long double remquol(long double, long double, int*);
// nan takes a string rather than a floating-point value, so it fits none of the helper macros.
double nan(const char*);
float nanf(const char*);
long double nanl(const char*);

#undef SDK_MATH_1
#undef SDK_MATH_2
#undef SDK_MATH_X
#undef SDK_MATH_TO

#ifdef __cplusplus
}
#endif
