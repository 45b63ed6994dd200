/*
 * Makes a plain function pointer callable from SQL with one argument. Registration boxes the
 * pointer in a heap object that SQLite keeps as user data; each SQL call fetches it from there,
 * and the destroyer frees it.
 */
#include "storage/integer_function.h"

#include <sqlite3.h>

#include <memory>

#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

struct IntegerFunction {
  Utf8ToInteger function;
};

void CallIntegerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  const auto* f = static_cast<const IntegerFunction*>(sqlite3_user_data(context));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  // Asked for after the text: sqlite3_value_text may convert the value to UTF-8, and the length
  // must be that of the converted bytes.
  const auto bytes = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
  sqlite3_result_int64(context, f->function(text ? std::string_view(text, bytes) : std::string_view()));
}

void DestroyIntegerFunction(void* f) {
  const std::unique_ptr<IntegerFunction> owned(static_cast<IntegerFunction*>(f));
}

}  // namespace

DbResult RegisterIntegerFunction(SqliteDB& db, const char* name, Utf8ToInteger function) {
  if (!db.IsOpen()) return NotOpenError();
  if (!function) return UnexplainedError();
  // SQLite owns it from here: it calls the destroyer when the function is
  // replaced or the connection closes, and also when registering fails.
  IntegerFunction* owned = std::make_unique<IntegerFunction>(IntegerFunction{function}).release();
  // The argument count of 1 is what lets the callback read argv[0] without checking how many it
  // was given.
  if (sqlite3_create_function_v2(db.Handle(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, owned,
                                 CallIntegerFunction, nullptr, nullptr, DestroyIntegerFunction) != SQLITE_OK)
    return FailureOf(db.Handle());
  return {};
}

}  // namespace quorvel
