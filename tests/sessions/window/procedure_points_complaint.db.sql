-- own layout: the shop's tables with its ledger already in place, so 甲's
-- ledger keeps the times written here. 甲 topped up 10 yuan and spent 10
-- points on an order; 乙 paid the operator by hand and never topped up
-- through the robot, so he is no user yet.
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','甲','90','AA01');
INSERT INTO jfmx VALUES('wxid_u1','100','100','转账充值','10','2026年1月2日10时');
INSERT INTO jfmx VALUES('wxid_u1','-10','90','下单扣除','AA01','2026年1月2日11时');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','甲','加速','10','AA01','已完成','2026年1月2日11时');
