/* The progress line of a long run, for a person watching a terminal:
 * "\r<done>/<total> árvores", shown once the run has lasted a second,
 * refreshed at most four times a second and erased before the results.  A run
 * nobody watches (standard error not a terminal) never writes a byte.
 *
 * The clock is read only every `stride` trees, the stride doubling while
 * readings come less than 10 ms apart and halving when they are more than
 * 100 ms apart, so its cost per tree stays one comparison.  The clock and the
 * stream are the caller's, so the timing can be tested on a clock the test
 * controls; the words go out as the stream shows texts (terminal-text.h). */
#ifndef MORVEX_PROGRESS_H
#define MORVEX_PROGRESS_H

#include <stdio.h>

#include "terminal-text.h"

struct progress_line {
  int total;
  int next_check;  // the count of trees at which the clock is read; -1: never
  int stride;
  double start, last_check, last_shown;
  int shown_width;        // characters now on the line after the "\r"; 0: nothing shown
  text_stream terminal;   // where the line goes
  double (*clock)(void);  // seconds, never decreasing
};

// Seconds on the monotonic clock: the clock of a real run.
double monotonic_seconds(void);

// A line for a run of `total` trees, silent when `watched` is false or there is
// nothing to draw (total <= 0).
progress_line start_progress(int total, bool watched, const text_stream &terminal,
                             double (*clock)(void));

// Reads the clock and, when it is time, shows `done`; called by tick_progress.
void check_progress(progress_line *p, int done);

// To be called after each tree with the count of trees done so far.
inline void tick_progress(progress_line *p, int done) {
  if (done == p->next_check) check_progress(p, done);
}

// Erases the line, if one was shown, and leaves the cursor at its start.
void end_progress(const progress_line &p);

#endif
