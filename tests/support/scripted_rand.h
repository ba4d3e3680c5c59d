/* Test-only replacement of the C library's rand().  A test executable that
 * links scripted_rand.cpp defines rand() itself, so the modules' calls reach
 * it instead of the library's: with a script set, each call yields the next
 * chosen 15-bit value (scaled so the modules' reduction gives it back);
 * without one, it forwards to the library's generator.  Either way the call
 * is counted. */
#ifndef TESTS_SCRIPTED_RAND_H
#define TESTS_SCRIPTED_RAND_H

#include <vector>

// The next draws yield these values (each 0..32767); once they run out,
// every draw yields `then`.
void script_rand(const std::vector<int> &values, int then = 0);

// Back to the library's generator.
void unscript_rand();

// Draws taken since the last script_rand().
long scripted_draws();

// Every call of rand(), scripted or forwarded, since the last
// reset_rand_calls(): how many draws some code takes from the library.
void reset_rand_calls();
long rand_calls();

#endif
