/* COMPLEX by value: a complex number is a record of two single-precision
 * parts, copied into and out of every call.  Nothing is allocated, nothing
 * needs releasing, and no operation can fail.  Every operation costs a few
 * floating-point operations.  Compiles as C and as C++. */
#ifndef ALGOKIT_COMPLEX_H
#define ALGOKIT_COMPLEX_H

typedef struct {
  float Re;
  float Im;
} Complex;

#ifdef __cplusplus
extern "C" {
#endif

/* The number Re + Im i. */
Complex COMPLEXinit(float Re, float Im);
float Re(Complex z);
float Im(Complex z);
/* a x b, each of its four products and its sum and difference rounded to
 * single precision, none fused; a and b may be the same value. */
Complex COMPLEXmult(Complex a, Complex b);

#ifdef __cplusplus
}
#endif

/* Whether z stands for a number the module could not make.  Never, by
 * value; a client written for either representation checks with it. */
static inline int COMPLEXfailed(Complex z) {
  (void)z;
  return 0;
}

/* The heap bytes that `count` numbers take: none, by value. */
static inline unsigned long long COMPLEXheap_need(unsigned long long count) {
  (void)count;
  return 0;
}

#endif
