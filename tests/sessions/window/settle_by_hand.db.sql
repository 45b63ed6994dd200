-- A shop whose fulfilment account went quiet. O1, the two SAME, O3 and O4
-- were taken before orders kept their robot; N2 was taken by wxid_bot3.
-- The users paid for them; wxid_gone was deleted since.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','90','SAME');
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u2','Bob','100','N2');
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u3','Cara','0','O3');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','O1','进行中','2026年1月2日3时4分5秒');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','SAME','已完成','2026年1月3日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','SAME','进行中','2026年1月4日');
INSERT INTO 订单列表 VALUES('wxid_u3','Cara','加速','10','O3','进行中','2026年1月5日');
INSERT INTO 订单列表 VALUES('wxid_gone','Gone','加速','10','O4','进行中','2026年1月6日');
INSERT INTO 订单列表 VALUES('wxid_u2','Bob','加速','10','N2','进行中','2026年1月7日');
CREATE TABLE IF NOT EXISTS ddjqr(ddid INTEGER PRIMARY KEY,yqm TEXT,wxid TEXT,jqr TEXT);
INSERT INTO ddjqr VALUES(6,'N2','wxid_u2','wxid_bot3');
