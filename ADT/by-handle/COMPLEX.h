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

/* The heap bytes that `count` numbers made by COMPLEXinit and COMPLEXmult
 * take, allocator overhead included, so that a client can compare its whole
 * need with the memory at hand before it makes the first one; ULLONG_MAX
 * when that does not fit 64 bits.  Each record is one chunk of the C
 * library's allocator, which for a request this small is its smallest
 * chunk: 32 bytes on 64-bit glibc (24 usable bytes and an 8-byte header). */
#define COMPLEX_RECORD_HEAP_BYTES 32ULL
static inline unsigned long long COMPLEXheap_need(unsigned long long count) {
  return count > ~0ULL / COMPLEX_RECORD_HEAP_BYTES ? ~0ULL
                                                   : count * COMPLEX_RECORD_HEAP_BYTES;
}

#endif
