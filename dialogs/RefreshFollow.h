#pragma once
// CRefreshFollow: what an open window that shows stored records holds in place of a CRefreshHold.
// The database's refresh is not held back while the window is open; the window is told of each
// refresh (`takeIn`, with the table read again, 0xFF for the whole database) through the dialogs'
// TableRefreshed. A refresh met while one of the window's own commands runs (a Command scope) is
// told when the outermost command ends, so no command finds what it works on filled again under it.

#include <cstdint>
#include <functional>
#include <vector>

class CRefreshFollow {
public:
    explicit CRefreshFollow(std::function<void(uint8_t table)> takeIn) : m_fnTakeIn(std::move(takeIn)) {}
    ~CRefreshFollow() { Close(); }
    CRefreshFollow(const CRefreshFollow&) = delete;
    CRefreshFollow& operator=(const CRefreshFollow&) = delete;

    // Told of the refreshes from now on, until Close.
    void Open();
    void Close();
    bool IsOpen() const { return m_bOpen; }

    // Every open window takes in a refresh of `table`.
    static void TellOpen(uint8_t table);

    // One of the window's commands runs while it lives.
    class Command {
    public:
        explicit Command(CRefreshFollow& follow) : m_Follow(follow) { ++m_Follow.m_nCommandDepth; }
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        CRefreshFollow& m_Follow;
    };

private:
    void Tell(uint8_t table);

    std::function<void(uint8_t)> m_fnTakeIn;
    bool m_bOpen = false;
    int m_nCommandDepth = 0;
    std::vector<uint8_t> m_aMissed;
};
