/*
 * Lists the studio's money movements and runs the payment commands on the highlighted line.
 * SetUpLines gathers view entries into m_aLines for the current mode, and GetLine resolves each
 * entry against the database again, through MakeAccountHistory, each time it is drawn, so a line
 * shows the record as it is stored now. Commands reach the view through the rows of CommandRows;
 * those that change data set m_bKeepLines to 1 before passing the operation's result to
 * RefreshLineView or RefreshAfterDelete. The update handlers of InstallUpdaters enable each
 * command from the highlighted entry and from the operations ListViewOperations provides.
 */
#include "views/PaymentView.h"

#include <algorithm>

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "records/PurchaseMoney.h"
#include "platform/ui/Menu.h"
#include "views/PurchaseView.h"
#include "views/ViewFrame.h"
#include "widgets/AppHelpers.h"
#include "widgets/ControlHelpers.h"

using ui::Item;
using ui::Popup;

// The menu template is a function-local static, built once; registering it and the command rows
// runs again for every view made, since the constructor calls this.
void CPaymentView::RegisterMenu()
{
    static const ui::MenuTemplate menu = {kMenuId, {
        Item(kCmdMainView, "&Main view"),
        Popup("&Find", {Item(kCmdFindFirst, "&First F2"), Item(kCmdFindRepeat, "&Repeat F3")}),
        Item(kCmdAll, "&All"), Item(kCmdDue, "&Due"),
        Item(kCmdToStudio, "&To studio"), Item(kCmdByStudio, "&By studio"), Item(kCmdCredit, "&Credit to student"),
        Item(kCmdEdit, "&Edit"), Item(kCmdRefund, "&Refund"), Item(kCmdDelete, "&Delete"),
        Item(kCmdFormat, "&Format"), Item(kCmdPrint, "&Print"), Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(menu, "CPaymentView");
    SetWindowRows(kMenuId, CommandRows());
}

// m_bHeader is set, and GetLine answers index -1 with the column titles.
CPaymentView::CPaymentView()
{
    RegisterMenu();
    m_bHeader = 1;
    InstallUpdaters();
}

void CPaymentView::InstallUpdaters()
{
    // Shared test for the line commands: enabled only when their own condition holds and the view
    // has at least one line.
    auto line = [this](ui::CmdUI& cmd, bool built) { cmd.Enable(built && m_nMaxLines > 0); };
    // "All" is enabled in any mode but 0, and "Due" in any mode but kModeDue, so the mode already
    // shown is greyed.
    Updaters().SetUpdateHandler(kCmdAll, [this](ui::CmdUI& cmd) { cmd.Enable(m_nViewMode != 0); });
    Updaters().SetUpdateHandler(kCmdDue, [this](ui::CmdUI& cmd) { cmd.Enable(m_nViewMode != kModeDue); });
    // The three new-payment commands depend only on whether an addItem operation is provided, not
    // on the highlight.
    for (int id : {int(kCmdToStudio), int(kCmdByStudio), int(kCmdCredit)})
        Updaters().SetUpdateHandler(id, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().addItem)); });
    Updaters().SetUpdateHandler(kCmdEdit, [this, line](ui::CmdUI& cmd) {
        stDataToken entry;
        const bool highlighted = GetHighlightedEntry(entry);
        const stListViewOperations& ops = ListViewOperations();
        // A payment record ('P') needs editItem; every other entry type, open rests included,
        // needs editScheduledPayment here.
        line(cmd, highlighted && (entry.type == 'P' ? static_cast<bool>(ops.editItem)
                                                    : static_cast<bool>(ops.editScheduledPayment)));
    });
    Updaters().SetUpdateHandler(kCmdDelete, [this, line](ui::CmdUI& cmd) { line(cmd, m_nHiLiteLine >= 0); });
    Updaters().SetUpdateHandler(kCmdPrint, [line](ui::CmdUI& cmd) { line(cmd, true); });
    // Refund needs both a highlighted received payment, as IsReceivedPaymentHighlighted judges it,
    // and an addItem operation.
    Updaters().SetUpdateHandler(kCmdRefund, [this](ui::CmdUI& cmd) {
        if (!IsReceivedPaymentHighlighted() || !ListViewOperations().addItem) {
            cmd.Enable(false);
            return;
        }
        cmd.Enable(true);
    });
    Updaters().SetUpdateHandler(kCmdFormat, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().editFormat)); });
}

void CPaymentView::ClearLines()
{
    // The line count is zeroed with the entries so GetLine and the highlight see an empty view
    // until SetUpLines runs.
    m_nMaxLines = 0;
    m_aLines.clear();
}

void CPaymentView::SetUpLines()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CPaymentView::SetUpLines\n");
    m_aLines.clear();
    if (m_pDB) {
        // The open rests of purchases stand first, with the payments not yet scheduled.
        std::vector<stDataToken> entries;
        // Both calls append into the same vector, so open rests come before the payment dates; the
        // mode passed decides whether all payments or only the due ones are collected.
        m_pDB->CollectOpenRests(entries);
        m_pDB->CollectPaymentDates(entries, m_nViewMode);
        m_aLines.reserve(entries.size());
        for (const stDataToken& e : entries) m_aLines.push_back(MakeViewEntry(e));
    }
    m_nMaxLines = static_cast<int>(m_aLines.size());
    // Fixed horizontal extent for the scroll range; the line count must be set before ClampLines
    // keeps the scroll position and highlight within it.
    m_nHorzMax = 500;
    m_bLinesReady = 1;
    ClampLines();
}

bool CPaymentView::GetHighlightedEntry(stDataToken& entry) const
{
    // False without a database or when the highlight is outside [0, size); otherwise the answer is
    // ResolveViewEntry's, which also fills the entry with its current record.
    if (!m_pDB || m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aLines.size())) return false;
    return ResolveViewEntry(*m_pDB, m_aLines[static_cast<size_t>(m_nHiLiteLine)], entry);
}

bool CPaymentView::IsReceivedPaymentHighlighted() const
{
    stDataToken entry;
    if (!GetHighlightedEntry(entry)) return false;
    // A scheduled payment counts only on an active purchase, with index1 inside its payment list
    // and kind 'R'; a payment record needs both type and received flag 'R'; open rests and other
    // types give false.
    if (entry.type == 'p') {
        // A payment received on a purchase in force.
        const auto* purchase = static_cast<const CPurchaseRecord*>(entry.record);
        const auto index = static_cast<size_t>(entry.index1);
        return purchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE && index < purchase->m_Payments.size() &&
               purchase->m_Payments[index]->m_cKind == 'R';
    }
    if (entry.type != 'P') return false;
    const auto* payment = static_cast<const CPaymentRecord*>(entry.record);
    return payment->m_cType == 'R' && payment->m_cReceived == 'R';
}

stFormatRecord* CPaymentView::GetLine(int index, char& mark, char& status, std::string& text)
{
    // The view's format record is returned on every path, and is null without a database.
    stFormatRecord* format = m_pDB ? m_pDB->GetFormat(kFormatIndex) : nullptr;
    if (index == -1) {
        status = 'H';
        text = "Date\tTransaction type\tName\tAmount\tStatus\tFor";
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CPaymentView::GetLine header of %u lines\n", static_cast<unsigned>(m_nMaxLines));
        return format;
    }
    // Defaults for a line that cannot be shown: status '-', no mark and empty text, used when the
    // index is out of range or the entry no longer resolves.
    status = '-';
    mark = 0;
    text.clear();
    stDataToken entry;
    if (!m_pDB || index < 0 || index >= static_cast<int>(m_aLines.size()) ||
        !ResolveViewEntry(*m_pDB, m_aLines[static_cast<size_t>(index)], entry))
        return format;
    const stPaymentData line = m_pDB->MakeAccountHistory(entry);
    // Six tab-separated fields, in the order of the six header columns.
    text = Format("%s\t%s\t%s\t%s\t%s\t%s", line.sDate.c_str(), line.sType.c_str(), line.sName.c_str(),
                  line.sAmount.c_str(), line.sStatus.c_str(), line.sFor.c_str());
    return format;
}

void CPaymentView::SetMode(uint32_t mode)
{
    if (mode == m_nViewMode) return;
    m_nViewMode = mode;
    // m_bKeepLines is 1 only for the refill and reset after it; switching from kModeDue to 0
    // rebuilds the lines with all movements.
    m_bKeepLines = 1;
    RefillLines();
    Invalidate();
    m_bKeepLines = 0;
}

void CPaymentView::AddPayment(char letter)
{
    const stListViewOperations& ops = ListViewOperations();
    if (!m_pDB || !ops.addItem) return;
    // A credit is for the student of the highlighted line.
    int32_t person = -1;
    stDataToken entry;
    if (letter == 'c' && GetHighlightedEntry(entry) && entry.type != 'o')
        person = m_pDB->MakeAccountHistory(entry).nPerson;
    m_bKeepLines = 1;
    // The request carries the letter, a zero amount, no record and the person; the operation's
    // result goes straight to RefreshLineView.
    RefreshLineView(ops.addItem(*m_pDB, TABLE_PAYMENT, MakeDataToken(letter, 0.0, nullptr, person)));
}

void CPaymentView::Refund()
{
    const stListViewOperations& ops = ListViewOperations();
    if (!IsReceivedPaymentHighlighted() || !ops.addItem) return;
    stDataToken entry;
    // The highlight was already checked by IsReceivedPaymentHighlighted above; this call only
    // fills the entry.
    GetHighlightedEntry(entry);
    if (entry.type == 'p') {
        // A refund on the purchase, starting at the payment's amount or what is left to refund.
        const auto* purchase = static_cast<const CPurchaseRecord*>(entry.record);
        const double left = purchase->GetReceived() - CPurchaseMoney::Sums(*purchase).dRefunds;
        // Example: received 300, refunds so far 250 and a payment of 100 give left 50 and a
        // starting amount of 50.
        const double amount = std::min(purchase->m_Payments[static_cast<size_t>(entry.index1)]->m_dAmount, left);
        // Below half a cent nothing is left to refund, so the message is shown and no refund is
        // started.
        if (left < 0.005) {
            GetResponse("Refund greater than amount paid.", MB_OK);
            return;
        }
        m_bKeepLines = 1;
        // RefundPurchase's true becomes result 1 and false result 2.
        RefreshLineView(CPurchaseView::RefundPurchase(*m_pDB, purchase->m_nCode, amount) ? 1 : 2);
        return;
    }
    auto* payment = static_cast<CPaymentRecord*>(entry.record);
    // The refund of the payment: its person, the payment itself and its reference.
    const stDataToken request = MakeDataToken('q', 0.0, payment, static_cast<int32_t>(payment->m_nPerson),
                                              static_cast<int32_t>(payment->m_nReference));
    m_bKeepLines = 1;
    RefreshLineView(ops.addItem(*m_pDB, TABLE_PAYMENT, request));
}

void CPaymentView::EditHighlighted()
{
    stDataToken entry;
    if (!GetHighlightedEntry(entry)) return;
    // The list is sorted afresh after the edit: the highlight follows the entry edited.
    const stViewEntry kept = m_aLines[static_cast<size_t>(m_nHiLiteLine)];
    EditEntry(entry);
    HighlightEntry(kept);
}

void CPaymentView::HighlightEntry(const stViewEntry& kept)
{
    // The first line with the same table, code, entry type and index1 wins; when none matches, the
    // highlight is left as it was.
    for (size_t i = 0; i < m_aLines.size(); ++i) {
        const stViewEntry& line = m_aLines[i];
        if (line.nTable == kept.nTable && line.nCode == kept.nCode && line.entry.type == kept.entry.type &&
            line.entry.index1 == kept.entry.index1) {
            m_nHiLiteLine = static_cast<int>(i);
            ShowHighlight();
            Invalidate();
            return;
        }
    }
}

void CPaymentView::EditEntry(const stDataToken& entry)
{
    const stListViewOperations& ops = ListViewOperations();
    if (entry.type == 'P') {
        if (!ops.editItem) return;
        const uint32_t code = static_cast<CPaymentRecord*>(entry.record)->m_nCode;
        m_bKeepLines = 1;
        RefreshLineView(ops.editItem(*m_pDB, TABLE_PAYMENT, code, nullptr));
        return;
    }
    if (entry.type == 'o') {
        m_bKeepLines = 1;
        // An open rest is paid through PayOpenRest; a return of 1 is passed on as 1, any other as
        // 2.
        RefreshLineView(m_pDB->PayOpenRest(static_cast<CPurchaseRecord*>(entry.record)->m_nCode) == 1 ? 1 : 2);
        return;
    }
    if (entry.type != 'p' || !ops.editScheduledPayment) return;
    // The dialog edits copies; the stored purchase takes the edit under its lock, on the payment
    // shown found again there.
    const stShownEntry shown = m_pDB->TakeShownEntry(entry);
    // Nothing happens when TakeShownEntry does not find the shown payment inside its purchase.
    if (!shown.inside) return;
    CPurchaseRecord purchase;
    m_pDB->CopyItem(TABLE_PURCHASE, entry.record, &purchase, 0);
    CSchedulePayment payment;
    payment.CopyFrom(shown.payment);
    m_bKeepLines = 1;
    // The first callback runs the dialog on the copies; the second writes the edited copy into the
    // payment at position at of the purchase it is given and reports success.
    const int result = m_pDB->EditShownPayment(
        shown.code, shown.payment, &payment,
        [&]() { return ops.editScheduledPayment(*m_pDB, purchase, payment, purchase.GetPayer()); },
        [&payment](CPurchaseRecord& p, size_t at) {
            p.m_Payments[at]->CopyFrom(payment);
            return true;
        });
    RefreshLineView(result);
}

void CPaymentView::DeleteHighlighted()
{
    stDataToken entry;
    if (!GetHighlightedEntry(entry)) return;
    const stListViewOperations& ops = ListViewOperations();
    if (entry.type == 'P') {
        if (!ops.deleteItem) return;
        const uint32_t code = static_cast<CPaymentRecord*>(entry.record)->m_nCode;
        m_bKeepLines = 1;
        RefreshAfterDelete(ops.deleteItem(*m_pDB, TABLE_PAYMENT, code));
        return;
    }
    // Open rests and any other type have nothing to delete.
    if (entry.type != 'p') return;
    const stShownEntry shown = m_pDB->TakeShownEntry(entry);
    if (!shown.inside) return;
    m_bKeepLines = 1;
    // A scheduled payment is removed by its purchase code and the shown payment found again by
    // TakeShownEntry.
    RefreshAfterDelete(m_pDB->DeleteScheduledPayment(shown.code, shown.payment));
}

std::vector<stMenuCommand> CPaymentView::CommandRows()
{
    using R = MenuRule;
    using V = CPaymentView;
    // Each handler finds the view through CommandTarget and does nothing when there is none;
    // Refund is the only row with rule Level, the rest use Always with 0.
    return {
        MainViewRow(kCmdMainView),
        FindFirstRow(kCmdFindFirst),
        FindRepeatRow(kCmdFindRepeat),
        ListRow(kCmdAll, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->SetMode(0);
                }),
        ListRow(kCmdDue, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->SetMode(kModeDue);
                }),
        ListRow(kCmdToStudio, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->AddPayment('R');
                }),
        ListRow(kCmdByStudio, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->AddPayment('P');
                }),
        ListRow(kCmdCredit, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->AddPayment('c');
                }),
        ListRow(kCmdEdit, R::Always, 0, RunOn<V, &V::EditHighlighted>),
        ListRow(kCmdRefund, R::Level, 8, RunOn<V, &V::Refund>),
        ListRow(kCmdDelete, R::Always, 0, RunOn<V, &V::DeleteHighlighted>),
        FormatRow<V>(kCmdFormat),
        PrintRow(kCmdPrint),
        ListRow(kCmdHelp, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(0x20000 + kMenuId); }),
        HeaderDragRow(),
    };
}

std::string CPaymentView::LineKey(int index) const
{
    // Out-of-range indexes give an empty key; others the key of their view entry.
    if (index < 0 || index >= static_cast<int>(m_aLines.size())) return {};
    return ViewEntryKey(m_aLines[static_cast<size_t>(index)]);
}
