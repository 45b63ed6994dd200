#pragma once
// Finding rows of a list by a part of their texts. The operator's text is
// bound as a LIKE pattern, never spliced into the statement: "%" and "_" in
// it are matched as themselves, and ASCII letters match in either case (LIKE's
// own rule; other characters match exactly).
//
// A part in the middle of a text cannot be looked up in an index, so a search
// reads the whole table once; LIKE tests each row where it lies, without the
// copy that lower() and instr() would make of every text (bench/search_bench).
// At most kMaxFoundRows rows are listed, so the scan also stops early when a
// part is common.
#include <string>

#include "storage/db_error.h"
#include "window/controls/controls.h"

namespace quorvel {

// A search lists at most this many rows: it is for finding a few, and a part
// that a great many rows hold would take as long to list as the whole table.
inline constexpr size_t kMaxFoundRows = 1000;

// The escape character of the patterns, for "... LIKE ?1 ESCAPE '\'".
inline constexpr char kLikeEscape = '\\';

// The LIKE pattern of texts holding `part` (GBK), with %, _ and the escape
// character escaped; walked by characters, so a trail byte 0x5C of a
// double-byte character is left alone.
std::string ContainsPattern(const std::string& part);

// Runs `select` (a statement taking the pattern of `part` as ?1, ordered,
// without a LIMIT) for list rows as QueryListRows does, keeping the first
// kMaxFoundRows; `more` tells whether rows were left out. The failure when
// the statement could not run (`rows` then untouched).
DbResult FindListRows(const std::string& select, const std::string& part, int columns, ListRows& rows, bool& more);

// The operator's notice that only the first kMaxFoundRows `what` (用户, 订单)
// are listed.
std::string TooManyFound(const std::string& what);

}  // namespace quorvel
