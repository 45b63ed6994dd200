-- own layout: the shop's tables with its ledger already in place, so that a
-- trigger can refuse one ledger row: the charge of the order coded FAILCHARGE
CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT);
CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT);
CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT);
CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT);
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
CREATE INDEX idx_jfmx_wxid ON jfmx(wxid);
CREATE TRIGGER refuse_charge BEFORE INSERT ON jfmx WHEN NEW.lx='下单扣除' AND NEW.gl='FAILCHARGE'
BEGIN SELECT RAISE(ABORT, 'charge refused'); END;
-- Two rows for one wxid: the first is the user's, the one the books count.
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_dup','First','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_dup','Second','500');
-- One point short of the limit, with an order of 3 in progress.
INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_top','Top','2147483646','TOP1');
INSERT INTO 订单列表 VALUES('wxid_top','Top','P','3','TOP1','进行中','2026年1月1日0时0分0秒');
-- Two points short of the limit, ordering a product of negative price.
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_near','Near','2147483645');
INSERT INTO jfmx VALUES('wxid_dup','100','100','期初','','2026年1月1日0时0分0秒');
INSERT INTO jfmx VALUES('wxid_top','2147483646','2147483646','期初','','2026年1月1日0时0分0秒');
INSERT INTO jfmx VALUES('wxid_near','2147483645','2147483645','期初','','2026年1月1日0时0分0秒');
INSERT INTO spxx VALUES('1','P','3','pages/p','code','成功','失败','[',']','wxid_f','开启');
INSERT INTO spxx VALUES('2','Neg','-5','pages/neg','code','NEGOK','NEGBAD','[',']','wxid_g','开启');
-- A face value below the 32-bit range.
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUneg000000001','-3000000000','未使用');
