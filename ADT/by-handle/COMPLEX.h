/* COMPLEX by handle: a complex number is a pointer to a heap record of two
 * single-precision parts whose layout only the module's source knows.  Each
 * COMPLEXinit and each COMPLEXmult takes one record from the heap; records
 * are never released and never changed once filled, so handles may be copied
 * and shared freely.  Compiles as C and as C++. */
#ifndef ALGOKIT_COMPLEX_H
#define ALGOKIT_COMPLEX_H

typedef struct complex *Complex;

#ifdef __cplusplus
extern "C" {
#endif

/* A new record holding Re + Im i, or a null handle when the heap cannot give
 * one; a null handle must not be passed to Re, Im or COMPLEXmult. */
Complex COMPLEXinit(float Re, float Im);
float Re(Complex z);
float Im(Complex z);
/* A new record holding a x b, each of its four products and its sum and
 * difference rounded to single precision, none fused; a null handle when the
 * heap cannot give one.  a and b may be the same handle and stay unchanged. */
Complex COMPLEXmult(Complex a, Complex b);

#ifdef __cplusplus
}
#endif

/* Whether z stands for a number the module could not make: the null handle
 * a failed heap request gives. */
static inline int COMPLEXfailed(Complex z) {
  return z == 0;
}

#endif
