// Test-only: see fault_vfs.h. Loaded into the host simulator with
// LD_PRELOAD, it also reads the fault from a control file, so a test driving
// the simulator can fail the plug-in's writes between two lines: the file
// named by QUORVEL_FAULT_FILE holds "full", "ioerr" or nothing.
//
// With QUORVEL_KILL_AT_STEP=N the process kills itself (SIGKILL) right after
// the Nth step that makes a write of tovu.db last: a sync of tovu.db or of its
// journal, or the journal's deletion that commits. Counting the steps from 1
// up reaches every moment at which a crash can leave the file.
#include "fault_vfs.h"

#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> setFault{kFaultNone};
sqlite3_vfs* real = nullptr;
sqlite3_vfs faultVfs;

int ControlFileFault() {
  const char* path = std::getenv("QUORVEL_FAULT_FILE");
  if (!path) return kFaultNone;
  FILE* f = std::fopen(path, "rb");
  if (!f) return kFaultNone;
  char word[16] = {0};
  const size_t n = std::fread(word, 1, sizeof word - 1, f);
  std::fclose(f);
  word[n] = 0;
  if (std::strncmp(word, "full", 4) == 0) return kFaultFull;
  if (std::strncmp(word, "ioerr", 5) == 0) return kFaultIoError;
  return kFaultNone;
}

int CurrentFault() {
  const int fault = setFault.load();
  return fault != kFaultNone ? fault : ControlFileFault();
}

// The error a write gives under the fault, or SQLITE_OK.
int WriteFault(int ioerr) {
  switch (CurrentFault()) {
    case kFaultFull:
      return SQLITE_FULL;
    case kFaultIoError:
      return ioerr;
    default:
      return SQLITE_OK;
  }
}

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // the wrapped file, allocated right behind this one
  bool counted;        // tovu.db or its journal: its syncs are steps
};

long killAtStep = 0;  // 0: never
std::atomic<long> steps{0};

bool EndsWith(const char* name, const char* tail) {
  if (!name) return false;
  const size_t n = std::strlen(name), t = std::strlen(tail);
  return n >= t && std::strcmp(name + n - t, tail) == 0;
}

bool Counted(const char* name) { return EndsWith(name, "tovu.db") || EndsWith(name, "tovu.db-journal"); }

void Step() {
  if (killAtStep > 0 && ++steps == killAtStep) kill(getpid(), SIGKILL);
}

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Close(sqlite3_file* f) {
  const int rc = Real(f)->pMethods->xClose(Real(f));
  f->pMethods = nullptr;
  return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), buf, n, at); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  const int fault = WriteFault(SQLITE_IOERR_WRITE);
  return fault != SQLITE_OK ? fault : Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  const int fault = WriteFault(SQLITE_IOERR_TRUNCATE);
  return fault != SQLITE_OK ? fault : Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  const int fault = WriteFault(SQLITE_IOERR_FSYNC);
  if (fault != SQLITE_OK) return fault;
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  if (rc == SQLITE_OK && reinterpret_cast<FaultFile*>(f)->counted) Step();
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1: no shared memory (the plug-in's files use a rollback journal)
// and no memory mapping, so every write passes through Write.
sqlite3_io_methods MakeMethods() {
  sqlite3_io_methods m{};
  m.iVersion = 1;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  return m;
}
const sqlite3_io_methods kMethods = MakeMethods();

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  FaultFile* file = reinterpret_cast<FaultFile*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->counted = Counted(name);
  const int rc = real->xOpen(real, name, file->real, flags, outFlags);
  f->pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

// The rest as the default VFS does it, on its own object.
int Delete(sqlite3_vfs*, const char* name, int sync) {
  const int rc = real->xDelete(real, name, sync);
  if (rc == SQLITE_OK && EndsWith(name, "tovu.db-journal")) Step();
  return rc;
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return real->xAccess(real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return real->xFullPathname(real, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return real->xDlOpen(real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { real->xDlError(real, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* name))(void) { return real->xDlSym(real, handle, name); }
void DlClose(sqlite3_vfs*, void* handle) { real->xDlClose(real, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return real->xRandomness(real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return real->xSleep(real, us); }
int CurrentTime(sqlite3_vfs*, double* now) { return real->xCurrentTime(real, now); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return real->xGetLastError(real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return real->xCurrentTimeInt64(real, now); }

}  // namespace

extern "C" bool quorvel_fault_vfs_install() {
  if (real) return true;
  sqlite3_vfs* found = sqlite3_vfs_find(nullptr);
  if (!found || found->iVersion < 2) return false;
  real = found;
  faultVfs = sqlite3_vfs{};
  faultVfs.iVersion = 2;
  faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + real->szOsFile;
  faultVfs.mxPathname = real->mxPathname;
  faultVfs.zName = "quorvel-fault";
  faultVfs.xOpen = Open;
  faultVfs.xDelete = Delete;
  faultVfs.xAccess = Access;
  faultVfs.xFullPathname = FullPathname;
  faultVfs.xDlOpen = DlOpen;
  faultVfs.xDlError = DlError;
  faultVfs.xDlSym = DlSym;
  faultVfs.xDlClose = DlClose;
  faultVfs.xRandomness = Randomness;
  faultVfs.xSleep = Sleep;
  faultVfs.xCurrentTime = CurrentTime;
  faultVfs.xGetLastError = GetLastError;
  faultVfs.xCurrentTimeInt64 = CurrentTimeInt64;
  return sqlite3_vfs_register(&faultVfs, 1) == SQLITE_OK;
}

extern "C" void quorvel_fault_vfs_set(int fault) { setFault.store(fault); }

namespace {

// Preloaded into a program: in place before the program opens any file.
__attribute__((constructor)) void InstallWhenPreloaded() {
  if (const char* step = std::getenv("QUORVEL_KILL_AT_STEP")) killAtStep = std::atol(step);
  if (std::getenv("QUORVEL_FAULT_FILE")) quorvel_fault_vfs_install();
}

}  // namespace
