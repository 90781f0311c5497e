-- The procedure that gives the layouts' account (LAYOUTMYSQLUSER) the reading role of one
-- company, run once by the server's administrator (as the README's "The server's accounts"
-- says), with the layouts' account's name and host in place of 'ovformatos'@'%' (twice: in the
-- procedure, where its quotes are doubled, and in the last line):
--
--     mariadb -u root < scripts/papeis.sql
--
-- The program calls it the first time a desk reads a layout's statement or a user query of a
-- company: CALL ovpapeis.papel_empresa(<company code>). It makes the role vrel<N>_leitura, which
-- may read the company's database (vrel<N>) and its restores' staging databases (vrel<N>_r...)
-- and nothing else, and grants it to the layouts' account, which holds no other right. The
-- procedure runs with its definer's rights (the administrator's), takes a number only, and
-- gives nothing but that role.

-- The procedure is read, and keeps, the mode of the session that makes it: a server set to
-- another (NO_BACKSLASH_ESCAPES would keep both backslashes before "_r%", ORACLE another syntax)
-- would make one that grants no staging database, or none.
SET SESSION sql_mode = '';
CREATE DATABASE IF NOT EXISTS ovpapeis;
DELIMITER //
CREATE OR REPLACE PROCEDURE ovpapeis.papel_empresa(IN codigo INT UNSIGNED)
SQL SECURITY DEFINER
BEGIN
  DECLARE papel VARCHAR(64) DEFAULT CONCAT('vrel', codigo, '_leitura');
  IF codigo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'codigo em falta';
  END IF;
  EXECUTE IMMEDIATE CONCAT('CREATE ROLE IF NOT EXISTS `', papel, '`');
  EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON `vrel', codigo, '`.* TO `', papel, '`');
  EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON `vrel', codigo, '\\_r%`.* TO `', papel, '`');
  EXECUTE IMMEDIATE CONCAT('GRANT `', papel, '` TO ''ovformatos''@''%''');
END//
DELIMITER ;
GRANT EXECUTE ON PROCEDURE ovpapeis.papel_empresa TO 'ovformatos'@'%';
