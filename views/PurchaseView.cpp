/*
 * Lists every purchase record, one line each, sorted by date, person or item, and runs the
 * purchase commands on the highlighted line. Lines keep view entries; GetLine and
 * GetHighlightedPurchase look the purchase up again by its code, so they show the database's
 * current record. Commands reach the view through CommandRows, and the ones that change data set
 * m_bKeepLines to 1 and pass their result to RefreshLineView. RefundPurchase is static and takes
 * the database and a purchase code, so the payment view calls it as well.
 */
#include "views/PurchaseView.h"

#include "common/Diagnostic.h"
#include "common/ListHelpers.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/Menu.h"
#include "views/ViewFrame.h"
#include "widgets/AppHelpers.h"
#include "widgets/ControlHelpers.h"
#include "platform/host/Text.h"

#include <unordered_map>

using ui::Item;
using ui::Popup;

void CPurchaseView::RegisterMenu()
{
    static const ui::MenuTemplate menu = {kMenuId, {
        Item(kCmdMainView, "&Main view"),
        Popup("&Find", {Item(kCmdFindFirst, "&First F2"), Item(kCmdFindRepeat, "&Repeat F3")}),
        Item(kCmdAdd, "&Purchase by student"), Item(kCmdCart, "&Shopping cart"), Item(kCmdEdit, "&Edit"),
        Item(kCmdDelete, "&Delete"), Item(kCmdCancel, "&Cancel"), Item(kCmdUncancel, "&Uncancel"),
        Item(kCmdConvert, "co&Nvert"), Item(kCmdRefund, "&Refund"), Item(kCmdFormat, "Format"),
        Item(kCmdSortDate, "&Date"), Item(kCmdSortPerson, "&Person"), Item(kCmdSortItem, "&Item"),
        Item(kCmdPrint, "&Print"), Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(menu, "CPurchaseView");
    SetWindowRows(kMenuId, CommandRows());
}

CPurchaseView::CPurchaseView()
{
    RegisterMenu();
    // m_bHeader is set, and GetLine answers index -1 with the column titles.
    m_bHeader = 1;
    InstallUpdaters();
}

void CPurchaseView::InstallUpdaters()
{
    // The commands on the highlighted purchase follow its state: Edit, Cancel and Convert while
    // it is in force, Uncancel otherwise.
    auto byState = [this](int id) {
        // Every command of this group is disabled without a highlighted purchase.
        Updaters().SetUpdateHandler(id, [this, id](ui::CmdUI& cmd) {
            const CPurchaseRecord* purchase = GetHighlightedPurchase();
            if (!purchase) {
                cmd.Enable(false);
                return;
            }
            const bool inForce = purchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE;
            const stListViewOperations& ops = ListViewOperations();
            switch (id) {
            // Edit also needs an editItem operation; Cancel and Convert take the default case.
            case kCmdEdit: cmd.Enable(inForce && static_cast<bool>(ops.editItem)); break;
            case kCmdUncancel: cmd.Enable(!inForce); break;
            default: cmd.Enable(inForce); break;
            }
        });
    };
    for (int id : {int(kCmdEdit), int(kCmdCancel), int(kCmdConvert), int(kCmdUncancel)}) byState(id);
    // Purchase by student and Shopping cart depend only on whether their operation is provided.
    Updaters().SetUpdateHandler(kCmdAdd, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().addPurchase)); });
    Updaters().SetUpdateHandler(kCmdCart, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().checkoutCart)); });
    Updaters().SetUpdateHandler(kCmdRefund, [this](ui::CmdUI& cmd) {
        // Refund needs a highlighted purchase and editScheduledPayment, whatever the purchase's
        // status.
        cmd.Enable(GetHighlightedPurchase() != nullptr && static_cast<bool>(ListViewOperations().editScheduledPayment));
    });
    // Delete and Print need only a non-empty list, not a highlight.
    for (int id : {int(kCmdDelete), int(kCmdPrint)})
        Updaters().SetUpdateHandler(id, [this](ui::CmdUI& cmd) { cmd.Enable(m_nMaxLines > 0); });
    Updaters().SetUpdateHandler(kCmdFormat, [](ui::CmdUI& cmd) { cmd.Enable(static_cast<bool>(ListViewOperations().editFormat)); });
}

void CPurchaseView::ClearLines()
{
    m_nMaxLines = 0;
    m_aLines.clear();
}

void CPurchaseView::SetUpLines()
{
    if (DiagnosticLevel > 0) WriteDiagnosticString("CPurchaseView::SetUpLines\n");
    m_aLines.clear();
    if (m_pDB) {
        // A null purchase list leaves the view empty.
        if (const std::vector<stIndex>* purchases = m_pDB->GetItemList(TABLE_PURCHASE)) {
            m_aLines.reserve(purchases->size());
            for (const stIndex& e : *purchases) {
                auto* p = static_cast<CPurchaseRecord*>(e.pItem);
                // Each purchase becomes a 'U' token carrying its date and record, the date being
                // what the date sort orders by.
                m_aLines.push_back(MakeViewEntry(MakeDataToken('U', p->m_dDate, p)));
            }
        }
    }
    // Sorting comes before the count is taken and ClampLines keeps the highlight in range.
    ApplySort();
    m_nMaxLines = static_cast<int>(m_aLines.size());
    m_nHorzMax = 500;
    m_bLinesReady = 1;
    ClampLines();
}

void CPurchaseView::ApplySort()
{
    // Any order other than 'P' or 'I' is reset to 'D', so an unset or unknown order sorts by date.
    if (m_cSortOrder != 'P' && m_cSortOrder != 'I') {
        m_cSortOrder = 'D';
        std::vector<stDataToken> dates;
        dates.reserve(m_aLines.size());
        // Sorted through their entries: the kept codes move with them.
        for (size_t i = 0; i < m_aLines.size(); ++i) {
            stDataToken e = m_aLines[i].entry;
            // index1 is overwritten with the line's position so each sorted token leads back to
            // its whole line; dates on the 5th, 1st and 3rd, at positions 0, 1 and 2, come back as
            // 1, 2, 0.
            e.index1 = static_cast<int32_t>(i);
            dates.push_back(e);
        }
        SortIndexedDates(dates);
        std::vector<stViewEntry> sorted;
        sorted.reserve(m_aLines.size());
        for (const stDataToken& e : dates) sorted.push_back(m_aLines[static_cast<size_t>(e.index1)]);
        m_aLines.swap(sorted);
        return;
    }
    // The persons by code, looked up once for the whole sort.
    std::unordered_map<uint32_t, const CPerson*> persons;
    // The map is filled only for the person sort; the item sort leaves it empty.
    if (m_cSortOrder == 'P' && m_pDB)
        for (const stIndex& e : *m_pDB->GetItemList(TABLE_PERSON)) persons.emplace(e.nCode, static_cast<const CPerson*>(e.pItem));
    std::vector<std::string> keys;
    keys.reserve(m_aLines.size());
    for (const stViewEntry& line : m_aLines) {
        const auto* p = static_cast<const CPurchaseRecord*>(line.entry.record);
        if (m_cSortOrder == 'I') {
            keys.push_back(host::LetterKey(p->m_sDescription));
        } else {
            const auto found = persons.find(p->m_nPerson);
            const CPerson* person = found != persons.end() ? found->second : nullptr;
            // A purchase whose person is not in the map gets an empty key; found persons are keyed
            // by "Last, First".
            keys.push_back(person ? host::LetterKey(Format("%s, %s", person->m_sLastName.c_str(), person->m_sFirstName.c_str()))
                                  : std::string());
        }
    }
    // The keys and the lines are sorted together, so each key keeps its line.
    SortStringsWithData(keys, m_aLines);
}

void CPurchaseView::Sort(char order)
{
    // The lines are refilled even when the order is unchanged.
    m_cSortOrder = order;
    RefillLines();
    Invalidate();
}

CPurchaseRecord* CPurchaseView::GetHighlightedPurchase() const
{
    if (!m_pDB || m_nHiLiteLine < 0 || m_nHiLiteLine >= static_cast<int>(m_aLines.size())) return nullptr;
    // Null without a database or with the highlight outside the lines; otherwise whatever GetItem
    // gives for the line's purchase code.
    return static_cast<CPurchaseRecord*>(m_pDB->GetItem(TABLE_PURCHASE, m_aLines[static_cast<size_t>(m_nHiLiteLine)].nCode));
}

stFormatRecord* CPurchaseView::GetLine(int index, char& mark, char& status, std::string& text)
{
    stFormatRecord* format = m_pDB ? m_pDB->GetFormat(kFormatIndex) : nullptr;
    if (index == -1) {
        status = 'H';
        text = "Date\tStatus\tName\tAmount\tFor";
        if (DiagnosticLevel > 0)
            WriteDiagnosticFormat("CPurchaseView::GetLine header of %u lines\n", static_cast<unsigned>(m_nMaxLines));
        return format;
    }
    status = '-';
    mark = 0;
    text.clear();
    if (!m_pDB || index < 0 || index >= static_cast<int>(m_aLines.size())) return format;
    const auto* p = static_cast<const CPurchaseRecord*>(m_pDB->GetItem(TABLE_PURCHASE, m_aLines[static_cast<size_t>(index)].nCode));
    // A code that no longer yields a purchase leaves the line blank.
    if (!p) return format;
    std::string name;
    if (const auto* person = static_cast<const CPerson*>(m_pDB->GetItem(TABLE_PERSON, p->m_nPerson)))
        name = Format("%s, %s", person->m_sLastName.c_str(), person->m_sFirstName.c_str());
    // Five tab-separated fields matching the header: date as month/day/year, status text, "Last,
    // First" or empty, GetTotal(0) with two decimals, and the description.
    text = Format("%s\t%s\t%s\t%8.2f\t%s", FormatDateTime(p->m_dDate, "%m/%d/%Y").c_str(), p->GetStatusText().c_str(),
                  name.c_str(), p->GetTotal(0), p->m_sDescription.c_str());
    return format;
}

void CPurchaseView::EditHighlighted()
{
    // The status is not checked here; the update handler disables Edit for a purchase not in
    // force.
    CPurchaseRecord* purchase = GetHighlightedPurchase();
    const stListViewOperations& ops = ListViewOperations();
    if (!purchase || !ops.editItem) return;
    m_bKeepLines = 1;
    RefreshLineView(ops.editItem(*m_pDB, TABLE_PURCHASE, purchase->m_nCode, nullptr));
}

void CPurchaseView::DeleteHighlighted()
{
    CPurchaseRecord* purchase = GetHighlightedPurchase();
    const stListViewOperations& ops = ListViewOperations();
    if (!purchase || !ops.deleteItem) return;
    m_bKeepLines = 1;
    RefreshLineView(ops.deleteItem(*m_pDB, TABLE_PURCHASE, purchase->m_nCode));
}

void CPurchaseView::CancelHighlighted()
{
    CPurchaseRecord* purchase = GetHighlightedPurchase();
    // Cancel acts only on an active purchase; AskAndCancelPurchase's result decides the refresh.
    if (!purchase || purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return;
    m_bKeepLines = 1;
    RefreshLineView(m_pDB->AskAndCancelPurchase(purchase));
}

void CPurchaseView::UncancelHighlighted()
{
    CPurchaseRecord* purchase = GetHighlightedPurchase();
    // Uncancel acts only on a purchase not in force, and the refresh always gets result 1.
    if (!purchase || purchase->m_nStatus == CPurchaseRecord::STATUS_ACTIVE) return;
    m_bKeepLines = 1;
    m_pDB->ReinstatePurchase(purchase);
    RefreshLineView(1);
}

void CPurchaseView::ConvertHighlighted()
{
    CPurchaseRecord* purchase = GetHighlightedPurchase();
    if (!purchase || purchase->m_nStatus != CPurchaseRecord::STATUS_ACTIVE) return;
    m_bKeepLines = 1;
    RefreshLineView(m_pDB->ConvertPurchase(purchase->m_nCode));
}

void CPurchaseView::RefundHighlighted()
{
    const CPurchaseRecord* stored = GetHighlightedPurchase();
    if (!stored || !m_pDB) return;
    // The refund starts at zero; success only repaints and, unlike the other commands, does not go
    // through m_bKeepLines and RefreshLineView.
    if (RefundPurchase(*m_pDB, stored->m_nCode, 0.0)) Invalidate();
}

bool CPurchaseView::RefundPurchase(CDatabase& database, uint32_t code, double amount)
{
    const stListViewOperations& ops = ListViewOperations();
    const auto* stored = static_cast<const CPurchaseRecord*>(database.GetItem(TABLE_PURCHASE, code));
    // False when the code does not give a purchase or no editScheduledPayment operation is
    // provided.
    if (!stored || !ops.editScheduledPayment) return false;
    CPurchaseRecord purchase;
    // The dialog works on a copy; the stored purchase changes only through AddScheduledPayment
    // after the dialog returns 1.
    database.CopyItem(TABLE_PURCHASE, stored, &purchase, 0);
    CSchedulePayment refund;
    // The new payment is of kind 'F' and method 'A', dated now, with the purchase's description
    // and the starting amount passed in.
    refund.m_cKind = 'F';
    refund.m_cMethod = 'A';
    refund.m_sMethodText.clear();
    refund.m_sDescription = purchase.m_sDescription;
    refund.m_dAmount = amount;
    refund.m_dDate = GetNow();
    // Booked as every other refund is: to the studio's refunds account.
    refund.m_nCategory = database.GetDefaultAccount(param::kAccountRefunds);
    if (ops.editScheduledPayment(database, purchase, refund, purchase.GetPayer()) != 1) return false;
    // True only when the dialog returned 1 and the payment was added with result 1.
    return database.AddScheduledPayment(code, refund) == 1;
}

std::vector<stMenuCommand> CPurchaseView::CommandRows()
{
    using R = MenuRule;
    using V = CPurchaseView;
    return {
        MainViewRow(kCmdMainView),
        FindFirstRow(kCmdFindFirst),
        FindRepeatRow(kCmdFindRepeat),
        ListRow(kCmdAdd, R::Always, 0,
                [](ui::Window& w, int) {
                    V* v = CommandTarget<V>(w);
                    // These two handlers check for the view, the database and their operation
                    // themselves before calling it.
                    if (v == nullptr || !v->m_pDB || !ListViewOperations().addPurchase) return;
                    v->m_bKeepLines = 1;
                    v->RefreshLineView(ListViewOperations().addPurchase(*v->m_pDB));
                }),
        ListRow(kCmdCart, R::Always, 0,
                [](ui::Window& w, int) {
                    V* v = CommandTarget<V>(w);
                    if (v == nullptr || !v->m_pDB || !ListViewOperations().checkoutCart) return;
                    v->m_bKeepLines = 1;
                    v->RefreshLineView(ListViewOperations().checkoutCart(*v->m_pDB));
                }),
        ListRow(kCmdEdit, R::Always, 0, RunOn<V, &V::EditHighlighted>),
        ListRow(kCmdDelete, R::Always, 0, RunOn<V, &V::DeleteHighlighted>),
        ListRow(kCmdCancel, R::Always, 0, RunOn<V, &V::CancelHighlighted>),
        ListRow(kCmdUncancel, R::Always, 0, RunOn<V, &V::UncancelHighlighted>),
        ListRow(kCmdConvert, R::Always, 0, RunOn<V, &V::ConvertHighlighted>),
        ListRow(kCmdRefund, R::Always, 0, RunOn<V, &V::RefundHighlighted>),
        FormatRow<V>(kCmdFormat),
        ListRow(kCmdSortDate, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->Sort('D');
                }),
        ListRow(kCmdSortPerson, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->Sort('P');
                }),
        ListRow(kCmdSortItem, R::Always, 0,
                [](ui::Window& w, int) {
                    if (V* v = CommandTarget<V>(w)) v->Sort('I');
                }),
        PrintRow(kCmdPrint),
        ListRow(kCmdHelp, R::Always, 0, [](ui::Window&, int) { ShowHelpTopic(0x20000 + kMenuId); }),
        HeaderDragRow(),
    };
}

std::string CPurchaseView::LineKey(int index) const
{
    // Out-of-range indexes give an empty key; others the key of their view entry.
    if (index < 0 || index >= static_cast<int>(m_aLines.size())) return {};
    return ViewEntryKey(m_aLines[static_cast<size_t>(index)]);
}
