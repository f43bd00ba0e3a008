#pragma once
// CReceiptNumberOffer: the receipt number a payment dialog shows, and its confirmation against the
// studio's counter in the file before the payment is stored. The number stored is the number the
// clerk saw: when another desk took the number offered meanwhile, the next free one is taken for
// this dialog and shown, the clerk is told, and the dialog stays open for another OK.

#include <cstdint>

class CDatabase;

class CReceiptNumberOffer {
public:
    // The number to show: the record's own `reference`, or the counter's next when it has none
    // (NO_CODE).
    uint32_t Show(const CDatabase& database, uint32_t reference);
    // `shown` is only the number offered, not yet taken from the counter.
    bool OnlyOffered(uint32_t shown) const { return m_nOffered != 0 && shown == m_nOffered && shown != m_nConfirmed; }
    // `shown` has been confirmed.
    bool IsConfirmed(uint32_t shown) const { return shown == m_nConfirmed; }
    // Confirms `shown` under the counter's lock when it is the number offered or above the
    // counter (the counter only rises; a lower number typed by hand stays as typed). False, to
    // stay open: a lock was refused (the clerk was told), or the number offered was taken at
    // another desk and `shown` is now the next free one.
    bool Confirm(CDatabase& database, uint32_t& shown);

private:
    uint32_t m_nOffered = 0;
    uint32_t m_nConfirmed = 0xFFFFFFFF;
};
