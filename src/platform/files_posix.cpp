#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/code_page.h"
#include "platform/files.h"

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

}  // namespace

bool FileExists(const std::string& path) {
  std::string native;
  struct stat st {};
  return !path.empty() && NativePath(path, native) && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (!ok && error) *error = ErrorText(writeError);
  return ok;
}

std::string ExecutableDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : Utf8ToGbkLossy(path.substr(0, slash));
}

char PathSeparator() { return '/'; }

}  // namespace quorvel
