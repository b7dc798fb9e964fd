#include "base/OwnDescriptorTable.h"

#include <climits>

#include <sched.h>
#include <unistd.h>

namespace OwnDescriptorTable {

bool take()
{
    if (::close_range(3, UINT_MAX, CLOSE_RANGE_UNSHARE) == 0)
        return true;
    // Before close_range (Linux 5.9): a copy of the whole table, the others' descriptors
    // included, which this thread then never uses.
    return ::unshare(CLONE_FILES) == 0;
}

} // namespace OwnDescriptorTable
