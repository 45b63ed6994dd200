/*
 * Carries out the file operations with the Win32 wide-character calls, each GBK path going through
 * GbkToWide first. Failures are worded by LastErrorText, which reads the thread's last error, so
 * it must run before a clean-up call such as CloseHandle can change that. Handles are raw and
 * closed by hand once their work is done or has failed. flushesFail is the one state kept between
 * calls.
 */
#include <windows.h>

#include <atomic>

#include "platform/files.h"
#include "platform/wide_text_win.h"

// Paths are GBK; they reach the system through the wide-character functions
// with an explicit code page 936 conversion, so a Chinese file name comes out
// right on a system whose ANSI code page is another one.
namespace quorvel {
namespace {

// Why the last call failed, in GBK: our own words for the failures an
// operator can mend (the same on every system), else the system's own.
std::string LastErrorText() {
  // The code is read before anything else, since the calls below may change it.
  DWORD code = GetLastError();
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return kNoPermission;
    case ERROR_PATH_NOT_FOUND:
      return kNoFolder;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    // Opened with OPEN_ALWAYS, a file is "not found" only when its name
    // cannot be made (wine says so of a name longer than the file system takes).
    case ERROR_FILE_NOT_FOUND:
      return kNameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    default:
      break;
  }
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n && text ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  // A system message ends in a full stop and a line break, which go so that the reason can stand
  // inside another text; 0x3002 is the Chinese full stop. "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                           wide.back() == L'.' || wide.back() == 0x3002))
    wide.pop_back();
  std::string reason = WideToGbkLossy(wide);
  // A code without a message still gives a text with its number. The result must not be empty,
  // because ReplaceFileContent takes an empty reason to mean that nothing has failed.
  return reason.empty() ? "错误代码 " + std::to_string(code) : reason;
}

std::atomic<bool> flushesFail{false};

}  // namespace

bool AppendToFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::wstring wide;
  if (!GbkToWide(path, wide)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  // FILE_APPEND_DATA without the general write right makes the system put each write at the end of
  // the file, so no seek is needed. Others may read the file meanwhile but not open it for
  // writing.
  HANDLE f = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    if (error) *error = LastErrorText();
    return false;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (!ok && error) *error = LastErrorText();
  CloseHandle(f);
  if (ok && written != bytes.size()) {
    if (error) *error = "只写入了部分内容";
    return false;
  }
  return ok != FALSE;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing, std::string* error) {
  bytes.clear();
  if (missing) *missing = false;
  std::wstring wide;
  if (path.empty() || !GbkToWide(path, wide)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  // Sharing in all three ways lets the file be opened beside a handle that is already writing to
  // it, and does not keep others from renaming or deleting it.
  HANDLE f = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (missing) *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    if (error) *error = LastErrorText();
    return false;
  }
  char buffer[8192];
  DWORD n = 0;
  // A successful ReadFile with n at 0 marks the end of the file, so ok is false after the loop
  // only on an error. A file of 10,000 bytes comes in as 8,192, then 1,808, then 0.
  bool ok = true;
  while ((ok = ReadFile(f, buffer, sizeof buffer, &n, nullptr) != FALSE) && n > 0) bytes.append(buffer, n);
  if (!ok) {
    if (error) *error = LastErrorText();
    bytes.clear();
  }
  CloseHandle(f);
  return ok;
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* error) {
  std::wstring wide;
  if (path.empty() || !GbkToWide(path, wide)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  std::wstring temporary = wide + L".writing";
  // Share mode 0 keeps others out of the half-written file, and CREATE_ALWAYS empties one that an
  // interrupted call left behind.
  HANDLE f = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    if (error) *error = LastErrorText();
    return false;
  }
  DWORD written = 0;
  bool wrote = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
  // A write that stops short without an error has run out of room.
  std::string reason = !wrote ? LastErrorText() : written != bytes.size() ? kDiskFull : "";
  // An empty reason means no failure so far, so the flush is tried only after a full write and the
  // first failure is the one reported. Flushing before the move keeps the name from passing to
  // content still held in memory.
  bool ok = reason.empty() && FlushFileBuffers(f);
  if (reason.empty() && !ok) reason = LastErrorText();
  // The handle was opened without sharing, so it must be closed before the file can be moved or
  // deleted.
  CloseHandle(f);
  if (ok && !MoveFileExW(temporary.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    reason = LastErrorText();
  }
  if (!ok) {
    DeleteFileW(temporary.c_str());
    if (error) *error = reason;
  }
  return ok;
}

bool FreeDiskBytes(const std::string& folder, uint64_t& bytes) {
  std::wstring wide;
  ULARGE_INTEGER available{};
  if (folder.empty() || !GbkToWide(folder, wide) || !GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr))
    return false;
  bytes = available.QuadPart;
  return true;
}

bool FileFacts(const std::string& path, uint64_t& bytes, LocalDateTime& modified, int64_t* nanoseconds) {
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GbkToWide(path, wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  FILETIME local{};
  SYSTEMTIME t{};
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return false;
  // The size comes in two 32-bit halves: high 1 and low 5 give 4,294,967,301. Widening before the
  // shift keeps the high half from being lost.
  bytes = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  modified = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  // FILETIME counts 100-nanosecond ticks.
  const uint64_t ticks =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  // Ten million ticks make a second, so the remainder is the part of it: 1,234,567 ticks left over
  // give 123,456,700 nanoseconds.
  if (nanoseconds) *nanoseconds = static_cast<int64_t>(ticks % 10000000u) * 100;
  return true;
}

bool MakeFolder(const std::string& path, std::string* error, bool* made) {
  if (made) *made = false;
  std::wstring wide;
  if (path.empty() || !GbkToWide(path, wide)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  if (CreateDirectoryW(wide.c_str(), nullptr)) {
    if (made) *made = true;
  } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
    if (error) *error = LastErrorText();
    return false;
  }
  // ERROR_ALREADY_EXISTS does not tell a folder from a plain file of that name, so the attributes
  // decide.
  DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    if (error) *error = LastErrorText();
    return false;
  }
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    if (error) *error = kFileInFolderPlace;
    return false;
  }
  return true;
}

bool RemoveEmptyFolder(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !GbkToWide(path, wide)) return false;
  return RemoveDirectoryW(wide.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

bool FlushFileToDisk(const std::string& path, std::string* error) {
  std::wstring wide;
  if (path.empty() || !GbkToWide(path, wide)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  if (flushesFail.load()) {
    // Setting the last error sends the test failure through LastErrorText like a real one, which
    // gives kDiskFull.
    SetLastError(ERROR_DISK_FULL);
    if (error) *error = LastErrorText();
    return false;
  }
  // Flushing needs a handle that may write.
  HANDLE f = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    if (error) *error = LastErrorText();
    return false;
  }
  const bool ok = FlushFileBuffers(f) != FALSE;
  if (!ok && error) *error = LastErrorText();
  CloseHandle(f);
  return ok;
}

void FailFileFlushes(bool fail) { flushesFail.store(fail); }

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::wstring wide;
  if (folder.empty() || !GbkToWide(folder, wide)) return names;
  // FindFirstFileW takes a pattern, so the folder needs a separator before the star; one that is
  // already there is not doubled.
  if (wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((wide + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled found with the first entry, so the body runs before
  // FindNextFileW is asked for another.
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(WideToGbkLossy(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  std::wstring wideFrom, wideTo;
  if (from.empty() || to.empty() || !GbkToWide(from, wideFrom) || !GbkToWide(to, wideTo)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    if (error) *error = LastErrorText();
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !GbkToWide(path, wide)) return false;
  return DeleteFileW(wide.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // When the buffer is too small, the path is cut and n equals the buffer's size; the size then
    // doubles, from 260 to 520 and so on. A smaller n is the true length without the terminating
    // zero, and the resize drops the rest.
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "." : WideToUtf8(std::wstring_view(path).substr(0, slash));
}

char PathSeparator() { return '\\'; }

}  // namespace quorvel
