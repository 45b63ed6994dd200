INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','100');
INSERT INTO spxx VALUES('1','整单','10','pages/boost','code','ok','bad','[',']','wxid_f','开启');
INSERT INTO spxx VALUES('2','半单','5','pages/boost/half','code','ok','bad','[',']','wxid_f','开启');
