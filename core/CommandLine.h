#pragma once

// The options read before any window exists, so that they work without a
// display. Everything else (Qt's own options, "/autorun") is left to the
// application, which starts as always.
namespace CommandLine {

struct Options {
    bool exitNow = false; // --version or --help: printed, nothing else to do
    int exitCode = 0;
    // Installation check: once the login window is shown, open the database
    // the configuration names, print the outcome and end.
    bool exitAtLogin = false;
};

Options parse(int argc, char **argv);

} // namespace CommandLine
