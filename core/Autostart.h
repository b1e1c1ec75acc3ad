#pragma once
#include <QString>

// Starting the program when the current user logs in to the desktop: an
// autostart entry named after the application title, running the program
// with the argument "/autorun".
namespace Autostart {
QString entryPath();
// The Exec value that starts this program with "/autorun", quoted and
// escaped as desktop entries require, whatever characters its path holds.
QString execLine(const QString &program);
void set(bool on);
bool isSet();
} // namespace Autostart
