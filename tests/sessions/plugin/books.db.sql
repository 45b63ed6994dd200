INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_old','Old','300');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_half','Half','50.5');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUbooks0000001','100','未使用');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUbooks0000002','50.5','未使用');
INSERT INTO spxx VALUES('1','十积分','10','pages/ten','code','已完成','已失败','code:',',','wxid_f','开启');
