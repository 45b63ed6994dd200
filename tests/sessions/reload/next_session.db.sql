INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_b','B','7');
