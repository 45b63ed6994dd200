INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','100');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUnull00000001','50','未使用');
INSERT INTO spxx VALUES('1','P','3','pages/p','code','ok','bad','[',']','wxid_f','开启');
