// see progress.h.  Only this file holds the timings: quiet for the first
// second, refreshed at most every 0.25 s, the stride doubled while clock
// readings come less than 10 ms apart and halved past 100 ms, up to 2^20.
#include "progress.h"

#include <time.h>

#include "morvex-texts.h"

namespace {

constexpr double kQuietSeconds = 1.0;
constexpr double kRefreshSeconds = 0.25;
constexpr double kCheckSeconds = 0.01;
constexpr int kMaxStride = 1 << 20;

}  // namespace

double monotonic_seconds(void) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

progress_line start_progress(int total, bool watched, const text_stream &terminal,
                             double (*clock)(void)) {
  const double now = clock();
  const bool shown = watched && total > 0;
  return {total, shown ? 1 : -1, 1, now, now, now, 0, terminal, clock};
}

void check_progress(progress_line *p, int done) {
  const double now = p->clock();
  if (now - p->last_check < kCheckSeconds && p->stride < kMaxStride)
    p->stride *= 2;
  else if (now - p->last_check > 10 * kCheckSeconds && p->stride > 1)
    p->stride /= 2;
  p->last_check = now;
  p->next_check = done < p->total - p->stride ? done + p->stride : p->total;
  if (now - p->start < kQuietSeconds || now - p->last_shown < kRefreshSeconds) return;
  // Characters, as the Latin-1 text counts them, less the "\r".
  const int width = print_text(p->terminal, morvex_text::kProgress, done, p->total) - 1;
  if (width > p->shown_width) p->shown_width = width;
  p->last_shown = now;
}

void end_progress(const progress_line &p) {
  if (p.shown_width > 0) fprintf(p.terminal.file, "\r%*s\r", p.shown_width, "");
}
