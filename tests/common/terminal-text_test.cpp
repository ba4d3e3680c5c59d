// The conversion of Latin-1 texts for a UTF-8 terminal, checked against the
// C library's own UTF-8 decoder, and the writers: the very bytes when the
// stream shows Latin-1, the same text in UTF-8 otherwise, the length in
// characters either way.  Whether a program's streams get UTF-8 is tested
// on real terminals with the programs themselves.
#include "terminal-text.h"

#include <locale.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

#include <gtest/gtest.h>

#include "memory_stream.h"

namespace {

// Every byte becomes the UTF-8 of the code point of its value.
TEST(Latin1AsUtf8, EveryByteIsItsCodePoint) {
  ASSERT_NE(newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0), (locale_t)0)
      << "the C.UTF-8 locale is missing";
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  const locale_t before = uselocale(utf8);
  for (int c = 1; c < 256; c++) {
    const char byte = (char)c;
    const std::string shown = latin1_as_utf8(&byte, 1);
    ASSERT_EQ(shown.size(), c < 0x80 ? 1u : 2u) << c;
    mbstate_t state{};
    wchar_t decoded = 0;
    ASSERT_EQ(mbrtowc(&decoded, shown.data(), shown.size(), &state), shown.size()) << c;
    EXPECT_EQ((int)decoded, c);
  }
  uselocale(before);
  freelocale(utf8);
  EXPECT_EQ(latin1_as_utf8("\0\xe9", 2), std::string("\0\xc3\xa9", 3));
}

TEST(TextStream, TheBytesOrTheirUtf8AndTheCharactersCounted) {
  const std::string long_text = std::string(300, 'x') + "\xe1";
  const struct {
    const char *what;
    bool utf8;
    std::string text;  // printed through "%s"
    std::string written;
  } cases[] = {
      {"Latin-1 as it is", false,
       "m\xe9"
       "dia 7\n",
       "m\xe9"
       "dia 7\n"},
      {"UTF-8: two bytes for the accent", true,
       "m\xe9"
       "dia 7\n",
       "m\xc3\xa9"
       "dia 7\n"},
      {"ASCII is the same either way", true, "IPL: -3\n", "IPL: -3\n"},
      {"a text longer than the first buffer", true, long_text,
       std::string(300, 'x') + "\xc3\xa1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    memory_stream printed, put;
    EXPECT_EQ(print_text({printed.file(), c.utf8}, "%s", c.text.c_str()),
              (int)c.text.size());
    EXPECT_EQ(printed.text(), c.written);
    EXPECT_EQ(put_text({put.file(), c.utf8}, c.text.c_str()), (int)c.text.size());
    EXPECT_EQ(put.text(), c.written);
  }
}

// A file is never a terminal, whatever the locale.
TEST(TextStream, AFileGetsTheLatin1Bytes) {
  FILE *file = tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(text_stream_for(file).utf8);
  fclose(file);
}

}  // namespace
