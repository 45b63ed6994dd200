-- Two orders in progress, each taken by wxid_bot1: the operator ends them by
-- hand right after saving new result texts, with no chat in between.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','80','N2');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','N1','进行中','2026年1月7日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','N2','进行中','2026年1月8日');
CREATE TABLE IF NOT EXISTS ddjqr(ddid INTEGER PRIMARY KEY,yqm TEXT,wxid TEXT,jqr TEXT);
INSERT INTO ddjqr VALUES(1,'N1','wxid_u1','wxid_bot1');
INSERT INTO ddjqr VALUES(2,'N2','wxid_u1','wxid_bot1');
