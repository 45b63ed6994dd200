INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Alice','5');
