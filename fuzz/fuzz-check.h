/* What every fuzz target does when its input shows a fault: trap at once, so
 * libFuzzer keeps the input that caused it. */
#ifndef FUZZ_CHECK_H
#define FUZZ_CHECK_H

[[noreturn]] inline void trap_on_fault() {
  __builtin_trap();
}

inline void expect(bool holds) {
  if (!holds) trap_on_fault();
}

#endif
