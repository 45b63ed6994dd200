-- Orders of 2020, long overdue whatever the hours, beside one taken today
-- (the local date of the run, as the plug-in writes it), one with a time no
-- one can read and some that have ended.
INSERT INTO 订单列表 VALUES('wxid_u1','甲','商品A','10','AB12','进行中','2020年5月1日9时30分');
INSERT INTO 订单列表 VALUES('wxid_u2','乙','商品A','10','CD34','已完成','2020年5月1日');
INSERT INTO 订单列表 VALUES('wxid_u1','甲','商品B','25','EF56','进行中',
  CAST(strftime('%Y','now','localtime') AS INTEGER)||'年'||CAST(strftime('%m','now','localtime') AS INTEGER)||'月'||
  CAST(strftime('%d','now','localtime') AS INTEGER)||'日');
INSERT INTO 订单列表 VALUES('wxid_u3','丙','商品B','25','GH78','进行中','五月一日');
INSERT INTO 订单列表 VALUES('wxid_u2','乙','商品A','10','JK90','已失败','2020年6月2日');
INSERT INTO 订单列表 VALUES('wxid_u3','丙','商品A','10','LM12','进行中','2020年12月31日23时59分59秒');
