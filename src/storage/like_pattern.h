#pragma once
// Finding rows by a part of their texts. The operator's text is bound as a
// LIKE pattern, never spliced into a statement: "%" and "_" in it are matched
// as themselves, and ASCII letters match in either case (LIKE's own rule;
// other characters match exactly).
//
// A part in the middle of a text cannot be looked up in an index, so such a
// search reads the whole table once; LIKE tests each row where it lies,
// without the copy that lower() and instr() would make of every text
// (bench/search_bench). A LIMIT stops the scan early when a part is common.
#include <string>

namespace quorvel {

// The escape character of the patterns, for "... LIKE ?1 ESCAPE '\'".
inline constexpr char kLikeEscape = '\\';

// The LIKE pattern of texts holding `part` (GBK), with %, _ and the escape
// character escaped; walked by characters, so a trail byte 0x5C of a
// double-byte character is left alone.
std::string ContainsPattern(const std::string& part);

}  // namespace quorvel
