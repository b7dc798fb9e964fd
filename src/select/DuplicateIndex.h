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
// - "text i lies inside some earlier text": texts are walked in order and each node gets the
//   index of the first text that contains its string. Text i contains the strings of its prefix
//   nodes and of their failure chains; marking stops at a node that is already marked, because
//   the failure chain of a marked node is marked as well. Text i lies inside an earlier text
//   exactly when its own node was marked before its turn.
// Every node is marked once and every text is walked twice, so the time is linear in the total
// length of the texts (hash lookups aside), and so is the memory: about 40 bytes per trie node.
class DuplicateIndex
{
public:
    // For each text, whether it matches an earlier one. progress, when given, counts up by
    // 2 * texts.size() in all (the two passes over the texts); it may be read from another
    // thread while this runs.
    static std::vector<char> matches(const std::vector<QString> &texts, bool whole,
                                     std::atomic<std::int64_t> *progress = nullptr);
};
