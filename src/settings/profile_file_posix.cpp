#include <mutex>

#include "platform/files.h"
#include "settings/profile_file.h"

namespace quorvel {

namespace {

// Writers within the process take turns; each rewrites the whole file.
std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key) {
  std::string content;
  if (!ReadWholeFile(path, content)) return "";
  return ReadProfileStringFromText(content, section, key);
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::lock_guard<std::mutex> lock(WriteLock());
  std::string content;
  bool missing = false;
  if (!ReadWholeFile(path, content, &missing) && !missing) return false;
  // Beside the old file first, then in its place: a crash in the middle never
  // leaves the settings half written.
  return ReplaceFileContent(path, WriteProfileStringToText(content, section, key, value));
}

}  // namespace quorvel
