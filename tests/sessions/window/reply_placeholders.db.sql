-- A user with points and one product, so that both orders start and end.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Nick','100','');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','已完成','已失败','code:',',','wxid_f','开启');
