/* A line of words checked against a line of patterns, for output whose
 * figures differ from run to run (the memory at hand): each pattern is a
 * word to match as it is or one of
 *   <n>          a decimal integer, no sign, no leading zero
 *   <n+>         one that is not 0
 *   <n->         one perhaps with a minus
 *   <n|unknown>  a decimal integer or "unknown". */
#ifndef LINE_PATTERNS_H
#define LINE_PATTERNS_H

#include <sstream>
#include <string>

inline bool word_matches(const std::string &word, const std::string &pattern) {
  if (pattern == "<n|unknown>") return word == "unknown" || word_matches(word, "<n>");
  if (pattern == "<n->")
    return word_matches(word[0] == '-' ? word.substr(1) : word, "<n>");
  if (pattern == "<n+>") return word_matches(word, "<n>") && word != "0";
  if (pattern != "<n>") return word == pattern;
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos &&
         (word == "0" || word[0] != '0');
}

// A line of words, one space between them and a line feed after them,
// against a line of patterns separated by white space.
inline bool line_matches(const std::string &line, const std::string &patterns) {
  if (line.empty() || line.back() != '\n') return false;
  std::istringstream words(line.substr(0, line.size() - 1)), wanted(patterns);
  std::string word, pattern;
  while (wanted >> pattern)
    if (!(words >> word) || !word_matches(word, pattern)) return false;
  return !(words >> word) && line.find("  ") == std::string::npos && line[0] != ' ';
}

#endif
