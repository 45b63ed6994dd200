-- A ledger an earlier run left, rows and all.
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
CREATE INDEX idx_jfmx_wxid ON jfmx(wxid);
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','甲','1095');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u2','乙','0');
INSERT INTO jfmx VALUES('wxid_u1','100','100','期初','','2026年1月1日');
INSERT INTO jfmx VALUES('wxid_u2','250','250','转账充值','2.5','2026年1月1日8时');
INSERT INTO jfmx VALUES('wxid_u1','1000','1100','转账充值','10','2026年1月2日9时30分');
INSERT INTO jfmx VALUES('wxid_u1','-10','1090','下单扣除','AB12','2026年1月2日10时0分5秒');
INSERT INTO jfmx VALUES('wxid_u1','10','1100','失败退款','AB12','2026年1月3日');
INSERT INTO jfmx VALUES('wxid_u1','-5','1095','下单扣除','CD34','2026年1月3日1时');
INSERT INTO jfmx VALUES('wxid_u2','-250','0','下单扣除','EF56','2026年1月4日');
