-- Near the limit: a key of 100 does not fit until an order has spent 100.
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_rich','Rich','2147483600');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUlimit0000001','100','未使用');
INSERT INTO spxx VALUES('1','P','100','pages/p','code','成功','失败','[',']','wxid_f','开启');
