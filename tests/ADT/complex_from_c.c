/* The COMPLEX header and its four functions, compiled and linked as C: the
 * status is 0 when (0, 1) x (0, 1) gives (-1, 0) and the operand is kept. */
#include "COMPLEX.h"

int main(void) {
  Complex i = COMPLEXinit(0.0f, 1.0f);
  Complex square = COMPLEXmult(i, i);
  if (COMPLEXfailed(square)) return 2;
  return Re(square) == -1.0f && Im(square) == 0.0f && Re(i) == 0.0f && Im(i) == 1.0f ? 0
                                                                                     : 1;
}
