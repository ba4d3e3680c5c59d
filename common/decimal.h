/* Reading a decimal integer from a command-line argument the way atoi and
 * scanf's "%d" read one: leading white space, an optional sign, then digits
 * up to the first other character.  Unlike them it never overflows: the
 * magnitude stops growing once it passes `cap` (0 <= cap <= 10^17), so a
 * longer number still reads as beyond the cap, which the caller refuses. */
#ifndef TOOLKIT_DECIMAL_H
#define TOOLKIT_DECIMAL_H

/* Stores the number in *value (output; 0 when there is none).
 * @return the number of digits read: 0 when the text holds no number. */
static inline int read_decimal(const char *text, long long cap, long long *value) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
  const int negative = *text == '-';
  if (*text == '+' || *text == '-') text++;
  long long magnitude = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; text++, digits++)
    if (magnitude <= cap) magnitude = 10 * magnitude + (*text - '0');
  *value = negative ? -magnitude : magnitude;
  return digits;
}

#endif
