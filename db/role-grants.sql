/*
  Applied after the upgrade steps by create-db.sh and upgrade-db.sh, so a
  later step's tables, generators and procedures are granted without the
  step having to remember it. Idempotent.
*/

/*
  The role of personal server accounts: reading and writing ORVELIN's tables,
  its generators and procedures, nothing else (no DDL: that stays with the
  database's owner). The engine lets a procedure or trigger do what either it
  or the calling user may, so the role's grants cover them too. Derived from
  the system tables, so nothing is forgotten; safe to run again.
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
