/*
  Version 2: visible card names are unique, and an element has one mission
  blank. Every window finds "the" card by its name, and of two clients
  saving a new blank at once the second must be refused by the key.

  Rows that would break the new keys are settled first: a repeated visible
  card name gets its card's ID appended (the oldest card keeps the name),
  and of several blanks of one element the newest stays. Both statements
  find nothing once the keys exist, and the DDL is guarded, so the step can
  run again. The indexes are created at commit, after the updates above.
*/

UPDATE DOCUMENT_CARD C
   SET NAME = SUBSTRING(NAME FROM 1 FOR 240) || ' (' || ID || ')'
 WHERE VISIBLE = 1
   AND EXISTS (SELECT 1 FROM DOCUMENT_CARD D
                WHERE D.VISIBLE = 1 AND D.NAME = C.NAME AND D.ID < C.ID);

DELETE FROM MISSION_BLANK B
 WHERE EXISTS (SELECT 1 FROM MISSION_BLANK O
                WHERE O.ELEMENT_ID = B.ELEMENT_ID AND O.ID > B.ID);

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                   WHERE RDB$INDEX_NAME = 'UQ_DOCUMENT_CARD_NAME')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UQ_DOCUMENT_CARD_NAME ON DOCUMENT_CARD
    COMPUTED BY (IIF(VISIBLE = 1, NAME, NULL))';

  IF (EXISTS (SELECT 1 FROM RDB$INDICES
               WHERE RDB$INDEX_NAME = 'IX_BLANK_ELEMENT')) THEN
    EXECUTE STATEMENT 'DROP INDEX IX_BLANK_ELEMENT';

  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                   WHERE RDB$INDEX_NAME = 'UQ_MISSION_BLANK_ELEMENT')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UQ_MISSION_BLANK_ELEMENT ON MISSION_BLANK (ELEMENT_ID)';
END^

SET TERM ; ^
