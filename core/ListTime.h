#pragma once
#include <QDateTime>
#include <QString>

// A moment as every list shows it, "dd.MM.yy  hh:mm" (two blanks), or
// `none` when there is none. Formatted by hand: lists call it for every row.
QString listTime(const QDateTime &t, const QString &none = QString());
