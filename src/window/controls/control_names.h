#pragma once
// The names of the management window's controls that its code asks for, and
// the columns it reads of each list. Every name is the layout's own (tests
// check each against ManagementWindowLayout and the side windows' layouts), so
// a name cannot be misspelt in one place and right in another.
#include <cstddef>

namespace quorvel {
namespace ctl {

// Page 0, "基础配置".
inline constexpr char kAdminIdBox[] = "编辑框_管理员id";
inline constexpr char kPointsRatioBox[] = "编辑框_积分比例";
inline constexpr char kCardShopAddressBox[] = "编辑框_发卡地址";
inline constexpr char kGroupKeywordBox[] = "编辑框_拉群关键词";
inline constexpr char kGroupIdBox[] = "编辑框_拉群ID";
inline constexpr char kOrderTimeoutBox[] = "编辑框_订单超时小时";
inline constexpr char kGreetingReplyBox[] = "编辑框_添加好友回复";
inline constexpr char kHelpReplyBox[] = "编辑框_帮助回复";
inline constexpr char kTopUpReplyBox[] = "编辑框_充值回复";
inline constexpr char kOrderStartReplyBox[] = "编辑框_订单开始回复";
inline constexpr char kOrderSuccessReplyBox[] = "编辑框_订单成功回复";
inline constexpr char kOrderFailureReplyBox[] = "编辑框_订单失败回复";
inline constexpr char kGreetingReplyHint[] = "透明标签_添加好友回复可用";
inline constexpr char kHelpReplyHint[] = "透明标签_帮助回复可用";
inline constexpr char kTopUpReplyHint[] = "透明标签_充值回复可用";
inline constexpr char kOrderStartReplyHint[] = "透明标签_订单开始回复可用";
inline constexpr char kOrderSuccessReplyHint[] = "透明标签_订单成功回复可用";
inline constexpr char kOrderFailureReplyHint[] = "透明标签_订单失败回复可用";
inline constexpr char kAutoCollectCheck[] = "选择框_自动收款";
inline constexpr char kAcceptFriendsCheck[] = "选择框_同意好友";
inline constexpr char kGroupKeywordCheck[] = "选择框_关键词拉群";
inline constexpr char kNotifyAdminCheck[] = "选择框_通知管理员";
inline constexpr char kSaveResultLabel[] = "标签_保存结果";
inline constexpr char kLoadDefaultsButton[] = "按钮_载入默认配置";
inline constexpr char kSaveSettingsButton[] = "按钮_保存配置";
inline constexpr char kBackUpNowButton[] = "按钮_立即备份";
inline constexpr char kRestoreBackupButton[] = "按钮_恢复备份";

// Page 1, "用户信息".
inline constexpr char kUsersList[] = "超级列表框_用户";

// Page 2, "商品信息".
inline constexpr char kProductsList[] = "超级列表框_商品";
inline constexpr char kProductIdBox[] = "编辑框_商品id";
inline constexpr char kProductNameBox[] = "编辑框_商品名称";
inline constexpr char kProductPriceBox[] = "编辑框_商品价格";
inline constexpr char kMiniProgramMarkBox[] = "编辑框_程序标识";
inline constexpr char kCodeParameterBox[] = "编辑框_邀请码参数";
inline constexpr char kSuccessMarkBox[] = "编辑框_成功标识";
inline constexpr char kFailureMarkBox[] = "编辑框_失败标识";
inline constexpr char kCodeLeftBox[] = "编辑框_邀请码左";
inline constexpr char kCodeRightBox[] = "编辑框_邀请码右";
inline constexpr char kFulfilmentWxidBox[] = "编辑框_对接wxid";
inline constexpr char kAddProductButton[] = "按钮_添加商品";
inline constexpr char kSaveProductButton[] = "按钮_保存修改";

// Page 3, "卡密信息".
inline constexpr char kCardKeysList[] = "超级列表框_卡密";
inline constexpr char kCardKeyFaceValueBox[] = "编辑框_卡密面额";
inline constexpr char kCardKeyCountBox[] = "编辑框_生成卡密数量";
inline constexpr char kGenerateCardKeysButton[] = "按钮_生成卡密";
inline constexpr char kCardKeyStatusBox[] = "组合框_卡密状态";
inline constexpr char kCardKeyQueryFaceValueBox[] = "编辑框_查询面额";
inline constexpr char kQueryCardKeysButton[] = "按钮_查询卡密";

// Page 4, "订单列表".
inline constexpr char kOrdersList[] = "超级列表框_订单";
inline constexpr char kOrderStatusBox[] = "组合框_订单状态";

// The points ledger window.
inline constexpr char kLedgerUserLabel[] = "标签_积分明细用户";
inline constexpr char kLedgerList[] = "超级列表框_积分明细";

// The figures window.
inline constexpr char kFiguresList[] = "超级列表框_经营统计";
inline constexpr char kPointsHeldLabel[] = "标签_积分负债";
inline constexpr char kIncomeChart[] = "图表_近30日转账收入";


// The restore window.
inline constexpr char kRestoreHintLabel[] = "标签_恢复备份说明";
inline constexpr char kBackupsList[] = "超级列表框_备份";
inline constexpr char kRestoreSelectedButton[] = "按钮_恢复所选备份";

}  // namespace ctl

// Column indexes of the lists, counted as the list shows them: column 0 is
// the row's position, the texts read follow it.
namespace col {

namespace users {  // ctl::kUsersList
inline constexpr int kWxid = 1;
inline constexpr int kNickname = 2;
inline constexpr std::size_t kCount = 6;
}  // namespace users

namespace products {  // ctl::kProductsList
inline constexpr int kId = 1;
inline constexpr int kStatus = 11;
inline constexpr std::size_t kCount = 12;
}  // namespace products

namespace card_keys {  // ctl::kCardKeysList
inline constexpr int kKey = 1;
}  // namespace card_keys

namespace orders {  // ctl::kOrdersList; the rowid is each row's hidden key
inline constexpr int kWxid = 1;
inline constexpr int kNickname = 2;
inline constexpr int kCode = 5;
inline constexpr std::size_t kCount = 8;
}  // namespace orders

}  // namespace col
}  // namespace quorvel
