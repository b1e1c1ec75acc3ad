/*
  ORVELIN demo organisation (run after catalogue.sql).

  Departments in three levels, the staff schedule, three authority statuses
  and seventeen users. Every demo user's password equals the login; PAROLE
  holds its salted PBKDF2 hash (scripts/hash-password.py makes new ones).
  The two demonstration logins are "admin" (status "Администратор") and
  "demo" (an ordinary employee).

  Rows refer to each other by name, so the script does not depend on
  generator values.
*/


/* ===================================================================== */
/* Departments                                                           */
/* ===================================================================== */

/* Level 0: the root from catalogue.sql, renamed. */
UPDATE DEPARTMENT SET NAME = 'ООО «Прогресс»', ABBREVIATE = 'ПРГ'
  WHERE PARENT_ID IS NULL AND N_LEVEL = 0;

/* Level 1 */
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Дирекция', 'ДИР', 1,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'ООО «Прогресс»' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Канцелярия', 'КАН', 1,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'ООО «Прогресс»' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Финансовый департамент', 'ФД', 1,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'ООО «Прогресс»' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Отдел кадров', 'ОК', 1,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'ООО «Прогресс»' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Производственный департамент', 'ПД', 1,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'ООО «Прогресс»' AND VISIBLE = 1));

/* Level 2 */
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Отдел информационных технологий', 'ОИТ', 2,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Бухгалтерия', 'БУХ', 2,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Финансовый департамент' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Планово-экономический отдел', 'ПЭО', 2,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Финансовый департамент' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Отдел снабжения', 'ОС', 2,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Производственный департамент' AND VISIBLE = 1));
INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID)
  VALUES ('Технический отдел', 'ТО', 2,
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Производственный департамент' AND VISIBLE = 1));


/* ===================================================================== */
/* Staff schedule                                                        */
/* ===================================================================== */

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Генеральный директор', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Заместитель генерального директора', 2, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Помощник руководителя', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Начальник канцелярии', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Канцелярия' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Делопроизводитель', 3, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Канцелярия' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Финансовый директор', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Финансовый департамент' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Начальник отдела кадров', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел кадров' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Специалист по кадрам', 2, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел кадров' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Директор по производству', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Производственный департамент' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Начальник отдела', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел информационных технологий' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Системный администратор', 2, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел информационных технологий' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Программист', 3, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел информационных технологий' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Главный бухгалтер', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Бухгалтерия' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Бухгалтер', 4, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Бухгалтерия' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Начальник отдела', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Планово-экономический отдел' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Экономист', 3, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Планово-экономический отдел' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Начальник отдела', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел снабжения' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Менеджер по закупкам', 3, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел снабжения' AND VISIBLE = 1));

INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Начальник отдела', 1, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Технический отдел' AND VISIBLE = 1));
INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID)
  VALUES ('Инженер', 5, (SELECT ID FROM DEPARTMENT WHERE NAME = 'Технический отдел' AND VISIBLE = 1));


/* ===================================================================== */
/* Authority statuses and their rights                                   */
/* ===================================================================== */

INSERT INTO STATUS (TITLE) VALUES ('Администратор');
INSERT INTO STATUS (TITLE) VALUES ('Руководитель подразделения');
INSERT INTO STATUS (TITLE) VALUES ('Сотрудник');

/* Administrator: every right of the catalogue, with all three flags. */
INSERT INTO ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE)
  SELECT S.ID, R.KEYWORD, 1, 1, 1
    FROM RIGHT_LIST R, STATUS S
   WHERE S.TITLE = 'Администратор' AND S.VISIBLE = 1
   ORDER BY R.ID;

/* Head of a department: addresses missions and documents to the own
   department, its sibling departments and everything below; sends documents
   upwards as well; may decline, finish and archive missions given to him and
   edit the participants of running processes. No administration. */
INSERT INTO ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE)
  SELECT S.ID, R.KEYWORD, 1, 0, 0
    FROM RIGHT_LIST R, STATUS S
   WHERE S.TITLE = 'Руководитель подразделения' AND S.VISIBLE = 1
     AND R.KEYWORD IN ('MissionToOwnDepartment', 'MissionToOwnLevel', 'MissionToLowLevel',
                       'MissionWorkGroupFromOwnDepartment', 'MissionWorkGroupFromOwnLevel',
                       'MissionWorkGroupFromLowLevel',
                       'DocumentToOwnDepartment', 'DocumentToOwnLevel', 'DocumentToLowLevel',
                       'DocumentToHighLevel',
                       'MissionDiscardByWorker', 'MissionFinishByWorker', 'MissionShelveByWorker',
                       'ProcessMemberEdit')
   ORDER BY R.ID;

/* Employee: missions within the own department, documents to the own
   department and upwards, may finish the missions given to him. */
INSERT INTO ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE)
  SELECT S.ID, R.KEYWORD, 1, 0, 0
    FROM RIGHT_LIST R, STATUS S
   WHERE S.TITLE = 'Сотрудник' AND S.VISIBLE = 1
     AND R.KEYWORD IN ('MissionToOwnDepartment', 'MissionWorkGroupFromOwnDepartment',
                       'DocumentToOwnDepartment', 'DocumentToHighLevel',
                       'MissionFinishByWorker')
   ORDER BY R.ID;


/* ===================================================================== */
/* Users (password = login)                                              */
/* ===================================================================== */

/* The administrator first: the other accounts name him as their creator. */
INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Громов Виктор Андреевич', 'admin',
          'pbkdf2-sha256$100000$Z0LAiyfP/jVr3MCyuv2cDw==$LWgUy5+NOmf0ZhWe+57lT0Zbcg9p5rQxfGBtaYaNlRY=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел информационных технологий' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Системный администратор' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Отдел информационных технологий' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Администратор' AND VISIBLE = 1),
          NULL);

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Петров Андрей Викторович', 'petrov',
          'pbkdf2-sha256$100000$eUUEr8GYnHDTXW0/7ziFvQ==$xZpYoitwOGGsBd0T32B4MvtWeZihMQ4mqlJ3QjMe+g0=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Генеральный директор' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Дирекция' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Соколова Елена Игоревна', 'sokolova',
          'pbkdf2-sha256$100000$qX0fR/dO0q8khuHkdbYc3A==$U5chug5BGWO8cCcIfUnkVGN8bIju0RI7bnsLtSbHyJI=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Заместитель генерального директора' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Дирекция' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Белова Ирина Константиновна', 'belova',
          'pbkdf2-sha256$100000$vk4pAl2yfeshLjLybXuZVA==$4B57XZ33gJf4zHQ9eHgRXTFjeZfdwgcbzThHiJP+9cE=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Дирекция' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Помощник руководителя' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Дирекция' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Кузнецов Дмитрий Сергеевич', 'kuznetsov',
          'pbkdf2-sha256$100000$ni6zSl9rLNhZpRpz87ytkw==$Q50pfFt9DaW54WmaSYBtHb2KkEZz4Bxt+sCzmznEDu4=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Канцелярия' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Начальник канцелярии' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Канцелярия' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Морозова Ольга Николаевна', 'morozova',
          'pbkdf2-sha256$100000$6AWq4iI/7JDVsThH5aPNyQ==$ju3lLBA/yPwBDZMrd5YQ+q9wT1Z3L744JzT7r85eCk8=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Канцелярия' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Делопроизводитель' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Канцелярия' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Демидова Алина Романовна', 'demo',
          'pbkdf2-sha256$100000$CBBzPOU3/1rekBxRdETBDA==$Hz8OUJfwjZfFP7IdkEhMzDhXxyWs722poVSoailt4D8=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Канцелярия' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Делопроизводитель' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Канцелярия' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Волков Игорь Павлович', 'volkov',
          'pbkdf2-sha256$100000$XNWCBPLB7axvMGltF6EAgQ==$vFkrcQbR/5hnTBE4YByKWtRTdcHa0YAJsWdiGKxqAVM=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Финансовый департамент' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Финансовый директор' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Финансовый департамент' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Лебедева Наталья Александровна', 'lebedeva',
          'pbkdf2-sha256$100000$HcpkHos8vyc1c+JDOUQgCA==$glFPTMGuNKhXK7N90EWyg+/OMAE7xli3sbvJBXb0W0o=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Бухгалтерия' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Главный бухгалтер' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Бухгалтерия' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Новиков Сергей Владимирович', 'novikov',
          'pbkdf2-sha256$100000$4/70ZxATrA8cUojW3gSYsw==$/kqCyZZW6kUD7+W/xy4pMp4gpOtIVuOnPfP8aYNdJ1E=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Бухгалтерия' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Бухгалтер' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Бухгалтерия' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Козлова Мария Андреевна', 'kozlova',
          'pbkdf2-sha256$100000$43rAkiFIS+em9fnt9uJW4w==$GMZe1jQ4UiOLplZ7fBiAdDWvgMdczSfWEtD/mq5HF/M=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Планово-экономический отдел' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Экономист' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Планово-экономический отдел' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Смирнова Татьяна Юрьевна', 'smirnova',
          'pbkdf2-sha256$100000$F3fvnxv264B7MHeaDj1raA==$Ue6Ct2WW3l7AXkR6MnpMoTgGNunnGe6EP2yU4N0eh5k=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел кадров' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Начальник отдела кадров' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Отдел кадров' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Попов Алексей Михайлович', 'popov',
          'pbkdf2-sha256$100000$oo8nY2Ubo+QMbXZomNH46A==$OD1gzmEdTx7S5A8/keMA8QnEDYhNMpOvMVi84fjIOjo=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Производственный департамент' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Директор по производству' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Производственный департамент' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Васильев Николай Петрович', 'vasiliev',
          'pbkdf2-sha256$100000$0y5ZaD+vm6+HmeBYytMB5g==$J1AmiS3iBzlAxLk1OWSns7DauqPIrOSzEowUKlefhO4=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел снабжения' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Начальник отдела' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Отдел снабжения' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Фёдорова Анна Сергеевна', 'fedorova',
          'pbkdf2-sha256$100000$qeNSDb3z6xhzjkNhqB0jvw==$VD3L8D6MBJDUoU8drs8a5BYnC2LnwGfExZ4n53ABqss=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел снабжения' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Менеджер по закупкам' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Отдел снабжения' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Михайлов Павел Олегович', 'mikhailov',
          'pbkdf2-sha256$100000$Tadsoav3g4YymyXJdC2Ahg==$84z9JBFOb890wNqO9WH8yxU9Ibj5UAyPDOlU/JU4mhk=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Технический отдел' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Начальник отдела' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Технический отдел' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Егоров Максим Алексеевич', 'egorov',
          'pbkdf2-sha256$100000$cCaOvqCC/U9AntVHfZI7Yg==$eZ/Kgs2Xo3f3NRiVeIHi0fbmqgsoCxTK6Zi+T9oJyy8=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Технический отдел' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Инженер' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Технический отдел' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Сотрудник' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));

INSERT INTO USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)
  VALUES ('Орлова Светлана Викторовна', 'orlova',
          'pbkdf2-sha256$100000$AmicJX2jm3uRCjoRPKwqGg==$lH1o0mmN5Bmzw1iRLieHZ2l3dHA2TNJUitICheTWNgk=',
          (SELECT ID FROM DEPARTMENT WHERE NAME = 'Отдел информационных технологий' AND VISIBLE = 1),
          (SELECT P.ID FROM POST P, DEPARTMENT D
            WHERE P.NAME = 'Начальник отдела' AND P.VISIBLE = 1
              AND D.ID = P.DEPARTMENT_ID AND D.NAME = 'Отдел информационных технологий' AND D.VISIBLE = 1),
          (SELECT ID FROM STATUS WHERE TITLE = 'Руководитель подразделения' AND VISIBLE = 1),
          (SELECT ID FROM USERS WHERE LOGIN = 'admin' AND VISIBLE = 1));
COMMIT;
