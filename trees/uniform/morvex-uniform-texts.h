/* morvex-uniform's own fixed texts, as ISO-8859-1 bytes: the program
 * writes them and its tests expect them, so each is spelled once, here.
 * The averages lines, the table headings, the progress line and the
 * messages it shares with morvex are morvex's (trees/morvex-texts.h). */
#ifndef MORVEX_UNIFORM_TEXTS_H
#define MORVEX_UNIFORM_TEXTS_H

namespace morvex_uniform_text {

inline constexpr char kUsage[] =
    "Uso: morvex-uniform {bp} -[hTq] -[NrsjoP]n\xfa"
    "mero\n";
inline constexpr char kNodesRange[] =
    "Erro: o n\xfa"
    "mero de n\xf3"
    "s (-N) vai de 1 a 281474976710656\n";
inline constexpr char kThreadsRange[] =
    "Erro: o n\xfa"
    "mero de threads (-j) vai de 1 a 1024\n";
inline constexpr char kFirstTreeRange[] =
    "Erro: a primeira \xe1"
    "rvore (-o) vai de 0 a 100000000000000000\n";

// -q: kind, nodes, trees, seed, where the seed came from, first tree,
// threads, mode.
inline constexpr char kSettings[] =
    "morvex-uniform-settings 1 kind %c nodes %llu trees %d seed %d seed-from %s "
    "first-tree %llu threads %d mode %s\n";

}  // namespace morvex_uniform_text

#endif
