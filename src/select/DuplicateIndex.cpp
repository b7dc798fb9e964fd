#include "select/DuplicateIndex.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <thread>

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

// The trie's edges: (node, character) -> child, in open addressing with linear probing; key and
// child share a slot, so a probe touches one cache line. The size is fixed from the number of
// characters, which bounds the number of edges. Lookups may run on several threads once the
// table is complete.
class EdgeTable
{
public:
    explicit EdgeTable(std::size_t maxEdges)
    {
        const std::size_t wanted = std::max<std::size_t>(16, maxEdges + maxEdges / 3 + 1);
        m_bits = int(std::bit_width(wanted - 1));
        m_slots.assign(std::size_t(1) << m_bits, Slot{});
    }

    std::uint32_t find(std::uint32_t node, char16_t c) const
    {
        const std::uint64_t key = keyOf(node, c);
        for (std::size_t i = slot(key);; i = (i + 1) & mask()) {
            if (m_slots[i].key == key)
                return m_slots[i].child;
            if (m_slots[i].key == 0)
                return None;
        }
    }

    // The child, made as next when there is none yet.
    std::uint32_t findOrAdd(std::uint32_t node, char16_t c, std::uint32_t next, bool &added)
    {
        const std::uint64_t key = keyOf(node, c);
        for (std::size_t i = slot(key);; i = (i + 1) & mask()) {
            Slot &s = m_slots[i];
            if (s.key == key) {
                added = false;
                return s.child;
            }
            if (s.key == 0) {
                s.key = key;
                s.child = next;
                added = true;
                return next;
            }
        }
    }

private:
    struct Slot
    {
        std::uint64_t key = 0;
        std::uint32_t child = 0;
    };
    // +1 keeps key 0 free for empty slots.
    static std::uint64_t keyOf(std::uint32_t node, char16_t c)
    {
        return ((std::uint64_t(node) << 16) | c) + 1;
    }
    std::size_t slot(std::uint64_t key) const
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
    }
    std::size_t mask() const { return m_slots.size() - 1; }

    int m_bits = 0;
    std::vector<Slot> m_slots;
};

// Runs work(thread, threads) on threads threads (this one among them) and waits for all.
template <class F> void onThreads(int threads, F &&work)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back([&work, t, threads] { work(t, threads); });
    work(0, threads);
    for (std::thread &t : pool)
        t.join();
}

// Threads for an index over this many characters: one for short lists, where threads only cost.
int threadsFor(std::size_t chars)
{
    if (chars < 200000)
        return 1;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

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

std::vector<char> substringMatches(const std::vector<QString> &texts,
                                   std::atomic<std::int64_t> *counter, int threadCount)
{
    const std::size_t n = texts.size();
    std::vector<char> matched(n, 0);
    std::size_t chars = 0;
    for (const QString &t : texts)
        chars += std::size_t(t.size());
    if (chars + 1 >= None || n >= None)
        throw std::length_error("duplicate index: too many characters");
    const int threads = threadCount > 0 ? threadCount : threadsFor(chars);

    // The trie. Node 0 is the root; a node knows its parent, the character leading to it and
    // its depth. minOut holds for now the first text ending at the node.
    EdgeTable edges(chars);
    std::vector<std::uint32_t> parent{0}, depth{0}, minOut{None};
    std::vector<char16_t> edgeChar{0};
    for (auto *v : {&parent, &depth, &minOut})
        v->reserve(chars + 1);
    edgeChar.reserve(chars + 1);
    std::vector<std::uint32_t> textNode(n, 0);
    {
        Progress progress(counter);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t node = 0;
            for (QChar ch : texts[i]) {
                bool added = false;
                const auto next = std::uint32_t(parent.size());
                const std::uint32_t child = edges.findOrAdd(node, ch.unicode(), next, added);
                if (added) {
                    parent.push_back(node);
                    depth.push_back(depth[node] + 1);
                    minOut.push_back(None);
                    edgeChar.push_back(ch.unicode());
                }
                node = child;
            }
            textNode[i] = node;
            if (node != 0 && minOut[node] == None)
                minOut[node] = std::uint32_t(i);
            progress.advance();
        }
    }

    // Failure links, one depth after the other: a node's failure target is shallower, so its
    // link and its final minOut are known when the node's turn comes. The nodes of one depth
    // are independent of each other and shared among the threads.
    const std::size_t nodes = parent.size();
    std::vector<std::uint32_t> fail(nodes, 0);
    {
        std::uint32_t maxDepth = 0;
        for (std::uint32_t d : depth)
            maxDepth = std::max(maxDepth, d);
        std::vector<std::size_t> levelStart(std::size_t(maxDepth) + 2, 0);
        for (std::uint32_t d : depth)
            ++levelStart[d + 1];
        for (std::size_t d = 1; d < levelStart.size(); ++d)
            levelStart[d] += levelStart[d - 1];
        std::vector<std::uint32_t> byDepth(nodes);
        {
            std::vector<std::size_t> at(levelStart.begin(), levelStart.end() - 1);
            for (std::uint32_t v = 0; v < nodes; ++v)
                byDepth[at[depth[v]]++] = v;
        }
        std::vector<std::uint32_t>().swap(depth);
        const auto link = [&](std::uint32_t v) {
            const std::uint32_t u = parent[v];
            const char16_t c = edgeChar[v];
            std::uint32_t target = 0;
            if (u != 0) {
                for (std::uint32_t f = fail[u];;) {
                    const std::uint32_t g = edges.find(f, c);
                    if (g != None) {
                        target = g;
                        break;
                    }
                    if (f == 0)
                        break;
                    f = fail[f];
                }
            }
            fail[v] = target;
            minOut[v] = std::min(minOut[v], minOut[target]);
        };
        for (std::size_t d = 1; d + 1 < levelStart.size(); ++d) {
            const std::size_t from = levelStart[d], to = levelStart[d + 1];
            if (threads == 1 || to - from < 256) {
                for (std::size_t k = from; k < to; ++k)
                    link(byDepth[k]);
                continue;
            }
            onThreads(threads, [&](int t, int count) {
                const std::size_t chunk = (to - from + std::size_t(count) - 1) / std::size_t(count);
                const std::size_t a = from + std::size_t(t) * chunk;
                for (std::size_t k = a; k < std::min(to, a + chunk); ++k)
                    link(byDepth[k]);
            });
        }
    }
    std::vector<std::uint32_t>().swap(parent);
    std::vector<char16_t>().swap(edgeChar);

    // Walk every text: an earlier text ending on the way lies inside it; and every node it
    // passes, with its failure chain, gets the smallest index of a text containing it. Texts are
    // shared among the threads; a walker stops on a node already holding an index no larger than
    // its own, since the walker that wrote it goes on down the chain.
    std::vector<std::uint32_t> first(nodes, None);
    onThreads(threads, [&](int t, int count) {
        Progress progress(counter);
        for (std::size_t i = std::size_t(t); i < n; i += std::size_t(count)) {
            const QString &text = texts[i];
            const auto index = std::uint32_t(i);
            bool inside = false;
            std::uint32_t node = 0;
            for (QChar ch : text) {
                node = edges.find(node, ch.unicode());
                if (minOut[node] < index)
                    inside = true;
                for (std::uint32_t u = node; u != 0; u = fail[u]) {
                    std::atomic_ref<std::uint32_t> mark(first[u]);
                    std::uint32_t old = mark.load(std::memory_order_relaxed);
                    while (old > index &&
                           !mark.compare_exchange_weak(old, index, std::memory_order_relaxed)) {
                    }
                    if (old <= index)
                        break;
                }
            }
            matched[i] = inside;
            progress.advance();
        }
    });
    // A text lies inside an earlier one when an earlier text passed its node.
    for (std::size_t i = 0; i < n; ++i)
        if (textNode[i] != 0 && first[textNode[i]] < i)
            matched[i] = 1;
    return matched;
}

} // namespace

std::vector<char> DuplicateIndex::matches(const std::vector<QString> &texts, bool whole,
                                          std::atomic<std::int64_t> *counter, int threads)
{
    if (!whole)
        return substringMatches(texts, counter, threads);
    Progress progress(counter);
    return wholeMatches(texts, progress);
}
