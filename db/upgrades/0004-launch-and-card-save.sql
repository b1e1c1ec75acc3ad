/* The card designer's save and the launch of a process, each as one request. */

/* ===================================================================== */
/* Operations that run as one request to the server. The client sends a  */
/* block that only calls these, once per row, so each rule lives here.    */
/* ===================================================================== */

SET TERM ^ ;

/*
  One field of a card as the designer saves it, at its position: a stored
  row (OBJECT_ID > 0) is rewritten, a new one inserted. What the field's kind
  does not use is stored as NULL: a width for a date, a default text for
  anything but a line or a memo, the list settings for anything but a list.
*/
CREATE OR ALTER PROCEDURE SAVE_CARD_OBJECT (
    CARD_ID            INTEGER,
    OBJECT_ID          INTEGER,
    PLACE_ITEM         INTEGER,
    OBJECT_TYPE        INTEGER,
    OBJECT_CAPTION     VARCHAR(255),
    OBJECT_STAR        INTEGER,
    OBJECT_WIDTH       INTEGER,
    OBJECT_DATA_LINK   INTEGER,
    TEXT_DEFAULT_VALUE BLOB SUB_TYPE TEXT,
    COMBO_DEFAULT_ID   INTEGER,
    ADD_DATA           INTEGER,
    SORT_DATA          INTEGER)
RETURNS (ID INTEGER)
AS
BEGIN
  IF (OBJECT_TYPE = 8) THEN
    OBJECT_WIDTH = NULL;
  IF (OBJECT_TYPE NOT IN (1, 2)) THEN
    TEXT_DEFAULT_VALUE = NULL;
  IF (OBJECT_TYPE <> 3) THEN
  BEGIN
    OBJECT_DATA_LINK = NULL;
    COMBO_DEFAULT_ID = NULL;
    ADD_DATA = NULL;
    SORT_DATA = NULL;
  END
  IF (OBJECT_ID > 0) THEN
  BEGIN
    UPDATE DOCUMENT_CARD_OBJECT SET PLACE_ITEM = :PLACE_ITEM, OBJECT_TYPE = :OBJECT_TYPE,
        OBJECT_CAPTION = :OBJECT_CAPTION, OBJECT_STAR = :OBJECT_STAR, OBJECT_WIDTH = :OBJECT_WIDTH,
        OBJECT_DATA_LINK = :OBJECT_DATA_LINK, TEXT_DEFAULT_VALUE = :TEXT_DEFAULT_VALUE,
        COMBO_DEFAULT_ID = :COMBO_DEFAULT_ID, ADD_DATA = :ADD_DATA, SORT_DATA = :SORT_DATA
      WHERE ID = :OBJECT_ID;
    ID = OBJECT_ID;
  END
  ELSE
    INSERT INTO DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION,
        OBJECT_STAR, OBJECT_WIDTH, OBJECT_DATA_LINK, TEXT_DEFAULT_VALUE, COMBO_DEFAULT_ID, ADD_DATA,
        SORT_DATA)
      VALUES (:CARD_ID, :PLACE_ITEM, :OBJECT_TYPE, :OBJECT_CAPTION, :OBJECT_STAR, :OBJECT_WIDTH,
        :OBJECT_DATA_LINK, :TEXT_DEFAULT_VALUE, :COMBO_DEFAULT_ID, :ADD_DATA, :SORT_DATA)
      RETURNING ID INTO :ID;
END^

/* A field removed in the designer: its row stays for the documents made with it. */
CREATE OR ALTER PROCEDURE HIDE_CARD_OBJECT (OBJECT_ID INTEGER)
AS
BEGIN
  UPDATE DOCUMENT_CARD_OBJECT SET ACTUAL = 0 WHERE ID = :OBJECT_ID;
END^

/* The read right on KEYWORD for a status: one row per status and keyword. */
CREATE OR ALTER PROCEDURE GRANT_READ (STATUS_ID INTEGER, KEYWORD VARCHAR(100))
AS
BEGIN
  UPDATE OR INSERT INTO ACCESS (STATUS_ID, KEYWORD, TO_READ) VALUES (:STATUS_ID, :KEYWORD, 1)
    MATCHING (STATUS_ID, KEYWORD);
END^

/*
  Locks the document's row to the end of the transaction and reads it again:
  its status while it is still a project (never registered, neither cancelled
  nor archived), -1 otherwise.
*/
CREATE OR ALTER PROCEDURE LOCK_PROJECT (DOCUMENT_ID INTEGER)
RETURNS (STATUS INTEGER)
AS
DECLARE FOUND INTEGER = 0;
DECLARE REGISTERED TIMESTAMP;
BEGIN
  FOR SELECT COALESCE(D.STATUS, 0), D.REGISTER_DATETIME FROM DOCUMENT D WHERE D.ID = :DOCUMENT_ID
      WITH LOCK INTO :STATUS, :REGISTERED DO
    FOUND = 1;
  IF (FOUND = 0 OR REGISTERED IS NOT NULL OR STATUS = 7) THEN
    STATUS = -1;
END^

/* One element of a process's launch list; a dispatch to the archive has no live row. */
CREATE OR ALTER PROCEDURE WRITE_LAUNCH_ELEMENT (
    PROCESS_ID   INTEGER,
    PLACE_ITEM   INTEGER,
    ELEMENT_TYPE INTEGER,
    LIVE_ID      INTEGER,
    TITLE        VARCHAR(255))
AS
BEGIN
  IF (ELEMENT_TYPE = 8) THEN
    LIVE_ID = NULL;
  INSERT INTO PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE)
    VALUES (:PROCESS_ID, :PLACE_ITEM, :ELEMENT_TYPE, :LIVE_ID, :TITLE);
END^

/*
  Called after the process's launch list is written. The document was picked
  as a project, maybe long ago: another workplace may have deleted, registered
  or launched it since. Its row stays locked to the end of the transaction, so
  two launches on it take turns. OUTCOME 0: started; 1: no longer a project;
  2: another process on it runs. When refused, the list just written goes, so
  nothing is left of the call; when started, the process moves to its first
  element.
*/
CREATE OR ALTER PROCEDURE START_LAUNCH (PROCESS_ID INTEGER)
RETURNS (OUTCOME INTEGER)
AS
DECLARE DOC INTEGER;
DECLARE STATUS INTEGER;
BEGIN
  OUTCOME = 0;
  SELECT DOCUMENT_ID FROM PROCESS_LIST WHERE ID = :PROCESS_ID INTO :DOC;
  IF (DOC > 0) THEN
  BEGIN
    EXECUTE PROCEDURE LOCK_PROJECT(:DOC) RETURNING_VALUES :STATUS;
    IF (STATUS < 0) THEN
      OUTCOME = 1;
    /* A process without a launch list was never started. */
    ELSE IF (STATUS <> 0 OR EXISTS (SELECT 1 FROM PROCESS_LIST P WHERE P.DOCUMENT_ID = :DOC
        AND P.ID <> :PROCESS_ID AND P.FINISH_DATETIME IS NULL
        AND EXISTS (SELECT 1 FROM PROCESS_ELEMENT LE WHERE LE.PROCESS_ID = P.ID))) THEN
      OUTCOME = 2;
  END
  IF (OUTCOME <> 0) THEN
    DELETE FROM PROCESS_ELEMENT WHERE PROCESS_ID = :PROCESS_ID;
  ELSE
    EXECUTE PROCEDURE ADVANCE_PROCESS(:PROCESS_ID, 0, IIF(DOC > 0, DOC, 0));
END^

SET TERM ; ^
