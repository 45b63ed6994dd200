-- A user who topped up 10 before this start: the copy taken at enable holds
-- that balance however soon the session's first line comes after it.
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','甲','1000');
INSERT INTO jfmx VALUES('wxid_u1','1000','1000','转账充值','10','2026年12月1日');
