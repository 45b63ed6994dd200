-- own layout: the shop's tables with its ledger already in place, so that a
-- trigger can refuse one ledger row: the refund of the order coded R1
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
CREATE INDEX idx_jfmx_wxid ON jfmx(wxid);
CREATE TRIGGER refuse_refund BEFORE INSERT ON jfmx WHEN NEW.lx='失败退款' AND NEW.gl='R1'
BEGIN SELECT RAISE(ABORT, 'refund refused'); END;
-- 100 opening points, 3 charged for R1, whose result is still to come.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','U','97','R1');
INSERT INTO jfmx VALUES('wxid_u1','100','100','期初','','2026年1月1日0时0分0秒');
INSERT INTO jfmx VALUES('wxid_u1','-3','97','下单扣除','R1','2026年1月1日0时0分0秒');
INSERT INTO 订单列表 VALUES('wxid_u1','U','P','3','R1','进行中','2026年1月1日0时0分0秒');
INSERT INTO spxx VALUES('1','P','3','pages/p','code','成功','失败','[',']','wxid_f','开启');
