// Switches for the end-to-end tests, read from the environment at start-up. Each only replaces a
// person in front of the screen or writes what the test reads; none changes what the program does.
//   LATHE_TEST_FILE_ANSWER=<path>      every file dialog is answered with <path> (OK)
//   LATHE_TEST_MESSAGE_LOG=<path>      message boxes are answered OK and their texts appended
//                                      (UTF-8, one line each) to <path>
//   LATHE_TEST_CORE_LOG=<path>         at the end of the process the controller core's call log is
//                                      written (UTF-8, "name(args)" per line) to <path>
#pragma once

void InstallTestSwitches();
void WriteCoreLogIfAsked();
