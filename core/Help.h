#pragma once
#include <QString>

// The user guide: the folder Help-html (where it lives: Paths.h), one page
// per window class.
namespace Help {
QString folder();
// The page for a window class if it exists, else the start page.
QString pageFor(const QString &className);
void openStart();
// The walk through the demo database.
QString firstStepsPage();
void openFirstSteps();
void openContext(const QString &className);
} // namespace Help
