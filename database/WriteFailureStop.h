#pragma once
// CWriteFailureStop: a long operation that stores record after record (an import, a purge) stops
// at the first record that cannot be written, and then says once why and what it did. While the
// object lives, the engine holds its messages about a failed write instead of showing a box per
// record, and keeps the cause of the first.

#include "platform/host/File.h"

#include <string>

class CDbEngine;

class CWriteFailureStop {
public:
    explicit CWriteFailureStop(CDbEngine& engine);
    ~CWriteFailureStop();
    CWriteFailureStop(const CWriteFailureStop&) = delete;
    CWriteFailureStop& operator=(const CWriteFailureStop&) = delete;

    // True once a write failed: the operation stores nothing more.
    bool Stopped() const { return m_pOuter != nullptr ? m_pOuter->Stopped() : m_bStopped; }
    // Called by the engine in place of showing `text`; `error` is the file error behind it.
    void Hold(const std::string& text, host::FileError error);
    // Why the operation stopped, as sentences: "The disk is full: ..." when the disk (or the
    // user's quota) had no room, else the engine's first message.
    std::string Cause() const;
    // The one message of a stopped operation: the cause, then `done` (what it did before).
    void Report(const std::string& done) const;

private:
    CDbEngine& m_Engine;
    CWriteFailureStop* m_pOuter;
    bool m_bStopped = false;
    std::string m_sFirst;
    host::FileError m_eError = host::FileError::None;
};
