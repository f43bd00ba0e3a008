// CDbEngine: the guarded transfer of one block under a byte-range lock.

#include "database/DbEngine.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "widgets/WindowList.h"
#include "platform/host/Clock.h"
#include "platform/host/Format.h"

namespace {

// Steps of the quick loop (a free range needs three: lock, transfer, unlock).
constexpr int kQuickTries = 500;
// Another copy mostly holds a range for one flush: the looks after the quick loop follow
// within microseconds at first, later ones at most a millisecond apart.
constexpr uint32_t kAccessFirstPauseUs = 20;
constexpr uint32_t kAccessLongestPauseUs = 1000;

const char* TrueFalse(bool value) {
    return value ? "TRUE" : "FALSE";
}

bool IsWrittenAsGiven(host::File& file, uint32_t loc, const void* expected, uint32_t size) {
    std::vector<uint8_t> back(size);
    size_t done = 0;
    return file.ReadAt(loc, back.data(), size, &done) && done == size &&
           std::memcmp(back.data(), expected, size) == 0;
}

// Why the last write step of a guarded transfer on this thread failed (None: it did not, or
// only its read-back differed).
struct WriteFailure {
    host::FileError error = host::FileError::None;
    std::string text;
};
thread_local WriteFailure tWriteFailure;

// A write or flush refused for lack of space or by the device: waiting would not help.
bool IsHardWriteError(host::FileError error) {
    return error != host::FileError::None && error != host::FileError::LockViolation;
}

}  // namespace

void CDbEngine::DoAccessFileBlock(char mode, host::File& file, uint32_t loc, void* buffer,
                                  uint32_t size, bool& locked, bool& accessed, bool& unlocked,
                                  uint32_t& transferred) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("DoAccessFileBlock ERROR: Invalid file handle %i\n", file.Handle());
        return;
    }
    host::FileError errorOnEntry = host::LastFileError();
    host::SetLastFileError(host::FileError::None);
    if (!locked) {
        locked = file.Lock(loc, size);
    } else if (!accessed) {
        size_t done = 0;
        if (mode == 'W') {
            // Read back while the range is still held: once it is let go another desk may
            // rightly write there, and its bytes would make this write look lost.
            tWriteFailure.error = host::FileError::None;
            if (s_FileOpHook && &file == &m_File) s_FileOpHook('W', loc, size);
            accessed = file.WriteAt(loc, buffer, size, &done);
            if (s_FileOpHook && &file == &m_File) s_FileOpHook('F', 0, 0);
            if (accessed) accessed = file.Flush();
            if (!accessed) {
                tWriteFailure.error = host::LastFileError();
                tWriteFailure.text = host::LastFileErrorText();
            }
            if (accessed) accessed = done == size && IsWrittenAsGiven(file, loc, buffer, size);
        } else {
            accessed = file.ReadAt(loc, buffer, size, &done);
        }
        transferred = static_cast<uint32_t>(done);
    } else if (!unlocked) {
        unlocked = file.Unlock(loc, size);
    }
    host::FileError errorNow = host::LastFileError();
    if (DiagnosticLevel > 2) {
        std::string errorText = errorNow == host::FileError::None ? "No errors"
                                : errorNow == errorOnEntry
                                    ? "Error unchanged"
                                    : Format("Error changed to %s", host::LastFileErrorText().c_str());
        WriteDiagnosticFormat(
            "DoAccessFileBlock handle %u, %c loc %u, size %u, status: locked %s, accessed %s, "
            "unlocked %s. %s\n",
            static_cast<unsigned>(file.Handle()), mode, loc, size, TrueFalse(locked),
            TrueFalse(accessed), TrueFalse(unlocked), errorText.c_str());
    }
    if (errorNow == host::FileError::None && errorOnEntry != host::FileError::None)
        host::SetLastFileError(errorOnEntry);
}

uint32_t CDbEngine::LockedAccessFileBlock(char mode, host::File& file, uint32_t loc, void* buffer,
                                          uint32_t size, const char* caller) {
    if (!file.IsOpen()) {
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat(
                "CDbEngine::LockedAccessFileBlock ERROR: Invalid file handle %i on entry\n",
                file.Handle());
        return 0;
    }
    if (DiagnosticLevel > 1)
        WriteDiagnosticFormat("CDbEngine::LockedAccessFileBlock called from %s, file location %u\n",
                              caller, loc);
    bool locked = false, accessed = false, unlocked = false;
    uint32_t transferred = 0;
    for (int i = 0; i < kQuickTries && !unlocked; ++i) {
        const bool wasLocked = locked;
        DoAccessFileBlock(mode, file, loc, buffer, size, locked, accessed, unlocked, transferred);
        if (mode == 'W' && wasLocked && !accessed && IsHardWriteError(tWriteFailure.error))
            return ReportWriteFailure(file, loc, size);
    }

    if (unlocked) {
        if (mode != 'W') {
            if (transferred == size) {
                if (DiagnosticLevel > 1)
                    WriteDiagnosticString(
                        "CDbEngine::LockedAccessFileBlock return read OK after initial try.\n");
                return transferred;
            }
            if (DiagnosticLevel > 1)
                WriteDiagnosticString(
                    "CDbEngine::LockedAccessFileBlock return read NOT OK after initial try.\n");
            return 0;
        }
        if (transferred == size) {
            if (DiagnosticLevel > 1)
                WriteDiagnosticString(
                    "CDbEngine::LockedAccessFileBlock return write OK after initial try.\n");
            return transferred;
        }
    }

    ++m_nLockedAccessWaits;
    std::string status = Format("status: locked %s, accessed %s, unlocked %s.", TrueFalse(locked),
                                TrueFalse(accessed), TrueFalse(unlocked));
    std::string message =
        Format("Record at %u (file handle %u) in use on network. Status: Waiting for %s, %s", loc,
               static_cast<unsigned>(file.Handle()), mode == 'W' ? "write" : "read", status.c_str());
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("%s\n", message.c_str());
    if (file.Size() < 0) {
        if (GetResponse(Format("%s\nError in file size access. Terminate?", message.c_str()), MB_YESNO) == IDYES) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticString(
                    "CDbEngine::LockedAccessFileBlock error in file size. Post quit message.\n");
            PostQuit();
            return 0;
        }
    }

    // The box shows only once the wait has gone on long enough for the user to see it; until
    // then the user's input waits, so that no command starts inside this wait.
    CDialogWaitBox* box = nullptr;
    const uint64_t waitStart = host::Clock::TickCount();
    uint32_t pauseUs = kAccessFirstPauseUs;
    auto closeBox = [&box]() {
        if (box != nullptr) CloseWaitBox(box);
    };
    bool cancelled = false;
    ++m_nAccessWaitDepth;
    // A wait for another desk: nothing of the program runs inside it.
    std::optional<CLockWait> wait(std::in_place, *this, false);
    for (;;) {
        if (box == nullptr && host::Clock::TickCount() - waitStart >= kWaitBoxDelayMs)
            box = ShowWaitBox(message, true, 0);
        // Messages are pumped only while this handle holds no range; the other desks' lines
        // (another desk's request to the manager) are taken in meanwhile.
        if (!locked) {
            if (box == nullptr) {
                WaitPumpWithoutInput();
            } else if (WaitPump(box)) {
                cancelled = true;
                break;
            }
            if (m_IncomingMessages.Size() > 0) OnMessage();
        }
        DoAccessFileBlock(mode, file, loc, buffer, size, locked, accessed, unlocked, transferred);
        if (unlocked) break;
        if (locked && !accessed) {
            // Locked; the transfer follows at once, without a pump in between.
            DoAccessFileBlock(mode, file, loc, buffer, size, locked, accessed, unlocked, transferred);
            if (mode == 'W' && !accessed && IsHardWriteError(tWriteFailure.error)) {
                wait.reset();
                --m_nAccessWaitDepth;
                closeBox();
                return ReportWriteFailure(file, loc, size);
            }
            if (locked && !accessed && file.Unlock(loc, size)) locked = false;  // failed: try anew
        }
        if (locked && accessed) {
            DoAccessFileBlock(mode, file, loc, buffer, size, locked, accessed, unlocked, transferred);
            if (unlocked) break;
        }
        if (!locked && WaitCancelled(box)) {
            cancelled = true;
            break;
        }
        PauseBetweenTries(pauseUs);
        pauseUs = std::min(pauseUs * 2, kAccessLongestPauseUs);
    }
    wait.reset();
    --m_nAccessWaitDepth;

    uint32_t result = 0;
    if (unlocked) {
        if (mode != 'W') {
            if (transferred == size) {
                if (DiagnosticLevel > 1)
                    WriteDiagnosticString(
                        "CDbEngine::LockedAccessFileBlock return read OK after wait loop.\n");
                result = transferred;
            } else if (DiagnosticLevel > 1) {
                WriteDiagnosticString(
                    "CDbEngine::LockedAccessFileBlock return read error after wait loop.\n");
            }
        } else if (transferred == size) {
            if (DiagnosticLevel > 1)
                WriteDiagnosticString(
                    "CDbEngine::LockedAccessFileBlock return write OK after wait loop.\n");
            result = transferred;
        } else if (DiagnosticLevel > 1) {
            WriteDiagnosticString(
                "CDbEngine::LockedAccessFileBlock return with error after wait loop.\n");
        }
    } else if (cancelled && locked) {
        // The user gave up after this call had locked the range: release it.
        file.Unlock(loc, size);
    }
    closeBox();
    return result;
}

host::FileError CDbEngine::LastGuardedWriteFailure() { return tWriteFailure.error; }

uint32_t CDbEngine::ReportWriteFailure(host::File& file, uint32_t loc, uint32_t size) {
    file.Unlock(loc, size);
    std::string message =
        Format("Record at %u could not be written to the database file: %s.", loc, tWriteFailure.text.c_str());
    if (DiagnosticLevel > 0) WriteDiagnosticFormat("CDbEngine::LockedAccessFileBlock %s\n", message.c_str());
    ShowWriteFailure(message);
    return 0;
}

std::string CDbEngine::FormatBytesForTrace(uint32_t n) const {
    std::string text;
    if (n > RECORD_BUFFER_SIZE) n = RECORD_BUFFER_SIZE;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t c = m_cBuffer[i];
        if (c > 31)
            text += static_cast<char>(c);
        else
            text += Format("[%i]", c);
    }
    return text;
}
