-- Two users of an older file: the ledger opens with one 期初 row each.
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','甲','1095');
INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_rich','Rich','2147483600');
