-- own layout: the shop's tables with its ledger in place. Two orders of 2020
-- the fulfilment account never answered, each user charged 10 points.
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','甲','90','AA01');
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u2','乙','90','BB02');
INSERT INTO jfmx VALUES('wxid_u1','100','100','转账充值','10','2020年5月1日9时');
INSERT INTO jfmx VALUES('wxid_u1','-10','90','下单扣除','AA01','2020年5月1日9时30分');
INSERT INTO jfmx VALUES('wxid_u2','100','100','转账充值','10','2020年5月2日9时');
INSERT INTO jfmx VALUES('wxid_u2','-10','90','下单扣除','BB02','2020年5月2日9时30分');
INSERT INTO spxx VALUES('1','加速','10','pages/boost','code','已完成','已失败','code:',',','wxid_f','开启');
INSERT INTO 订单列表 VALUES('wxid_u1','甲','加速','10','AA01','进行中','2020年5月1日9时30分');
INSERT INTO 订单列表 VALUES('wxid_u2','乙','加速','10','BB02','进行中','2020年5月2日9时30分');
