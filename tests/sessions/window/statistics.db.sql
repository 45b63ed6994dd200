-- A shop whose rows were written today, yesterday, 3, 10 and 40 days ago
-- (local dates in the texts the plug-in writes, as "2026年1月2日9时").
CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT);
CREATE INDEX idx_jfmx_wxid ON jfmx(wxid);
CREATE TEMP TABLE d(n INTEGER, t TEXT);
INSERT INTO d SELECT n,
  CAST(strftime('%Y','now','localtime','-'||n||' days') AS INTEGER)||'年'||
  CAST(strftime('%m','now','localtime','-'||n||' days') AS INTEGER)||'月'||
  CAST(strftime('%d','now','localtime','-'||n||' days') AS INTEGER)||'日'
  FROM (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 3 UNION ALL SELECT 10 UNION ALL SELECT 40);
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','甲','1275');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u2','乙','30');
INSERT INTO jfmx SELECT 'wxid_u2','30','30','期初','',t FROM d WHERE n=40;
INSERT INTO jfmx SELECT 'wxid_u1','1000','1000','转账充值','100',t||'8时' FROM d WHERE n=40;
INSERT INTO jfmx SELECT 'wxid_u1','125','1125','转账充值','12.5',t FROM d WHERE n=3;
INSERT INTO jfmx SELECT 'wxid_u1','50','1175','卡密充值','TOVUkey1',t||'23时59分59秒' FROM d WHERE n=1;
INSERT INTO jfmx SELECT 'wxid_u1','100','1275','转账充值','10',t||'9时' FROM d WHERE n=0;
INSERT INTO jfmx SELECT 'wxid_u1','-10','1265','下单扣除','AB12',t||'9时5分' FROM d WHERE n=0;
INSERT INTO jfmx SELECT 'wxid_u1','10','1275','失败退款','AB12',t||'9时6分' FROM d WHERE n=0;
INSERT INTO 订单列表 SELECT 'wxid_u1','甲','商品A','10','CD34','进行中',t||'10时' FROM d WHERE n=0;
INSERT INTO 订单列表 SELECT 'wxid_u1','甲','商品A','10','AB12','已失败',t||'9时5分' FROM d WHERE n=10;
INSERT INTO 订单列表 SELECT 'wxid_u1','甲','商品A','10','EF56','已完成',t FROM d WHERE n=3;
INSERT INTO 订单列表 SELECT 'wxid_u1','甲','商品B','20','GH78','已完成',t FROM d WHERE n=40;
