/* ===================================================================== */
/* Process advancement and stage actions. Each runs as one request, in   */
/* the caller's transaction; the client only calls them, tries a whole   */
/* transaction again on an update conflict, and reads the outcome.       */
/* ===================================================================== */

SET TERM ^ ;

/* The document's stage. Read marks belong to a stage; a stage that starts
   again (a restarted process, or two elements of one stage in a row) is a
   new round, new to everyone as a move to another stage would be. */
CREATE OR ALTER PROCEDURE SET_DOCUMENT_STAGE (DOCUMENT_ID INTEGER, STAGE INTEGER)
AS
BEGIN
  IF (COALESCE(DOCUMENT_ID, 0) <= 0) THEN EXIT;
  UPDATE DOCUMENT SET STATUS = :STAGE WHERE ID = :DOCUMENT_ID;
  IF (STAGE <> 7) THEN
    UPDATE DOCUMENT_UNREAD SET UNREAD = 1
      WHERE DOCUMENT_ID = :DOCUMENT_ID AND STATE = :STAGE AND UNREAD = 0;
END^

/*
  Moves a process on by one element: finishes the running element whose live
  row is FINISHED_ELEMENT_ID (0 when none has finished: launch, restart),
  starts the next waiting element by its type and sets the document's stage
  (DOCUMENT_ID 0 or -1: a process without a document). A registration the
  document no longer needs is passed over; a dispatch to the archive, or the
  end of the element list, ends the process. Nothing happens when the process
  has ended, or when no running element has that live row (another client
  finished it first): starting the next element again would skip one.
*/
CREATE OR ALTER PROCEDURE ADVANCE_PROCESS (
    PROCESS_ID INTEGER, FINISHED_ELEMENT_ID INTEGER, DOCUMENT_ID INTEGER)
AS
DECLARE FINISHED INTEGER;
DECLARE NEXT_ID INTEGER;
DECLARE LIVE_ROW INTEGER;
DECLARE KIND INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM PROCESS_LIST
                  WHERE ID = :PROCESS_ID AND FINISH_DATETIME IS NULL)) THEN EXIT;
  FINISHED = COALESCE(FINISHED_ELEMENT_ID, 0);
  WHILE (1 = 1) DO
  BEGIN
    IF (FINISHED <> 0) THEN
    BEGIN
      /* Only the running element whose live row this is: elements of other
         types may carry the same row number. */
      UPDATE PROCESS_ELEMENT SET FINISH_DATETIME = CURRENT_TIMESTAMP
        WHERE PROCESS_ID = :PROCESS_ID AND ELEMENT_ID = :FINISHED
          AND START_DATETIME IS NOT NULL AND FINISH_DATETIME IS NULL;
      IF (ROW_COUNT = 0) THEN EXIT;
    END

    NEXT_ID = NULL;
    SELECT FIRST 1 ID, ELEMENT_ID, ELEMENT_TYPE FROM PROCESS_ELEMENT
      WHERE PROCESS_ID = :PROCESS_ID AND START_DATETIME IS NULL
      ORDER BY PLACE_ITEM
      INTO :NEXT_ID, :LIVE_ROW, :KIND;
    IF (NEXT_ID IS NULL) THEN
    BEGIN
      /* A scheme without a dispatch element still leaves its document in
         the archive; a process without a document only ends. */
      IF (COALESCE(DOCUMENT_ID, 0) > 0 AND FINISHED <> 0 AND NOT EXISTS (
            SELECT 1 FROM PROCESS_ELEMENT WHERE PROCESS_ID = :PROCESS_ID
              AND ELEMENT_ID = :FINISHED AND ELEMENT_TYPE = 8)) THEN
        EXECUTE PROCEDURE SET_DOCUMENT_STAGE(:DOCUMENT_ID, 7);
      UPDATE PROCESS_LIST SET FINISH_DATETIME = CURRENT_TIMESTAMP WHERE ID = :PROCESS_ID;
      EXIT;
    END

    /* The live row becomes the running one; a route waits for its first step. */
    IF (KIND IN (1, 7)) THEN
      UPDATE MISSION SET ACCEPT_DATETIME = CURRENT_TIMESTAMP, STATUS = 2 WHERE ID = :LIVE_ROW;
    IF (KIND = 2) THEN
    BEGIN
      UPDATE CONSIDER SET STATUS = 1 WHERE ID = :LIVE_ROW;
      UPDATE DOCUMENT_CONSIDER_ROUTE SET VOTE = 0
        WHERE CONSIDER_ID = :LIVE_ROW AND STEP_ITEM = 1 AND ACTUAL = 1;
    END
    ELSE IF (KIND = 3) THEN
    BEGIN
      UPDATE AGREE SET STATUS = 1 WHERE ID = :LIVE_ROW;
      UPDATE DOCUMENT_AGREE_ROUTE SET VOTE = 0
        WHERE AGREE_ID = :LIVE_ROW AND STEP_ITEM = 1 AND ACTUAL = 1;
    END
    ELSE IF (KIND = 4) THEN
      UPDATE SIGNATURE SET STATUS = 1 WHERE ID = :LIVE_ROW;
    ELSE IF (KIND = 5) THEN
      UPDATE REGISTRATION SET STATUS = 1 WHERE ID = :LIVE_ROW;
    ELSE IF (KIND = 6) THEN
      UPDATE EXAMINATION SET STATUS = 1 WHERE ID = :LIVE_ROW;
    /* Element types 2..8 put the document into stages 1..7. */
    IF (KIND BETWEEN 2 AND 8) THEN
      EXECUTE PROCEDURE SET_DOCUMENT_STAGE(:DOCUMENT_ID, :KIND - 1);

    IF (KIND = 8) THEN
    BEGIN
      /* The process ends here even when further elements follow. */
      UPDATE PROCESS_ELEMENT SET START_DATETIME = CURRENT_TIMESTAMP,
        FINISH_DATETIME = CURRENT_TIMESTAMP WHERE ID = :NEXT_ID;
      UPDATE PROCESS_LIST SET FINISH_DATETIME = CURRENT_TIMESTAMP WHERE ID = :PROCESS_ID;
      EXIT;
    END
    UPDATE PROCESS_ELEMENT SET START_DATETIME = CURRENT_TIMESTAMP WHERE ID = :NEXT_ID;

    /* A document numbered when it was created needs no registration stage. */
    IF (KIND = 5 AND COALESCE(LIVE_ROW, 0) <> 0 AND COALESCE(DOCUMENT_ID, 0) > 0 AND EXISTS (
          SELECT 1 FROM DOCUMENT WHERE ID = :DOCUMENT_ID
            AND TRIM(COALESCE(PREFIX_NUMBER, '')) <> '')) THEN
    BEGIN
      UPDATE REGISTRATION SET STATUS = 0 WHERE ID = :LIVE_ROW;
      FINISHED = LIVE_ROW;
    END
    ELSE
      EXIT;
  END
END^

SET TERM ; ^
