CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u2','Bob','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u3','Cara','100');
INSERT INTO spxx VALUES('1','十积分','10','pages/ten','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO spxx VALUES('2','七积分','7','pages/seven','code','已完成','已失败','code:',',','wxid_f','开启');
