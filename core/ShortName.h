#pragma once
#include <QString>

// A person's name as lists show it: the surname followed by the initials of
// the given name and the patronymic ("Иванов И.П."). A name of one word is
// shown as it is.
QString shortName(const QString &fullName);
