/* COMPLEX by handle: the only place that knows the record's fields.  One heap
 * request of one record per COMPLEXinit (and so per COMPLEXmult); nothing is
 * ever released.  The product reads its parts through Re and Im and relies
 * on single-precision arithmetic without fused multiply-adds (SSE on x86-64,
 * -ffp-contract=off), so each product, the sum and the difference are
 * rounded once each. */
#include "COMPLEX.h"

#include <stdlib.h>

struct complex {
  float Re;
  float Im;
};

Complex COMPLEXinit(float Re, float Im) {
  Complex z = static_cast<Complex>(malloc(sizeof *z));
  if (z == nullptr) return nullptr;  // the caller sees it through COMPLEXfailed
  z->Re = Re;
  z->Im = Im;
  return z;
}

float Re(Complex z) {
  return z->Re;
}

float Im(Complex z) {
  return z->Im;
}

Complex COMPLEXmult(Complex a, Complex b) {
  const float real = Re(a) * Re(b) - Im(a) * Im(b);
  const float imaginary = Re(a) * Im(b) + Im(a) * Re(b);
  return COMPLEXinit(real, imaginary);
}
