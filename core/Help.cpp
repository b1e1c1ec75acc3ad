/*
 * Finds help pages in the folder Paths gives and opens them through the desktop as local file
 * URLs: a window class gets its own page when that file exists, otherwise start.htm.
 */
#include "Help.h"

#include "Msg.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString Help::folder() {
    return Paths::current().help;
}

QString Help::pageFor(const QString &className) {
    const QDir dir(folder());
    // Only a plain class name can name a page, never a path.
    if (!className.isEmpty() && !className.contains(QLatin1Char('/')) &&
        !className.contains(QLatin1Char('\\'))) {
        const QString page = dir.filePath(className + QStringLiteral(".htm"));
        if (QFileInfo::exists(page))
            return page;
    }
    // An empty name, one holding a separator or a class without a page all end here; openStart
    // relies on the empty name.
    return dir.filePath(QStringLiteral("start.htm"));
}

void Help::openStart() {
    Desktop::open(QUrl::fromLocalFile(pageFor(QString())));
}

void Help::openContext(const QString &className) {
    Desktop::open(QUrl::fromLocalFile(pageFor(className)));
}

QString Help::firstStepsPage() {
    return QDir(folder()).filePath(QStringLiteral("first-steps.htm"));
}

void Help::openFirstSteps() {
    Desktop::open(QUrl::fromLocalFile(firstStepsPage()));
}
