-- own layout: a file of some other program, without the shop's tables, which
-- the plug-in must leave as it is
CREATE TABLE other(x TEXT);
INSERT INTO other VALUES('kept');
