/*
 * Draws one page of the plug-in's window as plain terminal text. A constant table lists the
 * controls of each page, and RenderPage asks the caller's ControlReader for the present state of
 * each one as JSON. The keys of that answer, together with the table's note flag, decide whether a
 * control appears as a list, a label, a check box, a combo box or a text box. Widths are counted
 * in terminal columns, not bytes, so that Chinese and ASCII text line up.
 */
#include "window_view.h"

#include <algorithm>
#include <vector>

namespace quorvel::sim {
namespace {

// What each page holds, in reading order: a caption for each box, the lists
// with their column headers, the combo boxes with their items.
struct Shown {
  // Empty for lists and labels; a label's text then still starts in the value column, because the
  // empty caption is padded.
  const char* caption;
  // Handed to the ControlReader as it stands, so it has to be the name the reader knows the
  // control by.
  const char* control;
  std::vector<const char*> columns;  // a list's headers, or a combo box's items
  bool note = false;                 // a label: its text shown as it reads, on one line
};

struct Page {
  const char* caption;
  std::vector<Shown> controls;
};

// Built once, on the first call. A page's position is its number for PageCaption and RenderPage (0
// is 基础配置, 4 is 订单列表), and a combo box's items must stand in the order of the indexes the window
// reports.
const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      {"基础配置",
       {{"管理员ID", "编辑框_管理员id", {}},
        {"积分比例", "编辑框_积分比例", {}},
        {"发卡地址", "编辑框_发卡地址", {}},
        {"拉群关键词", "编辑框_拉群关键词", {}},
        {"指定拉群ID", "编辑框_拉群ID", {}},
        {"添加好友回复", "编辑框_添加好友回复", {}},
        {"", "透明标签_添加好友回复可用", {}, true},
        {"帮助回复", "编辑框_帮助回复", {}},
        {"", "透明标签_帮助回复可用", {}, true},
        {"充值回复", "编辑框_充值回复", {}},
        {"", "透明标签_充值回复可用", {}, true},
        {"订单开始回复", "编辑框_订单开始回复", {}},
        {"", "透明标签_订单开始回复可用", {}, true},
        {"订单成功回复", "编辑框_订单成功回复", {}},
        {"", "透明标签_订单成功回复可用", {}, true},
        {"订单失败回复", "编辑框_订单失败回复", {}},
        {"", "透明标签_订单失败回复可用", {}, true},
        {"是否自动收款", "选择框_自动收款", {}},
        {"自动同意好友", "选择框_同意好友", {}},
        {"关键词拉群", "选择框_关键词拉群", {}},
        {"订单超时（小时）", "编辑框_订单超时小时", {}}}},
      {"用户信息",
       {{"", "超级列表框_用户", {"序号", "微信id", "微信昵称", "用户积分", "用户状态", "备注"}}}},
      {"商品信息",
       {{"", "超级列表框_商品",
         {"序号", "商品id", "商品名称", "商品价格", "小程序标识", "邀请码参数", "成功标识", "失败标识", "邀请码左",
          "邀请码右", "对接wxid", "状态"}},
        {"商品ID", "编辑框_商品id", {}},
        {"商品名称", "编辑框_商品名称", {}},
        {"商品价格", "编辑框_商品价格", {}},
        {"程序标识", "编辑框_程序标识", {}},
        {"邀请码参数", "编辑框_邀请码参数", {}},
        {"成功标识", "编辑框_成功标识", {}},
        {"失败标识", "编辑框_失败标识", {}},
        {"邀请码左", "编辑框_邀请码左", {}},
        {"邀请码右", "编辑框_邀请码右", {}},
        {"对接wxid", "编辑框_对接wxid", {}}}},
      {"卡密信息",
       {{"", "超级列表框_卡密", {"序号", "卡密", "面额", "状态", "微信id", "微信昵称"}},
        {"生成: 面额", "编辑框_卡密面额", {}},
        {"生成: 数量", "编辑框_生成卡密数量", {}},
        {"查询: 条件", "组合框_卡密状态", {"全部", "已使用", "未使用"}},
        {"查询: 面额", "编辑框_查询面额", {}}}},
      {"订单列表",
       {{"", "超级列表框_订单",
         {"序号", "微信id", "微信昵称", "订单名称", "单价", "邀请码", "订单状态", "订单创建时间"}},
        {"订单状态", "组合框_订单状态", {"全部订单", "进行中订单", "已完成订单", "已失败订单", "超时订单"}}}},
  };
  return pages;
}

// Columns on a terminal: a Chinese character takes two, other UTF-8
// sequences one.
size_t DisplayWidth(const std::string& text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The first byte of a UTF-8 sequence tells its length. Sequences of three or four bytes count
    // as two columns, so "商品ID" is 8 bytes but 6 columns wide.
    size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    width += length >= 3 ? 2 : 1;
    i += length;
  }
  return width;
}

std::string Padded(const std::string& text, size_t width) {
  size_t shown = DisplayWidth(text);
  // The comparison keeps the unsigned subtraction from wrapping when the text is already wider;
  // such a text is returned uncut.
  return text + std::string(width > shown ? width - shown : 0, ' ');
}

// One line: line breaks shown as ⏎, long texts cut.
std::string OneLine(const std::string& text, size_t limit = 60) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Skips the second half of a "\r\n" pair, so that it gives one ⏎ and not two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "⏎";
    } else {
      out += text[i];
    }
  }
  if (DisplayWidth(out) <= limit) return out;
  std::string cut;
  for (size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Holds back a column for the "…" and moves on by whole sequences, so no character is split.
    // With a limit of 24, thirteen Chinese characters measure 26; the twelfth would reach 24, past
    // 23, so eleven are kept.
    if (DisplayWidth(cut) + (length >= 3 ? 2 : 1) > limit - 1) break;
    cut.append(out, i, length);
    i += length;
  }
  return cut + "…";
}

std::string Table(const std::vector<const char*>& headers, const Json& rows, size_t maxRows) {
  std::vector<std::vector<std::string>> cells;
  cells.emplace_back(headers.begin(), headers.end());
  // Anything but an array counts as no rows and ends in the "(no rows)" line.
  size_t total = rows.is_array() ? rows.size() : 0;
  for (size_t r = 0; r < total && r < maxRows; ++r) {
    std::vector<std::string> row;
    // A cell that is not a string is shown empty, since get<std::string>() would throw on it.
    for (const Json& cell : rows[r]) row.push_back(OneLine(cell.is_string() ? cell.get<std::string>() : "", 24));
    // Gives every row exactly one cell per header: short rows gain empty cells, long ones lose the
    // surplus. Without it a long row would index past the end of `widths`.
    row.resize(headers.size());
    cells.push_back(std::move(row));
  }
  // The header row is measured too, so a column is never narrower than its header, even with no
  // rows.
  std::vector<size_t> widths(headers.size(), 0);
  for (const auto& row : cells)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  std::string out;
  for (size_t r = 0; r < cells.size(); ++r) {
    std::string line = "    ";
    for (size_t c = 0; c < cells[r].size(); ++c) line += (c ? " | " : "") + Padded(cells[r][c], widths[c]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
    if (r == 0) {
      std::string rule = "    ";
      // "-+-" is as wide as the " | " between cells, so the crosses fall under the bars: widths 4
      // and 6 give "-----+-------".
      for (size_t c = 0; c < widths.size(); ++c) rule += (c ? "-+-" : "") + std::string(widths[c], '-');
      out += rule + "\n";
    }
  }
  if (total == 0) out += "    (no rows)\n";
  // `total` counts the rows left out as well: 120 rows with a maxRows of 50 give "... 70 more rows
  // (120 in all)".
  if (total > maxRows) out += "    ... " + std::to_string(total - maxRows) + " more rows (" + std::to_string(total) + " in all)\n";
  return out;
}

}  // namespace

std::string PageCaption(int page) {
  const auto& pages = Pages();
  // The sign is tested before the cast, which would turn -1 into a huge index; a number outside
  // the table gives an empty caption.
  return page >= 0 && static_cast<size_t>(page) < pages.size() ? pages[static_cast<size_t>(page)].caption : "";
}

std::string RenderPage(int page, const ControlReader& read, size_t maxRows) {
  const auto& pages = Pages();
  if (page < 0 || static_cast<size_t>(page) >= pages.size()) return "";
  std::string out;
  // Measured over the whole page before anything is read, so the value column stays put even when
  // some controls are skipped. On 基础配置 it is 16, from "订单超时（小时）".
  size_t captionWidth = 0;
  for (const Shown& shown : pages[static_cast<size_t>(page)].controls)
    captionWidth = std::max(captionWidth, DisplayWidth(shown.caption));
  for (const Shown& shown : pages[static_cast<size_t>(page)].controls) {
    Json answer;
    // A control the reader cannot supply leaves no line, and the rest of the page is still drawn.
    if (!read(shown.control, answer)) continue;
    if (answer.contains("rows")) {
      // Lists have no caption in the table, so the control's own name serves as the heading.
      out += "  " + std::string(shown.control) + "\n" + Table(shown.columns, answer["rows"], maxRows);
      continue;
    }
    std::string value;
    if (shown.note) {
      std::string text = answer.contains("text") && answer["text"].is_string() ? answer["text"].get<std::string>() : "";
      // A label's line breaks are dropped without a ⏎, and its text is neither cut nor bracketed,
      // unlike that of a text box.
      text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
      value = text;
    } else if (answer.contains("checked")) {
      // A value that is not a boolean shows as unchecked.
      value = answer["checked"].is_boolean() && answer["checked"].get<bool>() ? "[x]" : "[ ]";
    } else if (answer.contains("index")) {
      int index = answer["index"].is_number_integer() ? answer["index"].get<int>() : -1;
      // An index of -1, or one beyond the listed items, shows as "(none)"; 2 in 组合框_卡密状态 shows
      // 未使用.
      value = index >= 0 && static_cast<size_t>(index) < shown.columns.size()
                  ? std::string("▾ ") + shown.columns[static_cast<size_t>(index)]
                  : "▾ (none)";
    } else {
      // The fallback for every other answer; the brackets keep an empty box visible as "[]".
      value = "[" + OneLine(answer.contains("text") && answer["text"].is_string() ? answer["text"].get<std::string>() : "") + "]";
    }
    out += "  " + Padded(shown.caption, captionWidth) + "  " + value + "\n";
  }
  return out;
}

}  // namespace quorvel::sim
