/* The check that a program's fixed texts are the bytes its test spells out:
 * the one table per program that a change to a text must fail. */
#ifndef FIXED_TEXTS_H
#define FIXED_TEXTS_H

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

struct fixed_text {
  const char *text;   // the program's constant
  const char *bytes;  // what it must hold, spelled out in the test
};

inline void expect_fixed_texts(std::initializer_list<fixed_text> texts) {
  for (const fixed_text &each : texts)
    EXPECT_EQ(visible_bytes(each.text), visible_bytes(each.bytes));
}

#endif
