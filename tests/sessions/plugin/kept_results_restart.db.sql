-- The host died while tovu.db was held: three results were kept and filed
-- beside it. C3's refund was applied (and marked so) just before the crash,
-- which came before the file was rewritten; the last line was being written.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','80','C3');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','好','坏','[',']','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C1','进行中','2026年1月2日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C2','进行中','2026年1月2日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C3','已失败','2026年1月2日');
CREATE TABLE zcjg(id TEXT PRIMARY KEY);
INSERT INTO zcjg VALUES('c3c3c3c3c3c3c3c3c3c3c3c3');
