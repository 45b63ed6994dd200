-- A ledger an earlier run left; the balance raised since by another tool.
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','150');
INSERT INTO jfmx VALUES('wxid_u1','100','100','转账充值','1','2026年12月1日');
