#pragma once
// CRefreshHold: the database's timed refresh held off under a name while a dialog is open (taken
// when it is initialised, released when it is destroyed), so that the records it shows are re-read
// only by its own saves.

#include <string>

class CDatabase;

class CRefreshHold {
public:
    explicit CRefreshHold(std::string name) : m_sName(std::move(name)) {}
    ~CRefreshHold() { Release(); }
    CRefreshHold(const CRefreshHold&) = delete;
    CRefreshHold& operator=(const CRefreshHold&) = delete;

    // Taken once; a null database holds nothing.
    void Take(CDatabase* database);
    void Release();

private:
    std::string m_sName;
    CDatabase* m_pHeldOn = nullptr;
};
