#include "points/points_ledger.h"

namespace quorvel {

ListQuery LedgerList(const std::string& wxid) {
  return {"SELECT sj,lx,bd,ye,gl FROM jfmx WHERE wxid=? ORDER BY rowid DESC", {wxid}, 5};
}

}  // namespace quorvel
