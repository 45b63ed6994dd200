INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','90');
INSERT INTO spxx VALUES('1','名称A','10','pages/a','code','成功','失败','码:',',','wxid_f','开启');
INSERT INTO spxx VALUES('2','名称B','12.5','pages/b','code','成功','失败','码:',',','wxid_f','开启');
INSERT INTO spxx VALUES('3','名称C','30','pages/c','code','成功','失败','码:',',','wxid_f','关闭');
