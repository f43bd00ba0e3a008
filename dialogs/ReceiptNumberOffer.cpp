/*
 * Keeps one receipt number per dialog as an offer held at the database, a number confirmed for the
 * store at OK, or a number taken from the counter when a receipt prints. Show opens the offer;
 * Confirm and Take swap in the next free number when another desk used it; End settles it once.
 */
#include "dialogs/ReceiptNumberOffer.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"

CReceiptNumberOffer::~CReceiptNumberOffer()
{
    End();
}

void CReceiptNumberOffer::End()
{
    // No database means Show never ran; a zero offer means the record kept its own number or Take
    // already moved it into the counter.
    if (m_pDatabase == nullptr || m_nOffered == 0) return;
    // Kept for the store, the number stays this desk's offer until the store road settles.
    if (m_nConfirmed == m_nOffered) m_pDatabase->ReleaseReceiptOffer(m_nOffered);
    else Withdraw();
    // Clearing the database makes a later End, such as the destructor's after an explicit one, do
    // nothing.
    m_pDatabase = nullptr;
}

void CReceiptNumberOffer::Withdraw()
{
    if (m_pDatabase != nullptr && m_nOffered != 0) m_pDatabase->WithdrawReceiptOffer(m_nOffered);
}

uint32_t CReceiptNumberOffer::Show(CDatabase& database, uint32_t reference)
{
    Withdraw();
    m_pDatabase = &database;
    m_nOwn = reference;
    // Only a record without its own number gets an offer; otherwise m_nOffered stays 0 and the
    // record's number is shown.
    m_nOffered = reference == NO_CODE ? database.OfferReceiptNumber() : 0;
    if (m_nOffered != 0) database.HoldReceiptOffer(m_nOffered);
    return reference == NO_CODE ? m_nOffered : reference;
}

void CReceiptNumberOffer::Replace(uint32_t& shown, uint32_t number)
{
    const uint32_t taken = shown;
    shown = number;
    // The new number is both offered and confirmed, so the next Confirm returns true at once and
    // End releases it to the store road.
    m_nOffered = number;
    m_nConfirmed = number;
    GetResponse(Format("Receipt number %u was used at another desk. This payment takes receipt number %u.", taken,
                       number),
                MB_OK);
}

bool CReceiptNumberOffer::Confirm(CDatabase& database, uint32_t& shown)
{
    if (shown == m_nConfirmed) return true;
    // A stale offer is one the counter has reached: offer 120 with last receipt 120 means another
    // desk stored it. A number the clerk typed over the offer is confirmed as it stands.
    if (shown == m_nOffered && shown <= database.ReadLastReceiptNumber()) {
        Withdraw();
        Replace(shown, database.OfferReceiptNumber());
        database.HoldReceiptOffer(shown);
        return false;
    }
    m_nConfirmed = shown;
    return true;
}

bool CReceiptNumberOffer::Take(CDatabase& database, uint32_t& shown)
{
    if (!TakeNumber(database, shown)) return false;
    database.NotePrintedReceipt(shown);
    if (shown != m_nOwn) m_nPrintedAnew = shown;
    return true;
}

std::string CReceiptNumberOffer::CancelQuestion(const std::vector<uint32_t>& printed)
{
    std::string list;
    // Commas join the numbers, so {12, 15} gives "12, 15"; any count but one, zero included, takes
    // the plural text.
    for (uint32_t n : printed) list += (list.empty() ? "" : ", ") + std::to_string(n);
    if (printed.size() == 1)
        return Format("Receipt number %s was printed, but the money it is for is stored only when you click OK. If you "
                      "cancel, the file has no payment for that receipt.\nAre you sure you want to cancel?",
                      list.c_str());
    return Format("Receipt numbers %s were printed, but the money they are for is stored only when you click OK. If "
                  "you cancel, the file has no payment for those receipts.\nAre you sure you want to cancel?",
                  list.c_str());
}

bool CReceiptNumberOffer::TakeNumber(CDatabase& database, uint32_t& shown)
{
    if (shown == m_nConfirmed && !database.IsReceiptOffer(shown)) return true;
    // A typed number at or below the counter is confirmed without the locked call.
    if (shown == m_nOffered || shown > database.GetLastReceiptNumber()) {
        bool confirmed = false;
        const uint32_t offered = shown == m_nOffered ? m_nOffered : 0;
        const uint32_t number = database.ConfirmReceiptNumber(shown, offered, &confirmed);
        // Unconfirmed, the number could be another desk's: the dialog stays for another try.
        if (!confirmed) return false;
        // In the counter now: no longer an offer of this desk.
        Withdraw();
        m_nOffered = 0;
        if (number != shown) {
            Replace(shown, number);
            // Replace marked the new number as offered, but the counter already holds it, so no
            // offer is left to withdraw at End.
            m_nOffered = 0;
            return false;
        }
    }
    m_nConfirmed = shown;
    return true;
}
