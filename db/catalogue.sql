/*
  ORVELIN base data, delivered with every database (run after schema.sql):
  the rights catalogue, the "Резолюции" reference list and the root
  department. No users and no statuses here.

  The client checks the keywords below; the rights of process schemes
  (Plan<ID>) and document cards (DocCard<ID>) are generated from live data
  and are not part of the catalogue. RIGHT_LIST.ID is the display order, so
  rights are inserted in the order they are shown. Every subgroup must hold
  at least one right: the rights editor refuses a category with an empty one.
*/


/* ===================================================================== */
/* Rights catalogue                                                      */
/* ===================================================================== */

/* Administration: read / change / delete per window. */
INSERT INTO RIGHT_GROUP (TITLE, ACCESS_TYPE) VALUES ('Администрирование', 3);

INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Организационная структура',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Администрирование'));
INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Документооборот и процессы',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Администрирование'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Структура подразделений', 'StructureManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Организационная структура'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Штатное расписание', 'PostManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Организационная структура'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Статусы полномочий', 'StatusManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Организационная структура'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Управление пользователями', 'UserManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Организационная структура'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Справочники значений', 'DataSourceManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Документооборот и процессы'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Редактор карточек документов', 'DocCardManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Документооборот и процессы'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Редактор схем процессов', 'PlanManager',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Документооборот и процессы'));


/* Missions: whom a user may address, and what the worker may do. */
INSERT INTO RIGHT_GROUP (TITLE, ACCESS_TYPE) VALUES ('Поручения', 1);

INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Выбор ответственного исполнителя поручения',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Поручения'));
INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Формирование рабочей группы поручения',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Поручения'));
INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Действия исполнителя поручения',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Поручения'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники всех подразделений', 'MissionToAll',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Выбор ответственного исполнителя поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники своего подразделения', 'MissionToOwnDepartment',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Выбор ответственного исполнителя поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники подразделений своего уровня', 'MissionToOwnLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Выбор ответственного исполнителя поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники нижестоящих подразделений', 'MissionToLowLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Выбор ответственного исполнителя поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники вышестоящих подразделений', 'MissionToHighLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Выбор ответственного исполнителя поручения'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники всех подразделений', 'MissionWorkGroupFromAll',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Формирование рабочей группы поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники своего подразделения', 'MissionWorkGroupFromOwnDepartment',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Формирование рабочей группы поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники подразделений своего уровня', 'MissionWorkGroupFromOwnLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Формирование рабочей группы поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники нижестоящих подразделений', 'MissionWorkGroupFromLowLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Формирование рабочей группы поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники вышестоящих подразделений', 'MissionWorkGroupFromHighLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Формирование рабочей группы поручения'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Отклонение нового поручения исполнителем', 'MissionDiscardByWorker',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Действия исполнителя поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Завершение поручения исполнителем', 'MissionFinishByWorker',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Действия исполнителя поручения'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Отправка поручения в архив исполнителем', 'MissionShelveByWorker',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Действия исполнителя поручения'));


/* Documents: whom a user may put into document fields and routes, and
   editing the participants of a running process. */
INSERT INTO RIGHT_GROUP (TITLE, ACCESS_TYPE) VALUES ('Документооборот', 1);

INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Адресация документов',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Документооборот'));
INSERT INTO RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID)
  VALUES ('Прохождение документов',
          (SELECT ID FROM RIGHT_GROUP WHERE TITLE = 'Документооборот'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники всех подразделений', 'DocumentToAll',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Адресация документов'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники своего подразделения', 'DocumentToOwnDepartment',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Адресация документов'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники подразделений своего уровня', 'DocumentToOwnLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Адресация документов'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники нижестоящих подразделений', 'DocumentToLowLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Адресация документов'));
INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Сотрудники вышестоящих подразделений', 'DocumentToHighLevel',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Адресация документов'));

INSERT INTO RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID)
  VALUES ('Изменение участников запущенного процесса', 'ProcessMemberEdit',
          (SELECT ID FROM RIGHT_SUBGROUP WHERE TITLE = 'Прохождение документов'));


/* ===================================================================== */
/* Service reference list: resolutions offered when a document is sent   */
/* to work after consideration. The list must exist under this name.     */
/* ===================================================================== */

INSERT INTO DATA_SOURCE (NAME) VALUES ('Резолюции');

INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'Согласен');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'В работу');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'К исполнению');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'Прошу подготовить ответ');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'Прошу рассмотреть и доложить');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'Прошу подготовить предложения');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'Ознакомить сотрудников');
INSERT INTO DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE)
  VALUES ((SELECT ID FROM DATA_SOURCE WHERE NAME = 'Резолюции'), 'Для сведения');


/* ===================================================================== */
/* The single root of the department tree                                */
/* ===================================================================== */

INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Организация', 'ОРГ', 0, NULL);

COMMIT;
