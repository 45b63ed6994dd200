-- Two results were kept in the file beside tovu.db. C1's order can end; C2's
-- status the file refuses to change (a trigger another tool left), so C2
-- stays kept. The file cannot be replaced: its temporary copy's name is taken
-- by a folder. What is applied is marked in tovu.db, so the log says the
-- file was not updated and nothing is applied twice.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','80','C2');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','好','坏','[',']','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C1','进行中','2026年1月2日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C2','进行中','2026年1月2日');
CREATE TRIGGER c2_refused BEFORE UPDATE OF 状态 ON 订单列表 WHEN OLD.邀请码='C2' BEGIN SELECT RAISE(ABORT,'refused'); END;
