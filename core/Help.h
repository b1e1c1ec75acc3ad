#pragma once
#include <QString>

// The user guide: Help-html beside the program, one page per window class.
namespace Help {
QString folder();
// The page for a window class if it exists, else the start page.
QString pageFor(const QString &className);
void openStart();
void openContext(const QString &className);
} // namespace Help
