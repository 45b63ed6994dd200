#pragma once
// The few file operations the plug-in needs. Paths are GBK texts, as the host
// gives them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace quorvel {

// The reasons AppendToFile gives for the failures an operator can mend.
inline constexpr char kNoPermission[] = "没有写入权限";
inline constexpr char kNoFolder[] = "文件夹不存在";
inline constexpr char kNameTooLong[] = "文件名过长或无效";
inline constexpr char kDiskFull[] = "磁盘空间不足";
inline constexpr char kFileInFolderPlace[] = "同名文件占用了文件夹的位置";

// Appends the bytes at the end of the file, creating it when missing. On
// failure `error`, when given, gets the system's reason (GBK).
bool AppendToFile(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// The whole file into `bytes`. False when it cannot be read; `missing` then
// tells a file that is not there from one that cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing = nullptr,
                   std::string* error = nullptr);
// Makes the file hold exactly `bytes`: they are written to a file beside it,
// flushed to the disk, and that file then takes the old one's place, so a
// crash or a full disk never leaves the file half written. On failure the old
// file is untouched and `error`, when given, gets the system's reason (GBK).
bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// Makes the folder when it is missing (its parent must exist). True when a
// folder stands at the path afterwards; else `error`, when given, gets why.
// `made`, when given, tells whether this call made it.
bool MakeFolder(const std::string& path, std::string* error = nullptr, bool* made = nullptr);
// Removes the folder when it is empty; true when no folder stands at the path
// afterwards.
bool RemoveEmptyFolder(const std::string& path);
// Writes what the system still holds of the file out to the disk.
bool FlushFileToDisk(const std::string& path, std::string* error = nullptr);
// Tests only: while set, every FlushFileToDisk fails as on a full disk
// (kDiskFull), which no real disk in a test can be made to do on demand.
void FailFileFlushes(bool fail);
// The bytes a program may still write on the disk holding the folder; false
// when the system cannot tell.
bool FreeDiskBytes(const std::string& folder, uint64_t& bytes);
// The names (GBK) of the plain files directly in the folder; empty when it
// cannot be read.
std::vector<std::string> FileNamesIn(const std::string& folder);
// The size of a plain file and when it was last written, on the local clock
// (`nanoseconds`, when given, gets the part of that second, so two files
// written within one second still tell which came first); false when the
// system cannot tell.
bool FileFacts(const std::string& path, uint64_t& bytes, LocalDateTime& modified, int64_t* nanoseconds = nullptr);
// Gives the file another name in the same folder, replacing a file of that
// name in one step, so the new name never shows a half-made file.
bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// True when the file is gone afterwards (also when it was never there).
bool RemoveFile(const std::string& path);
// The folder of the running executable, without a trailing separator. Unlike
// the other paths here it is UTF-8, as the system names it (the plug-in and
// the simulator both use it, and only the plug-in speaks GBK).
std::string ExecutableDirectory();
// The path separator of this system.
char PathSeparator();

}  // namespace quorvel
