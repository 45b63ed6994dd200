INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','90','');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','好','坏','[',']','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C1','进行中','2099年1月2日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','加速','10','C2','进行中','2099年1月2日');
