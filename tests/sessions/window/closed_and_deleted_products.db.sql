INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','80');
INSERT INTO spxx VALUES('1','开着的','10','pages/open','code','ok','bad','[',']','wxid_f','开启');
INSERT INTO spxx VALUES('2','关着的','10','pages/closed','code','ok','bad','[',']','wxid_g','关闭');
INSERT INTO spxx VALUES('3','要删的','10','pages/gone','code','ok','bad','[',']','wxid_h','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','关着的','10','AA01','进行中','2026年12月1日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','要删的','10','AA02','进行中','2026年12月1日');
