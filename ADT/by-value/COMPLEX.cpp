/* COMPLEX by value: the operations read and build the two-float record
 * directly.  The product relies on single-precision arithmetic without
 * contraction into fused multiply-adds (SSE on x86-64, -ffp-contract=off),
 * so each product, the sum and the difference are rounded once each. */
#include "COMPLEX.h"

Complex COMPLEXinit(float Re, float Im) {
  Complex z;
  z.Re = Re;
  z.Im = Im;
  return z;
}

float Re(Complex z) {
  return z.Re;
}

float Im(Complex z) {
  return z.Im;
}

Complex COMPLEXmult(Complex a, Complex b) {
  const float real = a.Re * b.Re - a.Im * b.Im;
  const float imaginary = a.Re * b.Im + a.Im * b.Re;
  return COMPLEXinit(real, imaginary);
}
