#include "select/DuplicateIndex.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t ProgressStep = 4096;

// Counts progress in steps, so the shared counter is not written for every text.
class Progress
{
public:
    explicit Progress(std::atomic<std::int64_t> *counter) : m_counter(counter) {}
    ~Progress() { flush(); }
    void advance()
    {
        if (++m_pending == ProgressStep)
            flush();
    }
    void flush()
    {
        if (m_counter && m_pending)
            m_counter->fetch_add(m_pending, std::memory_order_relaxed);
        m_pending = 0;
    }

private:
    std::atomic<std::int64_t> *m_counter;
    std::int64_t m_pending = 0;
};

// The trie's edges: (node, character) -> child, in open addressing with linear probing. Its size
// is fixed from the number of characters, which bounds the number of edges.
class EdgeTable
{
public:
    explicit EdgeTable(std::size_t maxEdges)
    {
        const std::size_t wanted = std::max<std::size_t>(16, maxEdges + maxEdges / 3 + 1);
        m_bits = int(std::bit_width(wanted - 1));
        m_keys.assign(std::size_t(1) << m_bits, 0);
        m_values.resize(m_keys.size());
    }

    std::uint32_t find(std::uint32_t node, char16_t c) const
    {
        const std::uint64_t key = keyOf(node, c);
        for (std::size_t i = slot(key);; i = (i + 1) & mask()) {
            if (m_keys[i] == key)
                return m_values[i];
            if (m_keys[i] == 0)
                return None;
        }
    }

    // The child, made as next when there is none yet.
    std::uint32_t findOrAdd(std::uint32_t node, char16_t c, std::uint32_t next, bool &added)
    {
        const std::uint64_t key = keyOf(node, c);
        for (std::size_t i = slot(key);; i = (i + 1) & mask()) {
            if (m_keys[i] == key) {
                added = false;
                return m_values[i];
            }
            if (m_keys[i] == 0) {
                m_keys[i] = key;
                m_values[i] = next;
                added = true;
                return next;
            }
        }
    }

private:
    // +1 keeps key 0 free for empty slots.
    static std::uint64_t keyOf(std::uint32_t node, char16_t c)
    {
        return ((std::uint64_t(node) << 16) | c) + 1;
    }
    std::size_t slot(std::uint64_t key) const
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
    }
    std::size_t mask() const { return m_keys.size() - 1; }

    int m_bits = 0;
    std::vector<std::uint64_t> m_keys;
    std::vector<std::uint32_t> m_values;
};

std::vector<char> wholeMatches(const std::vector<QString> &texts, Progress &progress)
{
    std::vector<char> matched(texts.size(), 0);
    QSet<QString> seen;
    seen.reserve(qsizetype(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const qsizetype before = seen.size();
        seen.insert(texts[i]);
        matched[i] = seen.size() == before;
        progress.advance();
        progress.advance();
    }
    return matched;
}

std::vector<char> substringMatches(const std::vector<QString> &texts, Progress &progress)
{
    const std::size_t n = texts.size();
    std::vector<char> matched(n, 0);
    std::size_t chars = 0;
    for (const QString &t : texts)
        chars += std::size_t(t.size());
    if (chars + 1 >= None || n >= None)
        throw std::length_error("duplicate index: too many characters");

    EdgeTable edges(chars);
    // Node 0 is the root; node arrays grow as texts are inserted.
    std::vector<std::uint32_t> firstChild{None}, nextSibling{None}, minOut{None};
    std::vector<char16_t> edgeChar{0};
    firstChild.reserve(chars + 1);
    nextSibling.reserve(chars + 1);
    minOut.reserve(chars + 1);
    edgeChar.reserve(chars + 1);

    // Insert: minOut holds for now the first text ending at the node.
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t node = 0;
        for (QChar ch : texts[i]) {
            bool added = false;
            const auto next = std::uint32_t(firstChild.size());
            const std::uint32_t child = edges.findOrAdd(node, ch.unicode(), next, added);
            if (added) {
                firstChild.push_back(None);
                nextSibling.push_back(firstChild[node]);
                firstChild[node] = child;
                minOut.push_back(None);
                edgeChar.push_back(ch.unicode());
            }
            node = child;
        }
        if (node != 0 && minOut[node] == None)
            minOut[node] = std::uint32_t(i);
        progress.advance();
    }

    // Failure links in breadth-first order, so a node's failure target (a shorter string) has
    // its final minOut before the node takes it over.
    const std::size_t nodes = firstChild.size();
    std::vector<std::uint32_t> fail(nodes, 0);
    {
        std::vector<std::uint32_t> queue;
        queue.reserve(nodes);
        for (std::uint32_t c = firstChild[0]; c != None; c = nextSibling[c])
            queue.push_back(c);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::uint32_t u = queue[head];
            for (std::uint32_t v = firstChild[u]; v != None; v = nextSibling[v]) {
                const char16_t c = edgeChar[v];
                std::uint32_t f = fail[u];
                std::uint32_t target = 0;
                for (;;) {
                    const std::uint32_t g = edges.find(f, c);
                    if (g != None) {
                        target = g;
                        break;
                    }
                    if (f == 0)
                        break;
                    f = fail[f];
                }
                fail[v] = target;
                minOut[v] = std::min(minOut[v], minOut[target]);
                queue.push_back(v);
            }
        }
    }
    // Children lists are done with; the marks take the place of one of them.
    std::vector<std::uint32_t>().swap(nextSibling);
    std::vector<char16_t>().swap(edgeChar);
    std::vector<std::uint32_t> &marked = firstChild;
    std::fill(marked.begin(), marked.end(), None);

    for (std::size_t i = 0; i < n; ++i) {
        const QString &t = texts[i];
        const auto index = std::uint32_t(i);
        bool inside = false; // an earlier text inside this one
        std::uint32_t node = 0;
        for (qsizetype k = 0; k < t.size(); ++k) {
            node = edges.find(node, t[k].unicode());
            if (minOut[node] < index)
                inside = true;
            if (k + 1 == t.size() && marked[node] != None)
                inside = true; // this text lies inside an earlier one
            for (std::uint32_t u = node; u != 0 && marked[u] == None; u = fail[u])
                marked[u] = index;
        }
        matched[i] = inside;
        progress.advance();
    }
    return matched;
}

} // namespace

std::vector<char> DuplicateIndex::matches(const std::vector<QString> &texts, bool whole,
                                          std::atomic<std::int64_t> *counter)
{
    Progress progress(counter);
    return whole ? wholeMatches(texts, progress) : substringMatches(texts, progress);
}
