// The COMPLEX interface, compiled once against each representation (with
// COMPLEX_BY_HANDLE for the one by handle): parts, squaring, the product's
// exact single-precision rounding, and what each representation promises
// about records and handles.
#include <limits.h>
#include <malloc.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <type_traits>

#include <gtest/gtest.h>

#include "COMPLEX.h"

namespace {

unsigned bits(float f) {
  unsigned u;
  memcpy(&u, &f, sizeof u);
  return u;
}

// The product as its definition rounds it: each of the four products stored
// to a float, the difference and the sum formed from the stored values.
struct parts {
  float re, im;
};
parts reference_product(float ar, float ai, float br, float bi) {
  volatile float rr = ar * br, ii = ai * bi, ri = ar * bi, ir = ai * br;
  volatile float re = rr - ii, im = ri + ir;
  return {re, im};
}

void expect_parts(Complex z, float re, float im) {
  EXPECT_EQ(bits(Re(z)), bits(re)) << Re(z) << " against " << re;
  EXPECT_EQ(bits(Im(z)), bits(im)) << Im(z) << " against " << im;
}

TEST(Complex, InitKeepsBothPartsBitForBit) {
  const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e-40f, 3.4e38f, INFINITY};
  for (float re : values)
    for (float im : values) expect_parts(COMPLEXinit(re, im), re, im);
}

TEST(Complex, IByIIsMinusOneExactly) {
  const Complex i = COMPLEXinit(0.0f, 1.0f);
  expect_parts(COMPLEXmult(i, i), -1.0f, 0.0f);
}

TEST(Complex, SquaringWithOneOperandLeavesItUnchanged) {
  const Complex z = COMPLEXinit(3.0f, 4.0f);
  expect_parts(COMPLEXmult(z, z), -7.0f, 24.0f);
  expect_parts(z, 3.0f, 4.0f);
  const Complex w = COMPLEXinit(0.1f, -0.7f);
  const parts square = reference_product(0.1f, -0.7f, 0.1f, -0.7f);
  expect_parts(COMPLEXmult(w, w), square.re, square.im);
  expect_parts(w, 0.1f, -0.7f);
}

// Random operands over several scales, against the reference rounding.  The
// sample is checked to contain operands where a fused multiply-add or a
// double-precision intermediate would give other bits, so it would tell.
TEST(Complex, ProductRoundsEveryStepToSinglePrecision) {
  std::mt19937 random(20261218);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-20, 20);
  auto draw = [&] { return ldexpf(mantissa(random), exponent(random)); };
  int fused_would_differ = 0, wide_would_differ = 0;
  for (int trial = 0; trial < 20000; trial++) {
    const float ar = draw(), ai = draw(), br = draw(), bi = draw();
    const parts expected = reference_product(ar, ai, br, bi);
    SCOPED_TRACE(trial);
    expect_parts(COMPLEXmult(COMPLEXinit(ar, ai), COMPLEXinit(br, bi)), expected.re,
                 expected.im);
    volatile float ii = ai * bi;
    if (bits(fmaf(ar, br, -ii)) != bits(expected.re)) fused_would_differ++;
    if (bits((float)((double)ar * br - (double)ai * bi)) != bits(expected.re))
      wide_would_differ++;
  }
  EXPECT_GT(fused_would_differ, 1000);
  EXPECT_GT(wide_would_differ, 1000);
}

#ifdef COMPLEX_BY_HANDLE

template <typename T, typename = void>
struct is_complete : std::false_type {};
template <typename T>
struct is_complete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};
static_assert(std::is_pointer<Complex>::value, "by handle, a Complex is a pointer");
static_assert(!is_complete<std::remove_pointer_t<Complex>>::value,
              "the record's layout is known only to the module");

TEST(ComplexByHandle, EveryProductIsAFreshHandleAndTheOperandsKeepTheirParts) {
  const Complex a = COMPLEXinit(1.5f, -2.0f), b = COMPLEXinit(0.25f, 4.0f);
  const Complex ab = COMPLEXmult(a, b), again = COMPLEXmult(a, b),
                square = COMPLEXmult(a, a);
  EXPECT_NE(ab, a);
  EXPECT_NE(ab, b);
  EXPECT_NE(ab, again);
  EXPECT_NE(square, a);
  expect_parts(ab, 8.375f, 5.5f);
  expect_parts(again, 8.375f, 5.5f);
  expect_parts(a, 1.5f, -2.0f);
  expect_parts(b, 0.25f, 4.0f);
  EXPECT_FALSE(COMPLEXfailed(ab));
}

TEST(ComplexByHandle, ACopiedHandleDenotesTheSameRecord) {
  const Complex a = COMPLEXinit(-1.0f, 0.5f);
  const Complex copy = a;
  EXPECT_EQ(copy, a);
  expect_parts(copy, -1.0f, 0.5f);
  EXPECT_NE(COMPLEXinit(-1.0f, 0.5f), a) << "every init makes its own record";
}

// The need a client checks before it makes its numbers covers what the
// allocator really spends on a record: its usable bytes and its header.
TEST(ComplexByHandle, TheHeapNeedCoversEveryRecordsChunk) {
  void *record = malloc(2 * sizeof(float));
  ASSERT_NE(record, nullptr);
  const size_t chunk = malloc_usable_size(record) + sizeof(size_t);
  free(record);
  EXPECT_GE(COMPLEXheap_need(1), chunk);
  EXPECT_EQ(COMPLEXheap_need(16000000), 16000000 * COMPLEXheap_need(1));
  EXPECT_EQ(COMPLEXheap_need(1ull << 59), ULLONG_MAX) << "past 64 bits it saturates";
  EXPECT_EQ(COMPLEXheap_need(0), 0u);
}

TEST(ComplexByHandle, OnlyTheNullHandleCountsAsFailed) {
  EXPECT_TRUE(COMPLEXfailed(nullptr));
  EXPECT_FALSE(COMPLEXfailed(COMPLEXinit(0.0f, 0.0f)));
}

#else

static_assert(sizeof(Complex) == 2 * sizeof(float), "by value, a record of two floats");

TEST(ComplexByValue, TheRecordHoldsReThenIm) {
  const Complex z = COMPLEXinit(2.0f, -3.0f);
  EXPECT_EQ(z.Re, 2.0f);
  EXPECT_EQ(z.Im, -3.0f);
  float layout[2];
  memcpy(layout, &z, sizeof layout);
  EXPECT_EQ(layout[0], 2.0f);
  EXPECT_EQ(layout[1], -3.0f);
  EXPECT_FALSE(COMPLEXfailed(z));
}

TEST(ComplexByValue, NumbersTakeNoHeap) {
  EXPECT_EQ(COMPLEXheap_need(0), 0u);
  EXPECT_EQ(COMPLEXheap_need(1ull << 62), 0u);
}

#endif

}  // namespace
