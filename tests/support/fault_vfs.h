#pragma once
// A test-only SQLite VFS that wraps the default one and, on demand, fails
// every write, sync and truncate the way a full disk or a failing disk does.
// Registered as the default VFS, it reaches every connection of the process
// that opens a file afterwards, the plug-in's among them.

extern "C" {

enum QuorvelFault { kFaultNone = 0, kFaultFull = 1, kFaultIoError = 2 };

// Registers the VFS as the default (once); true when it is in place.
bool quorvel_fault_vfs_install();

// The fault from now on, for the whole process.
void quorvel_fault_vfs_set(int fault);

}  // extern "C"
