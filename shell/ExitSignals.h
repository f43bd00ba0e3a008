#pragma once
// SIGTERM and SIGHUP (the end of the desktop session) end the program at once: the handler only
// records the request; the main frame sees it on its next poll, closes the database and ends the
// process from wherever it is.

// Installs the handlers for SIGTERM and SIGHUP.
void InstallExitSignalHandlers();
// True once either signal has arrived (until cleared).
bool ExitSignalReceived();
void ClearExitSignal();
// Records a request as the handler does (for tests).
void RaiseExitRequest();
// Ends the process now with `code`, from any depth: output flushed, no destructor and no exit
// handler run (the windows and dialogs still open are never unwound).
[[noreturn]] void EndProcessNow(int code);
