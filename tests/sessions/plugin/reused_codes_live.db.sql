INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u2','Bob','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u3','Cara','100');
INSERT INTO spxx VALUES('1','十积分','10','pages/ten','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO spxx VALUES('2','七积分','7','pages/seven','code','已完成','已失败','code:',',','wxid_f','开启');
