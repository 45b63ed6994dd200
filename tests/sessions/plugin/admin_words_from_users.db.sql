-- own layout: the shop's tables with its ledger already in place, so the users' ledger rows
-- keep the times written here
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE INDEX IF NOT EXISTS idx_yhxx_wxid ON yhxx(wxid);
CREATE INDEX IF NOT EXISTS idx_yhxx_yqm ON yhxx(yqm);
CREATE INDEX IF NOT EXISTS idx_kmxx_km ON kmxx(km);
CREATE INDEX IF NOT EXISTS idx_order_code ON 订单列表(邀请码);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','90','C1');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u2','Bob','5');
INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_u1','100','100','转账充值','1','2026年1月2日10时');
INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_u1','-10','90','下单扣除','C1','2026年1月2日11时');
INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_u2','5','5','卡密充值','TOVUx','2026年1月3日');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','名称A','10','C1','进行中','待定');
INSERT INTO 订单列表 VALUES('wxid_u2','Bob','名称A','10','C2','进行中','待定');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','名称B','12','C2','进行中','待定');
INSERT INTO 订单列表 VALUES('wxid_u1','Alice','名称A','10','C3','已完成','2026年1月2日11时');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUa','100','未使用'),('TOVUb','50','未使用'),('TOVUc','100','未使用'),('TOVUx','5','已使用');
INSERT INTO spxx VALUES('1','名称A','10','pages/a','code','成功','失败','码:',',','wxid_f','开启');
