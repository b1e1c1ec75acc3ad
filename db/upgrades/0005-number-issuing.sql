/* Number issuing as one rule in the database: the registration of a card
   that issues numbers, and a document's creation, each issue it in one request. */

SET TERM ^ ;

/*
  The abbreviation "$ПДР$" stands for: the department's own, or the nearest
  ancestor's when its own is empty; empty when the department is not
  visible. A hidden ancestor, or a loop in the tree, ends the walk.
*/
CREATE OR ALTER PROCEDURE DEPARTMENT_ABBREVIATION (DEPARTMENT_ID INTEGER)
RETURNS (ABBREVIATION VARCHAR(10))
AS
DECLARE AT_ID INTEGER;
DECLARE NEXT_ID INTEGER;
DECLARE STEPS INTEGER = 0;
BEGIN
  ABBREVIATION = '';
  NEXT_ID = DEPARTMENT_ID;
  WHILE (NEXT_ID IS NOT NULL AND CHAR_LENGTH(ABBREVIATION) = 0 AND STEPS < 1000) DO
  BEGIN
    AT_ID = NEXT_ID;
    NEXT_ID = NULL;
    SELECT COALESCE(ABBREVIATE, ''), PARENT_ID FROM DEPARTMENT WHERE ID = :AT_ID AND VISIBLE = 1
      INTO :ABBREVIATION, :NEXT_ID;
    STEPS = STEPS + 1;
  END
END^

/*
  A number template read left to right: each code is replaced, without
  looking again at what was put in; everything else is copied unchanged.
  USES_* tell which codes the template holds.
*/
CREATE OR ALTER PROCEDURE NUMBER_TEXT (
    TEMPLATE VARCHAR(255), ABBREVIATION VARCHAR(10), CARD_COUNT INTEGER, DEPARTMENT_COUNT INTEGER)
RETURNS (TEXT VARCHAR(1000), USES_ABBREVIATION INTEGER, USES_CARD_COUNT INTEGER,
         USES_DEPARTMENT_COUNT INTEGER)
AS
DECLARE I INTEGER = 1;
DECLARE N INTEGER;
BEGIN
  TEXT = '';
  USES_ABBREVIATION = 0;
  USES_CARD_COUNT = 0;
  USES_DEPARTMENT_COUNT = 0;
  N = CHAR_LENGTH(COALESCE(TEMPLATE, ''));
  WHILE (I <= N) DO
  BEGIN
    IF (SUBSTRING(TEMPLATE FROM I FOR 5) = '$ПДР$') THEN
    BEGIN
      TEXT = TEXT || COALESCE(ABBREVIATION, '');
      USES_ABBREVIATION = 1;
      I = I + 5;
    END
    ELSE IF (SUBSTRING(TEMPLATE FROM I FOR 7) = '$ОБЩСЧ$') THEN
    BEGIN
      TEXT = TEXT || CARD_COUNT;
      USES_CARD_COUNT = 1;
      I = I + 7;
    END
    ELSE IF (SUBSTRING(TEMPLATE FROM I FOR 7) = '$ПДРСЧ$') THEN
    BEGIN
      TEXT = TEXT || DEPARTMENT_COUNT;
      USES_DEPARTMENT_COUNT = 1;
      I = I + 7;
    END
    ELSE
    BEGIN
      TEXT = TEXT || SUBSTRING(TEMPLATE FROM I FOR 1);
      I = I + 1;
    END
  END
END^

/*
  Advances a number counter (DEPARTMENT_ID 0: the card's own) and gives its
  new value; a counter that does not exist yet is created. The update locks
  the row for the rest of the transaction. A row another client holds is
  waited for; once that client has committed, the engine refuses the update
  and it is made again, now counting on from the committed value: every
  refusal is another client's committed number, so trying again makes
  progress, and only a long time without success gives up. When another
  client created the row meanwhile, the unique index refuses the second one
  and the update finds that client's row.
*/
CREATE OR ALTER PROCEDURE ADVANCE_NUMBER_COUNTER (
    CARD_ID INTEGER, DEPARTMENT_ID INTEGER, TEMPLATE VARCHAR(255))
RETURNS (COUNTED INTEGER)
AS
DECLARE SINCE TIMESTAMP;
BEGIN
  SINCE = CAST('NOW' AS TIMESTAMP);
  COUNTED = 0;
  WHILE (COUNTED <= 0) DO
  BEGIN
    BEGIN
      COUNTED = 0;
      UPDATE DOCUMENT_PREFIX SET USE_COUNT = COALESCE(USE_COUNT, 0) + 1
        WHERE DOCUMENT_CARD_ID = :CARD_ID AND DEPARTMENT_ID = :DEPARTMENT_ID AND PREFIX_FORMAT = :TEMPLATE
        RETURNING USE_COUNT INTO :COUNTED;
      IF (ROW_COUNT = 0) THEN
      BEGIN
        COUNTED = 0;
        INSERT INTO DOCUMENT_PREFIX (DOCUMENT_CARD_ID, DEPARTMENT_ID, PREFIX_FORMAT)
          VALUES (:CARD_ID, :DEPARTMENT_ID, :TEMPLATE);
        WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE NO_DUP DO
          COUNTED = 0;
      END
      WHEN GDSCODE DEADLOCK, GDSCODE UPDATE_CONFLICT, GDSCODE LOCK_CONFLICT, GDSCODE LOCK_TIMEOUT DO
      BEGIN
        IF (DATEDIFF(MILLISECOND FROM SINCE TO CAST('NOW' AS TIMESTAMP)) > 20000) THEN
          EXCEPTION;
        COUNTED = 0;
      END
    END
  END
END^

/* The next running number of documents of a card (1 for the first), in the
   caller's transaction, waited for and tried again as a number counter is. */
CREATE OR ALTER PROCEDURE NEXT_CARD_NUMBER (CARD_ID INTEGER)
RETURNS (COUNTED INTEGER)
AS
DECLARE SINCE TIMESTAMP;
BEGIN
  SINCE = CAST('NOW' AS TIMESTAMP);
  COUNTED = 0;
  WHILE (COUNTED <= 0) DO
  BEGIN
    BEGIN
      COUNTED = 0;
      UPDATE DOCUMENT_CARD_COUNTER SET USE_COUNT = COALESCE(USE_COUNT, 0) + 1
        WHERE DOCUMENT_CARD_ID = :CARD_ID
        RETURNING USE_COUNT INTO :COUNTED;
      IF (ROW_COUNT = 0) THEN
      BEGIN
        COUNTED = 0;
        INSERT INTO DOCUMENT_CARD_COUNTER (DOCUMENT_CARD_ID) VALUES (:CARD_ID);
        WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE NO_DUP DO
          COUNTED = 0;
      END
      WHEN GDSCODE DEADLOCK, GDSCODE UPDATE_CONFLICT, GDSCODE LOCK_CONFLICT, GDSCODE LOCK_TIMEOUT DO
      BEGIN
        IF (DATEDIFF(MILLISECOND FROM SINCE TO CAST('NOW' AS TIMESTAMP)) > 20000) THEN
          EXCEPTION;
        COUNTED = 0;
      END
    END
  END
END^

/*
  Issues the next number of a card by its template for a department: the
  counters the template uses advance by one, in the caller's transaction, so
  a second client waits for the first to commit and then counts on from it;
  no number is ever issued twice, and a number of a document that was not
  written after all is issued again. An empty template gives '' and advances
  nothing. A number longer than a document keeps is refused: NUMBER NULL,
  TOO_LONG the characters it (TEMPLATE_ITSELF 1: the template, the counters'
  key) would have, and no counter moves.
*/
CREATE OR ALTER PROCEDURE ISSUE_NUMBER (CARD_ID INTEGER, DEPARTMENT_ID INTEGER, TEMPLATE VARCHAR(8191))
RETURNS (NUMBER VARCHAR(255), TOO_LONG INTEGER, TEMPLATE_ITSELF INTEGER)
AS
DECLARE ABBREVIATION VARCHAR(10) = '';
DECLARE TEXT VARCHAR(1000);
DECLARE USES_ABBREVIATION INTEGER;
DECLARE USES_CARD_COUNT INTEGER;
DECLARE USES_DEPARTMENT_COUNT INTEGER;
DECLARE CARD_COUNT INTEGER = 0;
DECLARE DEPARTMENT_COUNT INTEGER = 0;
DECLARE STORING INTEGER = 0;
BEGIN
  TOO_LONG = 0;
  TEMPLATE_ITSELF = 0;
  TEMPLATE = COALESCE(TEMPLATE, '');
  IF (CHAR_LENGTH(TEMPLATE) > 255) THEN
  BEGIN
    TOO_LONG = CHAR_LENGTH(TEMPLATE);
    TEMPLATE_ITSELF = 1;
    EXIT;
  END
  EXECUTE PROCEDURE NUMBER_TEXT(:TEMPLATE, '', 1, 1)
    RETURNING_VALUES :TEXT, :USES_ABBREVIATION, :USES_CARD_COUNT, :USES_DEPARTMENT_COUNT;
  IF (USES_ABBREVIATION = 1) THEN
  BEGIN
    EXECUTE PROCEDURE DEPARTMENT_ABBREVIATION(:DEPARTMENT_ID) RETURNING_VALUES :ABBREVIATION;
    EXECUTE PROCEDURE NUMBER_TEXT(:TEMPLATE, :ABBREVIATION, 1, 1)
      RETURNING_VALUES :TEXT, :USES_ABBREVIATION, :USES_CARD_COUNT, :USES_DEPARTMENT_COUNT;
  END
  /* A counter has one to ten digits: most numbers that cannot fit are
     refused here, before any counter moves. */
  IF (CHAR_LENGTH(TEXT) > 255) THEN
  BEGIN
    TOO_LONG = CHAR_LENGTH(TEXT);
    EXIT;
  END
  /* Otherwise the counters' digits decide, known only after the steps. A
     number that does not fit its VARCHAR(255) fails to be stored, and the
     failure, handled, takes back what this block did. */
  BEGIN
    IF (USES_CARD_COUNT = 1) THEN
      EXECUTE PROCEDURE ADVANCE_NUMBER_COUNTER(:CARD_ID, 0, :TEMPLATE) RETURNING_VALUES :CARD_COUNT;
    IF (USES_DEPARTMENT_COUNT = 1) THEN
      EXECUTE PROCEDURE ADVANCE_NUMBER_COUNTER(:CARD_ID, :DEPARTMENT_ID, :TEMPLATE)
        RETURNING_VALUES :DEPARTMENT_COUNT;
    EXECUTE PROCEDURE NUMBER_TEXT(:TEMPLATE, :ABBREVIATION, :CARD_COUNT, :DEPARTMENT_COUNT)
      RETURNING_VALUES :TEXT, :USES_ABBREVIATION, :USES_CARD_COUNT, :USES_DEPARTMENT_COUNT;
    STORING = 1;
    NUMBER = TEXT;
    WHEN ANY DO
    BEGIN
      IF (STORING = 0) THEN
        EXCEPTION;
      NUMBER = NULL;
      TOO_LONG = CHAR_LENGTH(TEXT);
    END
  END
END^

/*
  Registration: gives the document its number and completes the running
  registration element. A card that issues numbers issues it here, by its
  template and the registrar's department; a template that comes out empty
  (a department without an abbreviation) leaves the number to the
  registrar, TYPED, as at creation.
  OUTCOME 0 written (NUMBER the new number), 1 no running element, 2 the
  document already has a number (NUMBER that one: no two registrars both
  number it), 3 no number given, 4 the issued number would be too long
  (TOO_LONG and TEMPLATE_ITSELF as ISSUE_NUMBER gives them): nothing written.
*/
CREATE OR ALTER PROCEDURE REGISTER_DOCUMENT (
    DOCUMENT_ID INTEGER, USER_ID INTEGER, STATE_STEP INTEGER, TYPED VARCHAR(255))
RETURNS (OUTCOME INTEGER, COMPLETED INTEGER, NUMBER VARCHAR(255), TOO_LONG INTEGER,
         TEMPLATE_ITSELF INTEGER)
AS
DECLARE E_ID INTEGER;
DECLARE E_PROCESS INTEGER;
DECLARE FOUND INTEGER;
DECLARE ISSUES INTEGER;
DECLARE TEMPLATE VARCHAR(255);
DECLARE CARD_ID INTEGER;
DECLARE DEPARTMENT_ID INTEGER;
DECLARE ISSUED VARCHAR(255);
BEGIN
  OUTCOME = 1;
  COMPLETED = 0;
  TOO_LONG = 0;
  TEMPLATE_ITSELF = 0;
  EXECUTE PROCEDURE LOCK_RUNNING_STAGE(5, :DOCUMENT_ID) RETURNING_VALUES :E_ID, :E_PROCESS;
  SELECT 1, PREFIX_NUMBER, USE_PREFIX, PREFIX_FORMAT, DOCUMENT_CARD_ID FROM DOCUMENT
    WHERE ID = :DOCUMENT_ID INTO :FOUND, :NUMBER, :ISSUES, :TEMPLATE, :CARD_ID;
  IF (FOUND IS NULL) THEN EXIT;
  IF (TRIM(COALESCE(NUMBER, '')) <> '') THEN
  BEGIN
    OUTCOME = 2;
    EXIT;
  END
  NUMBER = NULL;
  IF (E_ID = 0) THEN EXIT;
  IF (ISSUES = 1 AND TRIM(COALESCE(TEMPLATE, '')) <> '') THEN
  BEGIN
    SELECT DEPARTMENT_ID FROM USERS WHERE ID = :USER_ID INTO :DEPARTMENT_ID;
    EXECUTE PROCEDURE ISSUE_NUMBER(:CARD_ID, COALESCE(:DEPARTMENT_ID, 0), :TEMPLATE)
      RETURNING_VALUES :ISSUED, :TOO_LONG, :TEMPLATE_ITSELF;
    IF (TOO_LONG > 0) THEN
    BEGIN
      OUTCOME = 4;
      EXIT;
    END
  END
  NUMBER = IIF(TRIM(COALESCE(ISSUED, '')) <> '', ISSUED, TYPED);
  IF (TRIM(COALESCE(NUMBER, '')) = '') THEN
  BEGIN
    OUTCOME = 3;
    NUMBER = NULL;
    EXIT;
  END
  UPDATE DOCUMENT SET PREFIX_NUMBER = :NUMBER, REGISTRATOR_ID = :USER_ID WHERE ID = :DOCUMENT_ID;
  UPDATE REGISTRATION SET STATUS = 0 WHERE ID = :E_ID;
  EXECUTE PROCEDURE LOG_STAGE_ENTRY(:DOCUMENT_ID, :USER_ID, :STATE_STEP,
    'Документу присвоен регистрационный номер.', NULL);
  EXECUTE PROCEDURE ADVANCE_PROCESS(:E_PROCESS, :E_ID, :DOCUMENT_ID);
  OUTCOME = 0;
  COMPLETED = 1;
END^

SET TERM ; ^
