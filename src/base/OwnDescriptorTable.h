#pragma once

// Gives the calling thread a descriptor table of its own, holding only the standard three of
// the process's (kept for a sanitizer's or a crash's report). While threads share one table,
// every open and close takes the table's one lock and every call on a descriptor takes and
// drops a reference on its file; a thread that opens file after file by itself, as a tag
// reader does, then waits on the others. Descriptors it opens afterwards are its own: none may
// be handed to another thread, and the table goes with the thread. False when the system
// offers no such table (the thread goes on with the shared one).
namespace OwnDescriptorTable {
bool take();
}
