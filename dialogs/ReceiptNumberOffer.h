#pragma once
// CReceiptNumberOffer: the receipt number a payment dialog shows, checked against the studio's
// counter in the file at OK. The counter moves only when the record carrying the number is
// stored (or a receipt is printed with it), never at the dialog. The number stored is the number
// the clerk saw: when another desk took the number offered meanwhile, the next free one is shown,
// the clerk is told, and the dialog stays open for another OK.

#include <cstdint>
#include <string>
#include <vector>

class CDatabase;

class CReceiptNumberOffer {
public:
    CReceiptNumberOffer() = default;
    CReceiptNumberOffer(const CReceiptNumberOffer&) = delete;
    CReceiptNumberOffer& operator=(const CReceiptNumberOffer&) = delete;
    // The offer belongs to the dialog that shows it: it outlasts the stores made while the dialog
    // is open. At the dialog's end (End, or the destructor) an offer that no OK kept for the store
    // is free again, and one kept lasts until the store road settles.
    ~CReceiptNumberOffer();
    void End();
    // The number to show: the record's own `reference`, or a new offer when it has none
    // (NO_CODE).
    uint32_t Show(CDatabase& database, uint32_t reference);
    // `shown` is only the number offered, not yet kept.
    bool OnlyOffered(uint32_t shown) const { return m_nOffered != 0 && shown == m_nOffered && shown != m_nConfirmed; }
    // `shown` has been confirmed.
    bool IsConfirmed(uint32_t shown) const { return shown == m_nConfirmed; }
    // OK: confirms `shown` for the store without writing the counter. False, to stay open: the
    // number offered was taken at another desk and `shown` is now the next free one.
    bool Confirm(CDatabase& database, uint32_t& shown);
    // A receipt printed with `shown` uses it: taken from the counter now, under its lock, and
    // noted as printed (CDatabase::PrintedReceipts). False, to stay open: a lock was refused (the
    // clerk was told), or the number offered was taken at another desk and `shown` is now the
    // next free one.
    bool Take(CDatabase& database, uint32_t& shown);
    // The number a receipt was printed with in this dialog, other than the record's own stored
    // one (0: none): the dialog's Cancel drops the money it is for.
    uint32_t PrintedAnew() const { return m_nPrintedAnew; }
    // The question a Cancel asks when it drops money whose receipts were printed.
    static std::string CancelQuestion(const std::vector<uint32_t>& printed);

private:
    bool TakeNumber(CDatabase& database, uint32_t& shown);
    void Replace(uint32_t& shown, uint32_t number);
    void Withdraw();

    CDatabase* m_pDatabase = nullptr;
    uint32_t m_nOffered = 0;
    uint32_t m_nConfirmed = 0xFFFFFFFF;
    uint32_t m_nOwn = 0xFFFFFFFF;  // the record's stored number
    uint32_t m_nPrintedAnew = 0;
};
