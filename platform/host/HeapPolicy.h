#pragma once
// How this process's heap gives memory back to the system.

namespace host {

// A desk loads and refreshes its studio's records many times a day. Memory handed back to the
// system when a load's objects are freed is faulted in again page by page at the next one, which
// costs far more than the load's own work on a virtual machine. From this call on, the heap keeps
// up to 128 MiB freed at its top, and every block, however large (a studio file read whole, a
// large studio's schedule entries), comes from it rather than from a mapping of its own. Called
// once at start by the window layer.
void KeepFreedHeapMemory();

}  // namespace host
