/*
 * Carries out the file operations with POSIX calls, converting each GBK path to UTF-8 before the
 * system sees it. A path that will not convert fails before any file is touched. Failures are
 * worded by ErrorText from errno, which is saved first wherever a later clean-up call could change
 * it. Reading, replacing and flushing hold their descriptors in a UniqueDescriptor, and
 * flushesFail is the one state kept between calls.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/unique_handle.h"

// Paths are GBK texts like every text of the plug-in; file names here are
// UTF-8, so each path is converted on its way to the system and back.
namespace quorvel {

namespace {

bool NativePath(const std::string& path, std::string& native) { return GbkToUtf8(path, native); }

// Why the call failed, in GBK: our own words for the failures an operator can
// mend (the same on every system), else the system's own.
std::string ErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kNoPermission;
    case ENOENT:
    case ENOTDIR:
      return kNoFolder;
    case ENAMETOOLONG:
      return kNameTooLong;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return Utf8ToGbkLossy(std::strerror(error));
  }
}

using UniqueDescriptor = UniqueHandle<int, &::close, DescriptorHandle>;

std::atomic<bool> flushesFail{false};

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done: if 4,096 of 10,000
  // bytes are taken, the next call offers the other 5,904. EINTR means a signal came before
  // anything was written, so the same bytes are offered again.
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool AppendToFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::string native;
  if (!NativePath(path, native)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  std::FILE* f = std::fopen(native.c_str(), "ab");
  if (!f) {
    if (error) *error = ErrorText(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int writeError = ok ? 0 : errno;
  // stdio buffers the bytes, so a full disk may show only when fclose writes them out; its result
  // counts as much as that of fwrite. When both fail, the first error is the one reported.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (!ok && error) *error = ErrorText(writeError);
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing, std::string* error) {
  bytes.clear();
  if (missing) *missing = false;
  std::string native;
  if (path.empty() || !NativePath(path, native)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  UniqueDescriptor fd(open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    // ENOENT also comes back when a folder on the way is missing, so that counts as a missing file
    // too.
    if (missing) *missing = errno == ENOENT;
    if (error) *error = ErrorText(errno);
    return false;
  }
  char buffer[8192];
  ssize_t n;
  // read returns 0 at the end of the file, which ends the loop. A failure midway drops what was
  // gathered, so the caller does not mistake a part for the whole.
  while ((n = read(fd.Get(), buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = ErrorText(errno);
      bytes.clear();
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* error) {
  std::string native;
  if (path.empty() || !NativePath(path, native)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  // The temporary file lies in the same folder because rename cannot cross file systems. O_TRUNC
  // below empties one that an interrupted call left behind.
  std::string temporary = native + ".writing";
  UniqueDescriptor fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd) {
    if (error) *error = ErrorText(errno);
    return false;
  }
  struct stat old {};
  // The new file takes over the old one's permission bits; without this, a file kept at 0600 would
  // come back with the wider mode given to open. When there is no old file, that mode stands.
  if (stat(native.c_str(), &old) == 0) fchmod(fd.Get(), old.st_mode & 07777);
  // fsync comes before the rename, so the name does not move to content the disk has yet to
  // receive. failure keeps the errno of the first step that failed, since close and unlink may
  // overwrite it.
  bool ok = WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0;
  int failure = ok ? 0 : errno;
  // A failed close can mean lost data: checked, not left to the owner.
  if (close(fd.Release()) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && rename(temporary.c_str(), native.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    if (error) *error = ErrorText(failure);
  }
  return ok;
}

bool FreeDiskBytes(const std::string& folder, uint64_t& bytes) {
  std::string native;
  struct statvfs fs {};
  if (folder.empty() || !NativePath(folder, native) || statvfs(native.c_str(), &fs) != 0) return false;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1,000 blocks of 4,096
  // bytes give 4,096,000.
  bytes = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
  return true;
}

bool FileFacts(const std::string& path, uint64_t& bytes, LocalDateTime& modified, int64_t* nanoseconds) {
  std::string native;
  struct stat st {};
  if (path.empty() || !NativePath(path, native) || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct tm local {};
  const time_t written = st.st_mtime;
  if (!localtime_r(&written, &local)) return false;
  bytes = static_cast<uint64_t>(st.st_size);
  // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  modified = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  if (nanoseconds) *nanoseconds = st.st_mtim.tv_nsec;
  return true;
}

bool MakeFolder(const std::string& path, std::string* error, bool* made) {
  if (made) *made = false;
  std::string native;
  if (path.empty() || !NativePath(path, native)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  // EEXIST is not yet a success, as a plain file may hold the name; the stat below decides. made
  // stays false for a folder that was already there.
  if (mkdir(native.c_str(), 0755) == 0) {
    if (made) *made = true;
  } else if (errno != EEXIST) {
    if (error) *error = ErrorText(errno);
    return false;
  }
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) {
    if (error) *error = ErrorText(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (error) *error = kFileInFolderPlace;
    return false;
  }
  return true;
}

bool RemoveEmptyFolder(const std::string& path) {
  std::string native;
  if (path.empty() || !NativePath(path, native)) return false;
  return rmdir(native.c_str()) == 0 || errno == ENOENT;
}

bool FlushFileToDisk(const std::string& path, std::string* error) {
  std::string native;
  if (path.empty() || !NativePath(path, native)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  if (flushesFail.load()) {
    if (error) *error = ErrorText(ENOSPC);
    return false;
  }
  UniqueDescriptor fd(open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd || fsync(fd.Get()) != 0) {
    if (error) *error = ErrorText(errno);
    return false;
  }
  return true;
}

void FailFileFlushes(bool fail) { flushesFail.store(fail); }

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::string native;
  if (folder.empty() || !NativePath(folder, native)) return names;
  DIR* dir = opendir(native.c_str());
  if (!dir) return names;
  // readdir gives bare names, so stat needs the folder in front: "/a" gets a slash added, "/a/"
  // does not. stat follows links, so a link to a plain file is listed. A name that GBK cannot hold
  // is left out, since no GBK path could reach it.
  const std::string prefix = native.back() == '/' ? native : native + "/";
  while (dirent* entry = readdir(dir)) {
    struct stat st {};
    std::string gbk;
    if (stat((prefix + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && Utf8ToGbk(entry->d_name, gbk))
      names.push_back(gbk);
  }
  closedir(dir);
  return names;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  std::string nativeFrom, nativeTo;
  if (from.empty() || to.empty() || !NativePath(from, nativeFrom) || !NativePath(to, nativeTo)) {
    if (error) *error = "文件名不是有效的GBK文本";
    return false;
  }
  if (rename(nativeFrom.c_str(), nativeTo.c_str()) != 0) {
    if (error) *error = ErrorText(errno);
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) {
  std::string native;
  if (path.empty() || !NativePath(path, native)) return false;
  return unlink(native.c_str()) == 0 || errno == ENOENT;
}

std::string ExecutableDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length it returns marks the end of the text.
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : Utf8ToGbkLossy(path.substr(0, slash));
}

char PathSeparator() { return '/'; }

}  // namespace quorvel
