// see results.h.  Only this file holds the choice of a table row's digits:
// printf's for values and counts up to 64 bits, wide-decimal.h's beyond.
#include "results.h"

#include "morvex-texts.h"
#include "wide-decimal.h"

void print_averages(const text_stream &out, double height_sum, double ipl_sum,
                    double trees, uint64_t nodes) {
  // The doubling is done in 64 bits, so nodes must stay below 2^63 or it wraps.
  const double two_n = (double)(2 * nodes);
  print_text(out, morvex_text::kMeanHeight, height_sum / trees);
  print_text(out, morvex_text::kMeanIpl, ipl_sum / trees);
  // EPL needs no sum of its own: an IPL sum of 51649 over 200 trees of 50 nodes gives 258.245 +
  // 100 = 358.245.
  print_text(out, morvex_text::kMeanEpl, ipl_sum / trees + two_n);
}

void print_exact_averages(const text_stream &out, unsigned __int128 height_sum,
                          unsigned __int128 ipl_sum, int64_t trees, uint64_t nodes) {
  print_averages(out, (double)height_sum, (double)ipl_sum, (double)trees, nodes);
}

void print_table_heading(const text_stream &out, const char *heading) {
  put_text(out, heading);
}

void print_table_row(const text_stream &out, unsigned __int128 value,
                     unsigned __int128 count) {
  // printf has no conversion for 128-bit integers, so one wide number sends the whole row to the
  // branch below.
  if (value <= UINT64_MAX && count <= UINT64_MAX) {
    fprintf(out.file, "%llu %llu\n", (unsigned long long)value,
            (unsigned long long)count);
    return;
  }
  // The temporary strings live until the fprintf call ends, so their c_str pointers stay valid
  // while it reads them.
  fprintf(out.file, "%s %s\n", u128_decimal(value).c_str(), u128_decimal(count).c_str());
}
