#include "dialogs/ReceiptNumberOffer.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"

uint32_t CReceiptNumberOffer::Show(const CDatabase& database, uint32_t reference)
{
    m_nOffered = reference == NO_CODE ? database.GetLastReceiptNumber() + 1 : 0;
    return reference == NO_CODE ? m_nOffered : reference;
}

bool CReceiptNumberOffer::Confirm(CDatabase& database, uint32_t& shown)
{
    if (shown == m_nConfirmed) return true;
    if (shown == m_nOffered || shown > database.GetLastReceiptNumber()) {
        bool confirmed = false;
        const uint32_t number = database.ConfirmReceiptNumber(shown, m_nOffered, &confirmed);
        // Unconfirmed, the number could be another desk's: the dialog stays for another try.
        if (!confirmed) return false;
        if (number != shown) {
            const uint32_t taken = shown;
            shown = number;
            m_nOffered = number;
            m_nConfirmed = number;
            GetResponse(Format("Receipt number %u was used at another desk. This payment takes receipt number %u.",
                               taken, number),
                        MB_OK);
            return false;
        }
    }
    m_nConfirmed = shown;
    return true;
}
