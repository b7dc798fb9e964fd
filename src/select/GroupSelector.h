#pragma once

#include "select/DuplicateIndex.h"
#include "select/GroupSelectOptions.h"
#include "select/MaskRules.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

// One entry of the available songs list as group selection sees it.
struct GroupEntry
{
    QString songName;
    QString fileName;
    bool selected = false; // already selected: neither tested nor recorded
};

// The selection rules of group selection, apart from reading files: duplicate mode in full, and
// the name masks of mask mode. Works on a copy of the list, so it may run on a worker thread
// while the GUI thread keeps the window painted.
class GroupSelector
{
public:
    explicit GroupSelector(const GroupSelectOptions &options);

    const GroupSelectOptions &options() const { return m_options; }
    const MaskRules &rules() const { return m_rules; }

    // For every entry, whether it passes the tests that need no file: in duplicate mode its
    // verdict, in mask mode the two name masks. Already selected entries get false.
    // progress, when given, counts up to progressTotal(entries.size()).
    std::vector<char> nameVerdicts(std::span<const GroupEntry> entries,
                                   std::atomic<std::int64_t> *progress = nullptr) const;
    std::int64_t progressTotal(std::size_t entries) const;

    // The texts duplicate mode compares, recorded for the examined entries in list order: a
    // run can record them straight from the list instead of copying the names first.
    struct DuplicateKeys
    {
        std::vector<std::size_t> rows;
        DuplicateIndex::Texts songs;
        DuplicateIndex::Texts files;
    };
    void recordDuplicate(DuplicateKeys &keys, std::size_t row, QStringView songName,
                         QStringView fileName) const;
    // Duplicate mode's verdict for each of the entries the keys were recorded from; entries not
    // recorded get false.
    std::vector<char> duplicateVerdicts(const DuplicateKeys &keys, std::size_t entries,
                                        std::atomic<std::int64_t> *progress = nullptr) const;

private:
    std::vector<char> duplicatesOf(std::span<const GroupEntry> entries,
                                   std::atomic<std::int64_t> *progress) const;
    std::vector<char> maskVerdicts(std::span<const GroupEntry> entries,
                                   std::atomic<std::int64_t> *progress) const;

    GroupSelectOptions m_options;
    MaskRules m_rules;
};
