-- own layout: the shop as the plug-in leaves it after a day's use (tables,
-- ledger and every index in place), so that nothing is left to add at open
-- while another program holds the file.
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
CREATE INDEX idx_jfmx_wxid ON jfmx(wxid);
CREATE INDEX idx_yhxx_wxid ON yhxx(wxid);
CREATE INDEX idx_yhxx_yqm ON yhxx(yqm);
CREATE INDEX idx_kmxx_km ON kmxx(km);
CREATE INDEX idx_order_code ON 订单列表(邀请码);
CREATE INDEX idx_jfmx_sj ON jfmx(sj,lx,bd,gl);
CREATE INDEX idx_jfmx_lx ON jfmx(lx,bd,gl);
CREATE INDEX idx_order_time ON 订单列表(时间,状态);
CREATE INDEX idx_order_status ON 订单列表(状态,时间);
-- A user with points and an order in progress, a product, an unused card key.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','U1','50','H1');
INSERT INTO jfmx VALUES('wxid_u1','50','50','期初','','2026年1月1日0时0分0秒');
INSERT INTO 订单列表 VALUES('wxid_u1','U1','P','3','H1','进行中','2026年1月1日0时0分0秒');
INSERT INTO spxx VALUES('1','P','3','pages/p','code','成功','失败','[',']','wxid_f','开启');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUheld00000001','100','未使用');
