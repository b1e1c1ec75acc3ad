/* Personal server accounts and login throttling. */

/* Set for a user who got a default password: the login asks for a new one. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'USERS' AND RDB$FIELD_NAME = 'MUST_CHANGE_PASSWORD')) THEN
    EXECUTE STATEMENT 'ALTER TABLE USERS ADD MUST_CHANGE_PASSWORD INTEGER DEFAULT 0';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LOGIN_THROTTLE')) THEN
    EXECUTE STATEMENT 'CREATE TABLE LOGIN_THROTTLE (
        LOGIN        VARCHAR(64) NOT NULL,
        FAILURES     INTEGER DEFAULT 0 NOT NULL,
        LAST_FAILURE TIMESTAMP,
        LOCKED_UNTIL TIMESTAMP,
        CONSTRAINT PK_LOGIN_THROTTLE PRIMARY KEY (LOGIN))';
END^
SET TERM ; ^

/*
  The role of personal server accounts: reading and writing ORVELIN's tables,
  its generators and procedures, nothing else (no DDL: that stays with the
  database's owner). The engine lets a procedure or trigger do what either it
  or the calling user may, so the role's grants cover them too. Derived from
  the system tables, so nothing is forgotten; safe to run again after any
  later step that adds tables, generators or procedures.
*/
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE N VARCHAR(63);
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'ORVELIN')) THEN
    EXECUTE STATEMENT 'CREATE ROLE ORVELIN';
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1 INTO :N DO
    EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || N || '" TO ROLE ORVELIN';
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1 INTO :N DO
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || N || '" TO ROLE ORVELIN';
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1 INTO :N DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || N || '" TO ROLE ORVELIN';
END^
SET TERM ; ^
