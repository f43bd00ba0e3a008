/*
 * Keeps one stop registered on the engine. The first one constructed registers itself, and a
 * nested one defers its Stopped and Cause to it. Only the registering one unregisters. Report
 * shows the cause and the caller's summary in one box.
 */
#include "database/WriteFailureStop.h"

#include "common/QuestionBox.h"
#include "database/DbEngine.h"

CWriteFailureStop::CWriteFailureStop(CDbEngine& engine) : m_Engine(engine), m_pOuter(engine.m_pWriteStop)
{
    // An operation inside another (an import's person purge) stops the outer one too.
    if (m_pOuter == nullptr) engine.m_pWriteStop = this;
}

CWriteFailureStop::~CWriteFailureStop()
{
    if (m_Engine.m_pWriteStop == this) m_Engine.m_pWriteStop = nullptr;
}

void CWriteFailureStop::Hold(const std::string& text, host::FileError error)
{
    // Later failures are dropped, so Cause reports the first one.
    if (m_bStopped) return;
    m_bStopped = true;
    m_sFirst = text;
    m_eError = error;
}

std::string CWriteFailureStop::Cause() const
{
    if (m_pOuter != nullptr) return m_pOuter->Cause();
    if (m_eError == host::FileError::DiskFull)
        return "The disk is full: a record could not be written to the database.";
    return m_sFirst.empty() ? std::string("A record could not be written to the database.") : m_sFirst;
}

void CWriteFailureStop::Report(const std::string& done) const
{
    GetResponse(Cause() + "\n" + done, MB_OK);
}
