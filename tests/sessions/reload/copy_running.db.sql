-- About 120 MB: the copy taken at enable is still being written when the
-- session ends, and then holds the library a moment longer.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000)
INSERT INTO yhxx(wxid,name,jf) SELECT 'w'||i, hex(randomblob(500)), '1' FROM n;
