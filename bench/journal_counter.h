#pragma once
// A VFS over the default one that counts what SQLite's page cache counters
// do not: the pages copied into the rollback journal before they change, and
// the syncs. Registered as the default before any file opens, it sees every
// connection of the benchmark. A journaled page is written as its number
// (4 bytes), its content and a checksum (4 bytes); the header has no such
// 4-byte write, so half the 4-byte writes are the pages.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace quorvel {

struct JournalCounts {
  int64_t journaled = 0;  // pages copied into the journal
  int64_t syncs = 0;      // syncs of any file: the journal's and the database's
};

namespace journal_counter {

inline std::atomic<int64_t>& FourByteWrites() {
  static std::atomic<int64_t> n{0};
  return n;
}
inline std::atomic<int64_t>& Syncs() {
  static std::atomic<int64_t> n{0};
  return n;
}

struct File {
  sqlite3_file base;  // first: SQLite sees this
  sqlite3_file* real;
  bool journal;
};

inline sqlite3_vfs& Real() {
  static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  return *real;
}

inline sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int Close(sqlite3_file* f) {
  sqlite3_file* real = R(f);
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  sqlite3_free(real);
  return rc;
}
inline int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return R(f)->pMethods->xRead(R(f), p, n, off); }
inline int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  if (reinterpret_cast<File*>(f)->journal && n == 4) ++FourByteWrites();
  return R(f)->pMethods->xWrite(R(f), p, n, off);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size) { return R(f)->pMethods->xTruncate(R(f), size); }
inline int Sync(sqlite3_file* f, int flags) {
  ++Syncs();
  return R(f)->pMethods->xSync(R(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size) { return R(f)->pMethods->xFileSize(R(f), size); }
inline int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
inline int CheckReservedLock(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
inline int FileControl(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
inline int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
inline int DeviceCharacteristics(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }

// Version 1 methods: no shared memory or memory maps, so a database in WAL
// mode would not open through it (the shop's file is in rollback mode).
inline const sqlite3_io_methods& Methods() {
  static const sqlite3_io_methods methods = {1,        Close, Read,        Write,      Truncate,
                                             Sync,     FileSize, Lock,     Unlock,     CheckReservedLock,
                                             FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr,
                                             nullptr,  nullptr, nullptr,   nullptr};
  return methods;
}

inline int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  file->real = static_cast<sqlite3_file*>(sqlite3_malloc(Real().szOsFile));
  if (!file->real) return SQLITE_NOMEM;
  std::memset(file->real, 0, static_cast<size_t>(Real().szOsFile));
  const int rc = Real().xOpen(&Real(), name, file->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (file->real->pMethods) file->real->pMethods->xClose(file->real);
    sqlite3_free(file->real);
    return rc;
  }
  file->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
  file->base.pMethods = &Methods();
  return SQLITE_OK;
}

}  // namespace journal_counter

// Registers the counting VFS as the default (once); true when it is in place.
inline bool InstallJournalCounter() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v = journal_counter::Real();
    v.szOsFile = static_cast<int>(sizeof(journal_counter::File));
    v.zName = "quorvel-journal-counter";
    v.pNext = nullptr;
    v.xOpen = journal_counter::Open;
    return v;
  }();
  static const bool installed = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  return installed;
}

// The counts since the previous call, starting again from zero.
inline JournalCounts TakeJournalCounts() {
  JournalCounts counts;
  counts.journaled = journal_counter::FourByteWrites().exchange(0) / 2;
  counts.syncs = journal_counter::Syncs().exchange(0);
  return counts;
}

}  // namespace quorvel
