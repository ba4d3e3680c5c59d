// see scripted_rand.h.  Only this file holds the script's state and the
// rand() that shadows the C library's: unscripted, it forwards to the
// library's own through dlsym(RTLD_NEXT); scripted, a value v of 0..32767
// is returned scaled to v * ((RAND_MAX + 1) / 32768), so a caller's
// 15-bit reduction gives v back.
#include "scripted_rand.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace {
bool scripted = false;
std::vector<int> script;
size_t next_value = 0;
int after_script = 0;
long draws = 0;
long calls = 0;

int library_rand() {
  using rand_fn = int (*)();
  static rand_fn real = (rand_fn)dlsym(RTLD_NEXT, "rand");
  return real();
}
}  // namespace

void script_rand(const std::vector<int> &values, int then) {
  scripted = true;
  script = values;
  next_value = 0;
  after_script = then;
  draws = 0;
}

void unscript_rand() {
  scripted = false;
}

long scripted_draws() {
  return draws;
}

void reset_rand_calls() {
  calls = 0;
}

long rand_calls() {
  return calls;
}

extern "C" int rand(void) noexcept {
  calls++;
  if (!scripted) return library_rand();
  draws++;
  const int value = next_value < script.size() ? script[next_value++] : after_script;
  return (int)((unsigned)value * ((RAND_MAX + 1u) / 32768u));
}
