-- Users and orders whose texts hold letters in both cases, LIKE's own
-- characters and a double-byte character whose second byte is "\" in GBK (淺).
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_Alice01','Alice','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_bob','鲍勃','20');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_c%_1','淺草','5');
INSERT INTO 订单列表 VALUES('wxid_Alice01','Alice','商品A','10','AB12cd','已完成','2026年1月2日');
INSERT INTO 订单列表 VALUES('wxid_bob','鲍勃','商品A','10','xy_9','已失败','2026年1月3日');
INSERT INTO 订单列表 VALUES('wxid_c%_1','淺草','商品B','5','QQ%1','进行中','2026年1月4日');
