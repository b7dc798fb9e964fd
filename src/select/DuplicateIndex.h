#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// Which names of a duplicate run match a name recorded before them.
//
// A run records the name of every entry it examines, whatever that entry's verdict, so the texts
// and their recording order are known before the first comparison: text i matches when some
// earlier text j < i is equal to it ("whole wort") or, in substring mode, when either of the two
// occurs in the other (an empty text matches nothing there). That lets the index be built over
// all texts at once instead of growing name by name, with the same answers.
//
// Whole mode is a hash set of the texts seen so far.
//
// Substring mode is one Aho-Corasick automaton over all non-empty texts (a trie with failure
// links; the trie's edges live in one open-addressing hash table):
// - "some earlier text lies inside text i": every node keeps the smallest index of a text that
//   ends there or at any node on its failure chain (the texts that are suffixes of the node's
//   string). Walking text i through the trie passes one node per prefix of it, and the texts
//   inside it are exactly those ending at one of these prefixes, so it is enough to look for a
//   kept index below i on the way.
// - "text i lies inside some earlier text": each node gets the smallest index of a text that
//   contains its string. Text j contains the strings of its prefix nodes and of their failure
//   chains; walking a chain stops at a node that already holds an index no larger than j,
//   because the text that wrote it contains everything further down that chain and marks it
//   (or is stopped by a still smaller one). Text i lies inside an earlier text exactly when its
//   own node holds an index below i.
// Nodes are marked about once and every text is walked twice, so the time is linear in the total
// length of the texts (hash lookups aside), and so is the memory: about 50 bytes per trie node.
// The failure links (one depth at a time) and the walks (text by text, the marks written with
// atomic minimums) are shared among a few threads on long lists; the result does not depend on
// their order.
class DuplicateIndex
{
public:
    // For each text, whether it matches an earlier one. progress, when given, counts up by
    // 2 * texts.size() in all (the two passes over the texts); it may be read from another
    // thread while this runs. threads 0 picks the number of threads by the length of the texts.
    static std::vector<char> matches(const std::vector<QString> &texts, bool whole,
                                     std::atomic<std::int64_t> *progress = nullptr,
                                     int threads = 0);
};
