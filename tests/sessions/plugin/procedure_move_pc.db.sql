-- The tovu.db carried from the old computer, written by the first version:
-- no ledger yet. 甲's order AA01 failed while the file was held, and the
-- result waits in the carried tovu-kept-results.txt.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','甲','90','AA01');
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u2','乙','50','BB02');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','甲','加速','10','AA01','进行中','2026年1月2日11时');
INSERT INTO 订单列表 VALUES('wxid_u2','乙','加速','10','BB02','已完成','2026年1月2日12时');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUmove00000001','100','未使用');
