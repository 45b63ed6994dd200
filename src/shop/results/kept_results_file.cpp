#include "shop/results/kept_results_file.h"

#include "platform/files.h"
#include "platform/never_destroyed.h"
#include "platform/random.h"
#include "platform/config_dir.h"

namespace quorvel {
namespace {

// Lines start with the format's mark; each text is written as hex digits of
// its bytes, so a code holding a tab or a line break cannot split a line.
constexpr char kLineMark[] = "R1";
constexpr char kHex[] = "0123456789abcdef";

std::string Path() { return CurrentConfigDir() + kKeptResultsFileName; }

// The file this process last appended a whole line to: it ends with one, and
// the next result need not read it to know. Call with PluginLock() held.
std::string& EndsWithWholeLine() {
  static NeverDestroyed<std::string> path;
  return path.Get();
}

std::string Hex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string Line(const KeptResult& f) {
  const OrderResult& r = f.result;
  return std::string(kLineMark) + " " + f.id + " " + (r.success ? "1" : "0") + " " + Hex(r.code) + " " +
         Hex(r.robotWxid) + " " + Hex(r.fromWxid) + " " + Hex(r.productName) + "\n";
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space - start));
    if (space == std::string::npos) return fields;
    start = space + 1;
  }
}

bool ParseLine(const std::string& line, KeptResult& f) {
  const std::vector<std::string> fields = Fields(line);
  if (fields.size() != 7 || fields[0] != kLineMark || fields[1].empty() || (fields[2] != "0" && fields[2] != "1"))
    return false;
  f.id = fields[1];
  f.result.success = fields[2] == "1";
  return FromHex(fields[3], f.result.code) && FromHex(fields[4], f.result.robotWxid) &&
         FromHex(fields[5], f.result.fromWxid) && FromHex(fields[6], f.result.productName);
}

}  // namespace

std::string NewKeptResultId() {
  unsigned char bytes[12];
  if (!SecureRandomBytes(bytes, sizeof bytes)) return "";
  return Hex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

bool AppendKeptResult(const KeptResult& kept, std::string& error) {
  const std::string path = Path();
  std::string line = Line(kept);
  // A line cut short by an earlier crash is ended first, so this one stands alone.
  if (EndsWithWholeLine() != path) {
    std::string bytes, readError;
    bool missing = false;
    if (ReadWholeFile(path, bytes, &missing, &readError) && !bytes.empty() && bytes.back() != '\n') line = "\n" + line;
  }
  EndsWithWholeLine().clear();
  if (!AppendToFile(path, line, &error) || !FlushFileToDisk(path, &error)) return false;
  EndsWithWholeLine() = path;
  return true;
}

bool ReadKeptResults(std::vector<KeptResult>& kept, std::string& error) {
  EndsWithWholeLine().clear();
  std::string bytes;
  bool missing = false;
  if (!ReadWholeFile(Path(), bytes, &missing, &error)) return missing;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string::npos) break;  // written when the crash came: never kept
    KeptResult f;
    if (ParseLine(bytes.substr(start, end - start), f)) kept.push_back(std::move(f));
    start = end + 1;
  }
  return true;
}

bool RewriteKeptResults(const std::vector<KeptResult>& kept, std::string& error) {
  if (kept.empty()) {
    EndsWithWholeLine().clear();
    if (RemoveFile(Path())) return true;
    error = "无法删除文件";
    return false;
  }
  std::string bytes;
  for (const KeptResult& k : kept) bytes += Line(k);
  EndsWithWholeLine().clear();
  return ReplaceFileContent(Path(), bytes, &error);
}

}  // namespace quorvel
