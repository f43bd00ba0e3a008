#pragma once
// CPaymentView: the money movements of the studio (view 6, menu 109), one line each in date
// order: every payment record ('P') and every scheduled payment of a purchase in force ('p'),
// all of them or only what is due, and the open rest of a purchase that no payment due covers ('o'). New payments to and by the studio and credits, refunds of a
// received payment, editing and deleting, printing and the view's format.

#include "views/ScrollBase.h"
#include "views/ViewEntry.h"

#include <cstdint>
#include <vector>

class CPaymentView : public CScrollBase {
public:
    static constexpr int kMenuId = 109;
    static constexpr uint32_t kFormatIndex = 6;
    static constexpr const char* kFormatTitle = "Payment view";
    static constexpr uint32_t kModeDue = 0x7FFFFFFB;
    enum : int {
        kCmdMainView = 30036,
        kCmdFindFirst = 30046,
        kCmdFindRepeat = 30049,
        kCmdAll = 30042,
        kCmdDue = 32915,
        kCmdToStudio = 30045,
        kCmdByStudio = 32849,
        kCmdCredit = 32912,
        kCmdEdit = 30047,
        kCmdRefund = 32863,
        kCmdDelete = 30048,
        kCmdFormat = 30066,
        kCmdPrint = 30056,
        kCmdHelp = 57670,
    };

    CPaymentView();
    static void RegisterMenu();

    void ClearLines() override;
    void SetUpLines() override;
    stFormatRecord* GetLine(int index, char& mark, char& status, std::string& text) override;
    int CommandWindow() const override { return kMenuId; }
    std::string LineKey(int index) const override;

    // Mode 0 all movements, kModeDue only what is due; nothing when the mode is set already.
    void SetMode(uint32_t mode);
    // True when the highlighted line is a payment received ('R' and 'R').
    bool IsReceivedPaymentHighlighted() const;
    // The highlighted entry with its record as the database has it now; false when none.
    bool GetHighlightedEntry(stDataToken& entry) const;

    uint32_t m_nViewMode = 0;
    std::vector<stViewEntry> m_aLines;

protected:
    // The view's commands; they run only through OnCommand and the command table.
    // A new payment of the request letter ('R' to the studio, 'P' by it, 'c' a credit).
    void AddPayment(char letter);
    // The refund of the highlighted received payment.
    void Refund();
    // The rows of the view's window, with their handlers.
    static std::vector<stMenuCommand> CommandRows();
    void DeleteHighlighted() override;
    void EditHighlighted() override;

private:
    void InstallUpdaters();
    // Edits the entry: a payment record, a scheduled payment, or a new payment of an open rest.
    void EditEntry(const stDataToken& entry);
    // Highlights the line of the entry kept from before a rebuild, when it is still listed.
    void HighlightEntry(const stViewEntry& kept);
};
