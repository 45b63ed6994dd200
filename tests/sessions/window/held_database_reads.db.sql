INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','甲','100');
INSERT INTO spxx(spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt) VALUES('1','月卡','30','pages/vip','code','成功','失败','[',']','wxid_f','开启');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUaaaaaaaaaaaa','100','未使用');
INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) VALUES('wxid_u1','甲','月卡','30','abc','进行中','2026-01-01 11:00:00');
