-- own layout: the shop's tables with its ledger in place, and a trigger that
-- refuses the refund of H1, standing for a tovu.db that cannot be written
-- just when the result comes: the result is kept in tovu-kept-results.txt,
-- and the stop for the uninstall leaves it there to be carried.
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
CREATE TRIGGER refuse_refund BEFORE INSERT ON jfmx WHEN NEW.lx='失败退款' AND NEW.gl='H1'
BEGIN SELECT RAISE(ABORT, 'refund refused'); END;
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','甲','47','H1');
INSERT INTO jfmx VALUES('wxid_u1','50','50','期初','','2026年1月1日');
INSERT INTO jfmx VALUES('wxid_u1','-3','47','下单扣除','H1','2026年1月1日9时');
INSERT INTO 订单列表 VALUES('wxid_u1','甲','P','3','H1','进行中','2026年1月1日9时');
INSERT INTO spxx VALUES('1','P','3','pages/p','code','成功','失败','[',']','wxid_f','开启');
