/* morvex's fixed texts, as ISO-8859-1 bytes (the accented letters of the
 * Portuguese are single bytes): the program writes them and its tests expect
 * them, so each is spelled once, here.  morvex-merge and morvex-uniform
 * print the results and some messages in these same texts.  They go out
 * through terminal-text.h, as UTF-8 on a terminal of a UTF-8 locale.  The
 * formats take the arguments named beside them. */
#ifndef MORVEX_TEXTS_H
#define MORVEX_TEXTS_H

namespace morvex_text {

// The usage text: no or wrong kind, a letter outside the table with a value,
// a value that does not fit its setting.
inline constexpr char kUsage[] =
    "Uso: morvex {bp} -[dch] -[srN]n\xfa"
    "mero -[ltn]string\n";
// The usage text for an argument after the kind that does not begin with "-".
// "{b]}" is meant, not a slip for "{bp}": it is the text that tells this
// error from the others, and scripts and tests expect these very bytes.
inline constexpr char kUsageNotOption[] =
    "Uso: morvex {b]} -[dch] -[srN]n\xfa"
    "mero -[ltn]string\n";
inline constexpr char kBinTreeInitError[] =
    "Erro ao inicializar m\xf3"
    "dulo bin-tree\n";
inline constexpr char kVestrelInitError[] =
    "Erro ao inicializar m\xf3"
    "dulo vestrel\n";
inline constexpr char kAllocationError[] =
    "Erro de aloca\xe7"
    "\xe3"
    "o de mem\xf3"
    "ria\n";
inline constexpr char kWriteError[] =
    "Erro ao escrever na sa\xed"
    "da padr\xe3"
    "o\n";
inline constexpr char kExactSumOverflow[] = "Erro: as somas exatas passam de 64 bits\n";

// The averages: a double each.
inline constexpr char kMeanHeight[] =
    "Altura m\xe9"
    "dia: %f\n";
inline constexpr char kMeanIpl[] =
    "IPL m\xe9"
    "dio: %f\n";
inline constexpr char kMeanEpl[] =
    "EPL m\xe9"
    "dio: %f\n";

// The table mode's headings; each row is a value and its count, two
// decimal integers and one space between them (results.h): up to 64 bits,
// and up to 128 for the IPLs of morvex-uniform.
inline constexpr char kHeightTable[] = "Tabela de alturas\n";
inline constexpr char kIplTable[] = "Tabela de IPLs\n";

// A drawing's measures on standard error: an int, then a long long.
inline constexpr char kDrawnHeight[] = "Altura: %d\n";
inline constexpr char kDrawnIpl[] = "IPL: %lld\n";

// The progress line: trees done, then trees in all.
inline constexpr char kProgress[] =
    "\r%d/%d \xe1"
    "rvores";

}  // namespace morvex_text

#endif
