INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','90','');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','好','坏','[',']','wxid_f','开启');
