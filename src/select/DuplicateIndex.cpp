#include "select/DuplicateIndex.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

using Texts = DuplicateIndex::Texts;

// Adds to the shared progress counter, when there is one.
void advance(std::atomic<std::int64_t> *counter, std::int64_t by)
{
    if (counter && by > 0)
        counter->fetch_add(by, std::memory_order_relaxed);
}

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

std::size_t commonPrefix(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t k = 0;
    while (k < n && a[k] == b[k])
        ++k;
    return k;
}

std::vector<char> wholeMatches(const Texts &texts, std::atomic<std::int64_t> *counter)
{
    const std::size_t n = texts.size();
    std::vector<char> matched(n, 0);
    if (n >= None)
        throw std::length_error("duplicate index: too many texts");
    const int bits = int(std::bit_width(std::max<std::size_t>(16, 2 * n) - 1));
    const std::size_t mask = (std::size_t(1) << bits) - 1;
    std::vector<std::uint32_t> slots(mask + 1, None);
    std::int64_t pending = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::u16string_view t = texts.at(i);
        std::size_t s = qHash(QStringView(t.data(), qsizetype(t.size())), 0) & mask;
        for (;; s = (s + 1) & mask) {
            if (slots[s] == None) {
                slots[s] = std::uint32_t(i);
                break;
            }
            if (texts.at(slots[s]) == t) {
                matched[i] = 1;
                break;
            }
        }
        if (++pending == 4096) {
            advance(counter, 2 * pending);
            pending = 0;
        }
    }
    advance(counter, 2 * pending);
    return matched;
}

// The indexes of the non-empty texts in ascending order of their UTF-16 units (equal texts by
// index), sorted in pieces on threads and merged.
std::vector<std::uint32_t> sortedOrder(const Texts &texts, int threads)
{
    std::vector<std::uint32_t> order;
    order.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!texts.at(i).empty())
            order.push_back(std::uint32_t(i));
    const auto less = [&texts](std::uint32_t a, std::uint32_t b) {
        const int c = texts.at(a).compare(texts.at(b));
        return c < 0 || (c == 0 && a < b);
    };
    const std::size_t n = order.size();
    const std::size_t pieces = threads > 1 && n >= 4096 ? std::size_t(threads) : 1;
    std::vector<std::size_t> cut(pieces + 1);
    for (std::size_t p = 0; p <= pieces; ++p)
        cut[p] = n * p / pieces;
    onThreads(int(pieces), [&](int t, int) {
        std::sort(order.begin() + std::ptrdiff_t(cut[std::size_t(t)]),
                  order.begin() + std::ptrdiff_t(cut[std::size_t(t) + 1]), less);
    });
    if (pieces == 1)
        return order;
    std::vector<std::uint32_t> other(n);
    for (std::size_t width = 1; width < pieces; width *= 2) {
        std::vector<std::thread> pool;
        for (std::size_t p = 0; p < pieces; p += 2 * width) {
            const std::size_t a = cut[p], m = cut[std::min(pieces, p + width)],
                              b = cut[std::min(pieces, p + 2 * width)];
            pool.emplace_back([&, a, m, b] {
                std::merge(order.begin() + std::ptrdiff_t(a), order.begin() + std::ptrdiff_t(m),
                           order.begin() + std::ptrdiff_t(m), order.begin() + std::ptrdiff_t(b),
                           other.begin() + std::ptrdiff_t(a), less);
            });
        }
        for (std::thread &t : pool)
            t.join();
        order.swap(other);
    }
    return order;
}

std::vector<char> substringMatches(const Texts &texts, std::atomic<std::int64_t> *counter,
                                   int threadCount)
{
    const std::size_t n = texts.size();
    std::vector<char> matched(n, 0);
    if (texts.chars() + 1 >= None || n >= None)
        throw std::length_error("duplicate index: too many characters");
    const int threads = threadCount > 0 ? threadCount : threadsFor(texts.chars());

    const std::vector<std::uint32_t> order = sortedOrder(texts, threads);
    advance(counter, std::int64_t(n / 2));

    // The trie, nodes in depth-first order (node 0 is the root). Counted first, so every array
    // is made once at its size.
    std::size_t nodes = 1, longest = 0;
    {
        std::u16string_view prev;
        for (std::uint32_t i : order) {
            const std::u16string_view t = texts.at(i);
            nodes += t.size() - commonPrefix(prev, t);
            longest = std::max(longest, t.size());
            prev = t;
        }
    }
    // parent and character of each node; end: one past the last node of its subtree; least:
    // E (the smallest index of a text ending there); depth for now, the failure link later.
    std::vector<std::uint32_t> parent(nodes, 0), end(nodes, 0), least(nodes, None),
        link(nodes, 0);
    std::vector<char16_t> unit(nodes, 0);
    std::vector<std::uint32_t> textNode(n, 0);
    {
        std::vector<std::uint32_t> path(longest + 1, 0);
        std::uint32_t count = 1;
        std::size_t prevLen = 0;
        std::u16string_view prev;
        for (std::uint32_t i : order) {
            const std::u16string_view t = texts.at(i);
            const std::size_t common = commonPrefix(prev, t);
            for (std::size_t d = prevLen; d > common; --d)
                end[path[d]] = count;
            for (std::size_t d = common + 1; d <= t.size(); ++d) {
                const std::uint32_t v = count++;
                parent[v] = path[d - 1];
                unit[v] = t[d - 1];
                link[v] = std::uint32_t(d);
                path[d] = v;
            }
            const std::uint32_t node = path[t.size()];
            textNode[i] = node;
            least[node] = std::min(least[node], i);
            prev = t;
            prevLen = t.size();
        }
        for (std::size_t d = prevLen; d > 0; --d)
            end[path[d]] = count;
        end[0] = count;
    }
    advance(counter, std::int64_t(n - n / 2));

    // The nodes by depth.
    std::vector<std::uint32_t> byDepth(nodes);
    std::vector<std::size_t> levelStart(longest + 2, 0);
    for (std::size_t v = 0; v < nodes; ++v)
        ++levelStart[link[v] + 1];
    for (std::size_t d = 1; d < levelStart.size(); ++d)
        levelStart[d] += levelStart[d - 1];
    {
        std::vector<std::size_t> at(levelStart.begin(), levelStart.end() - 1);
        for (std::size_t v = 0; v < nodes; ++v)
            byDepth[at[link[v]]++] = std::uint32_t(v);
    }

    // Failure links, one depth after the other: a node's failure target is shallower, so its
    // link and its smallest E over the chain (inside) are known when the node's turn comes. The
    // nodes of one depth are independent of each other and shared among the threads.
    const auto child = [&](std::uint32_t v, char16_t c) {
        for (std::uint32_t w = v + 1; w < end[v]; w = end[w]) {
            if (unit[w] == c)
                return w;
            if (unit[w] > c)
                break;
        }
        return None;
    };
    std::vector<std::uint32_t> inside(least);
    link[0] = 0;
    const auto linkNode = [&](std::uint32_t v) {
        const std::uint32_t u = parent[v];
        const char16_t c = unit[v];
        std::uint32_t target = 0;
        if (u != 0) {
            for (std::uint32_t f = link[u];;) {
                const std::uint32_t g = child(f, c);
                if (g != None) {
                    target = g;
                    break;
                }
                if (f == 0)
                    break;
                f = link[f];
            }
        }
        link[v] = target;
        inside[v] = std::min(inside[v], inside[target]);
    };
    for (std::size_t d = 1; d + 1 < levelStart.size(); ++d) {
        const std::size_t from = levelStart[d], to = levelStart[d + 1];
        if (threads == 1 || to - from < 4096) {
            for (std::size_t k = from; k < to; ++k)
                linkNode(byDepth[k]);
            continue;
        }
        onThreads(threads, [&](int t, int count) {
            const std::size_t chunk = (to - from + std::size_t(count) - 1) / std::size_t(count);
            const std::size_t a = from + std::size_t(t) * chunk;
            for (std::size_t k = a; k < std::min(to, a + chunk); ++k)
                linkNode(byDepth[k]);
        });
    }
    std::vector<std::uint32_t>().swap(end);
    std::vector<char16_t>().swap(unit);
    advance(counter, std::int64_t(n / 2));

    // Along the path from the root (parents come before their children).
    for (std::size_t v = 1; v < nodes; ++v)
        inside[v] = std::min(inside[v], inside[parent[v]]);
    // least becomes the smallest index of a text passing the node: the smallest in its subtree.
    for (std::size_t v = nodes - 1; v > 0; --v)
        least[parent[v]] = std::min(least[parent[v]], least[v]);
    std::vector<std::uint32_t>().swap(parent);
    // Then the smallest index of a text containing the node's string: over the nodes whose
    // failure chain reaches it, deepest first.
    for (std::size_t k = nodes - 1; k > 0; --k) {
        const std::uint32_t v = byDepth[k];
        least[link[v]] = std::min(least[link[v]], least[v]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t node = textNode[i];
        matched[i] = node != 0 && (inside[node] < i || least[node] < i);
    }
    advance(counter, std::int64_t(n - n / 2));
    return matched;
}

} // namespace

std::vector<char> DuplicateIndex::matches(const Texts &texts, bool whole,
                                          std::atomic<std::int64_t> *counter, int threads)
{
    return whole ? wholeMatches(texts, counter) : substringMatches(texts, counter, threads);
}

std::vector<char> DuplicateIndex::matches(const std::vector<QString> &texts, bool whole,
                                          std::atomic<std::int64_t> *counter, int threads)
{
    Texts packed;
    packed.reserve(texts.size());
    for (const QString &t : texts)
        packed.append(t);
    return matches(packed, whole, counter, threads);
}
