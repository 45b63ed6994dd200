-- A ledger an earlier run left, rows and all.
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_ok','Ok','100');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_edited','Edited','50');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_running','Running','30');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_nobooks','NoBooks','5');
INSERT INTO jfmx VALUES('wxid_ok','100','100','期初','','2026年1月1日');
INSERT INTO jfmx VALUES('wxid_edited','40','40','期初','','2026年1月1日');
INSERT INTO jfmx VALUES('wxid_running','10','10','转账充值','0.1','2026年1月1日');
INSERT INTO jfmx VALUES('wxid_running','20','25','卡密充值','TOVUx','2026年1月1日');
INSERT INTO jfmx VALUES('wxid_gone','5','5','转账充值','0.05','2026年1月1日');
