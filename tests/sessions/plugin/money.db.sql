INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_rich','Rich','2147483600');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUexact0000001','47','未使用');
INSERT INTO kmxx(km,mr,zt) VALUES('TOVUpast00000001','99999999999','未使用');
