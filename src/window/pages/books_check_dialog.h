#pragma once
// "核对积分账" and the two corrections of the users' menu: the books check
// run at the operator's asking, its verdict shown with every user out of
// balance (balance, what the ledger adds up to, the difference), and the
// books put right after the operator saw exactly what will be written and
// said OK. Read and written on workers; asked and shown on the window's
// thread.
#include <functional>

#include "points/books_correction.h"
#include "window/pages/page_context.h"

namespace quorvel {

void ShowBooksCheck(PageContext& ctx);

// `corrected` runs on the window's thread once the books were put right.
void AskAndCorrectBooks(PageContext& ctx, BooksBy by, std::function<void()> corrected);

}  // namespace quorvel
