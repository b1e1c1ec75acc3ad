#pragma once
#include <QString>

// DOCUMENT.STATUS: where a document stands in its process. The stage codes
// 1..6 mean that an element of the matching type is running.
namespace DocumentStatus {

enum Code : int {
    Cancelled = -1,      // cancelled, its process interrupted; final
    Project = 0,         // no process running yet
    Consideration = 1,   // element type 2
    Agreement = 2,       // element type 3
    Signing = 3,         // element type 4
    Registration = 4,    // element type 5
    Familiarisation = 5, // element type 6
    Execution = 6,       // element type 7
    Archive = 7          // closed; final
};

// The name the document properties show; empty for an unknown code.
inline QString name(int code) {
    switch (code) {
    case Cancelled:
        return QStringLiteral("Отмененный");
    case Project:
        return QStringLiteral("Проект");
    case Consideration:
        return QStringLiteral("Рассмотрение");
    case Agreement:
        return QStringLiteral("Согласование");
    case Signing:
        return QStringLiteral("Подписание");
    case Registration:
        return QStringLiteral("Регистрация");
    case Familiarisation:
        return QStringLiteral("Ознакомление");
    case Execution:
        return QStringLiteral("Исполнение");
    case Archive:
        return QStringLiteral("Архив");
    default:
        return {};
    }
}

// Neither a new stage nor a return to work may leave these.
inline bool isFinal(int code) {
    return code == Archive || code == Cancelled;
}

} // namespace DocumentStatus
