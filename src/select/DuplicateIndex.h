#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

// Which names of a duplicate run match a name recorded before them.
//
// A run records the name of every entry it examines, whatever that entry's verdict, so the texts
// and their recording order are known before the first comparison: text i matches when some
// earlier text j < i is equal to it ("whole wort") or, in substring mode, when either of the two
// occurs in the other (an empty text matches nothing there). That lets the index be built over
// all texts at once instead of growing name by name, with the same answers.
//
// Whole mode is an open-addressing hash set of the texts seen so far (4 bytes per slot).
//
// Substring mode is one Aho-Corasick automaton over all non-empty texts: a trie with failure
// links. The trie is built from the texts in sorted order, so its nodes come in depth-first order
// and a node's subtree is the run of nodes up to its end; a node's children are found by hopping
// from one sibling's subtree end to the next (they come in ascending order). No edge table is
// needed: a node costs 26 bytes while the index is built and 12 bytes after.
// With E(v) the smallest index of a text ending at node v:
// - "some earlier text lies inside text i": the texts inside text i are those ending at a prefix
//   node of it or on such a node's failure chain (its suffixes in the trie). So take at every
//   node the smallest E over its failure chain, then the smallest of those along the path from
//   the root; text i has an earlier text inside it when its own node's value is below i.
// - "text i lies inside some earlier text": text j contains the strings of the nodes on its path
//   and of their failure chains. The smallest index of a text passing a node is the smallest E
//   in its subtree; the smallest index of a text containing a node's string is the smallest of
//   those over the nodes whose failure chain reaches it. Text i lies inside an earlier text
//   exactly when that value at its own node is below i.
// Each of these is one pass over the nodes (by depth, in depth-first order or backwards), so
// after the sort the time is linear in the number of trie nodes, and so is the memory. Sorting
// and the failure links (one depth at a time) are shared among a few threads on long lists; the
// result does not depend on their order.
class DuplicateIndex
{
public:
    // Texts in recording order, packed in one buffer.
    class Texts
    {
    public:
        void reserve(std::size_t texts) { m_ends.reserve(texts); }
        void append(QStringView text)
        {
            m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
            m_ends.push_back(m_chars.size());
        }
        std::size_t size() const { return m_ends.size(); }
        std::size_t chars() const { return m_chars.size(); }
        std::u16string_view at(std::size_t i) const
        {
            const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
            return {m_chars.data() + begin, m_ends[i] - begin};
        }

    private:
        std::vector<char16_t> m_chars;
        std::vector<std::size_t> m_ends;
    };

    // For each text, whether it matches an earlier one. progress, when given, counts up by
    // 2 * texts.size() in all; it may be read from another thread while this runs. threads 0
    // picks the number of threads by the length of the texts.
    static std::vector<char> matches(const Texts &texts, bool whole,
                                     std::atomic<std::int64_t> *progress = nullptr,
                                     int threads = 0);
    static std::vector<char> matches(const std::vector<QString> &texts, bool whole,
                                     std::atomic<std::int64_t> *progress = nullptr,
                                     int threads = 0);
};
