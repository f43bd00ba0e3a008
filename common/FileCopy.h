#pragma once
// The program's one way to copy a file: every failure is explained to the user in the program's
// own words, with the offer to try again where trying again can help (a full diskette, a drive
// that was not ready). Callers act on the outcome code only and never report again.

#include <string>

namespace host {
class File;
}

// Outcomes of CopyFileWithRetry.
constexpr int kCopyDone = 0;
constexpr int kCopyNotOverwritten = 1;  // the user refused to overwrite
constexpr int kCopyGaveUp = 2;          // full disk, denied access or device not ready, then No
constexpr int kCopyFailed = 3;          // source missing, not found, or another error then No

// Copies `source` over `destination` (asking first when `ask` is 1 and it exists). The
// destination is replaced in one step only once the copy is complete, so a failed copy leaves
// the old file as it was; a file is never copied onto itself. With `pause` 1 a successful copy
// returns after 4 seconds.
int CopyFileWithRetry(const std::string& source, const std::string& destination, int ask,
                      int pause);

// The one message of an operation that failed for lack of space: "The disk is full: <what>", and
// on the next line what was kept as it was.
void ShowDiskFull(const std::string& what, const std::string& kept);

// Owner and group may read and write a file of the studio's data; nobody else.
constexpr unsigned kStudioFileMode = 0660;

// Makes an empty file beside `target` under a name no other file has ("<target>.XXXXXX"), with
// the studio's file mode, and gives that name; empty when it cannot be made. Scratch files of
// two desks working on one target are thereby never the same file.
std::string MakeScratchBeside(const std::string& target);

// Deletes what MakeScratchBeside(prefix) made, and the copies written beside those, left by a copy
// of the program that ended before it could. Only for the holder of the target alone, under whose
// hold every such scratch file is made.
void RemoveStaleScratch(const std::string& prefix);

// A file that desks rewrite whole (a list of users or computers) is changed by one desk at a time:
// each writer opens it and holds a lock past its contents (readers take none) until its new file
// is in place. Held: `file` holds the lock on the file now at `path`; Busy: another desk kept it
// for some seconds; Unreadable: the file cannot be opened.
enum class ChangeLock { Held, Unreadable, Busy };
ChangeLock LockForChange(const std::string& path, host::File& file);
