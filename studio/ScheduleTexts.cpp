// CDatabase: the kind, short and long texts of a schedule entry.

#include "studio/ScheduleTexts.h"

#include "common/Diagnostic.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "records/PurchaseMoney.h"
#include "studio/PersonLookup.h"

namespace {

// Two names joined for the texts: the teacher or other party first, then the student or person.
struct stNames {
    // The names through FormatInitialName, joined by JoinWithSlash; used for the short texts.
    std::string shortForm;
    // The names as given, joined by JoinWithSlash; used for the long texts.
    std::string fullForm;
};

// The full form is left empty unless `full`.
stNames JoinNames(const std::string& first, const std::string& second, bool full)
{
    return {JoinWithSlash(FormatInitialName(first), FormatInitialName(second)),
            full ? JoinWithSlash(first, second) : std::string()};
}

// A bounds-checked lookup: a negative index or one past the end gives nullptr instead of an
// out-of-range read, and callers return early on it.
template <class T>
const T* At(const OwnedList<T>& list, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

// The public form always asks for the long text and passes no lookup, so each name comes from
// GetPersonName.
void CDatabase::MakeScheduleText(const stDataToken* entry, std::string& kindText, std::string& shortText,
                                 std::string& longText, int32_t withTeacher)
{
    MakeEntryTexts(*this, nullptr, entry, kindText, shortText, &longText, withTeacher);
}

void MakeEntryTexts(CDatabase& database, const CPersonLookup* persons, const stDataToken* entry, std::string& kindText,
                    std::string& shortText, std::string* longText, int32_t withTeacher)
{
    // The outputs are cleared before any check, so every early return leaves empty texts rather
    // than stale ones.
    kindText.clear();
    shortText.clear();
    const bool withLong = longText != nullptr;
    if (withLong) longText->clear();
    // The long text's formatting runs only when a long text is wanted, which spares the work when
    // many short texts are made.
    auto setLong = [&](auto&& make) {
        if (withLong) *longText = make();
    };
    if (entry == nullptr) return;
    if (DiagnosticLevel > 0)
        WriteDiagnosticFormat("In CDatabase::MakeScheduleText, %s\n", FormatTokenText(*entry).c_str());
    if (entry->record == nullptr) return;
    // "First Last" of a person, "" for none.
    auto nameOf = [&](uint32_t code) {
        std::string name;
        // NO_CODE gives an empty name without any lookup.
        if (code == NO_CODE) return name;
        if (persons != nullptr)
            name = persons->GetName(code);
        else
            database.GetPersonName(name, code, 0);
        return name;
    };
    // Unless withTeacher is 1, the teacher part is empty and the joined names carry only the
    // second party.
    auto teacherOf = [&](uint32_t code) { return withTeacher == 1 ? nameOf(code) : std::string(); };

    switch (entry->type) {
    case 'S':
    case 's': {
        const CScheduleRecord& record = *static_cast<const CScheduleRecord*>(entry->record);
        // withLong is passed as `full`, so the full form is built only when a long text will use
        // it.
        const stNames names = JoinNames(teacherOf(record.m_nTeacher), nameOf(record.m_nStudent), withLong);
        kindText = record.GetRepeatText();
        // With no names at all, the short text is the record's own text.
        shortText = names.shortForm.empty() ? record.m_sText
                                            : Format("%s, %s", names.shortForm.c_str(), record.m_sText.c_str());
        setLong([&] {
            return names.fullForm.empty() ? record.m_sText
                                          : Format("%s, %s", names.fullForm.c_str(), record.m_sText.c_str());
        });
        break;
    }
    case 'T': {
        const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry->record);
        const CPurchaseItem* item = At(purchase.m_Items, entry->index1);
        const CScheduleToken* token = item != nullptr ? At(item->m_Tokens, entry->index2) : nullptr;
        if (token == nullptr) return;
        const std::string typeName = item->GetTypeName(&database);
        // A token of kind 'T' reads "Unlim." followed by the type name. Any other kind gets the
        // type name capitalized.
        kindText = token->m_cKind == 'T' ? Format("Unlim. %s", typeName.c_str()) : Capitalize(typeName);
        const stNames names = JoinNames(teacherOf(token->m_nField8), nameOf(purchase.m_nPerson), withLong);
        // A token in state 'U' is marked with a leading '*' in its short text.
        shortText = Format(token->m_cState == 'U' ? "*%s, %s" : "%s, %s", names.shortForm.c_str(), kindText.c_str());
        // The off-class mark is added to the short text and, further down, to the long one.
        const bool offClass = database.IsLessonOffClass(*token);
        if (offClass) shortText += CDatabase::kNotInClass;
        if (!withLong) break;
        const char* full = names.fullForm.c_str();
        const char* itemName = item->m_sName.c_str();
        // The long text is chosen first by the token's state, then by the item's kind.
        if (token->m_cState == 'c') {
            *longText = Format("[%s, %s] cancelled", full, itemName);
        } else if (item->m_cKind == 'N') {
            *longText = Format("%s, %s, %u left", full, itemName, item->GetUnusedCount());
        } else if (item->m_cKind == 'T') {
            // A time-limited item runs its days from the purchase's start.
            const DATE ending = AddToDate(purchase.m_dStartDate, item->m_nCount, 0, 0, 0);
            *longText = Format("%s, %s, ending %s", full, itemName, FormatDateTime(ending, "%m/%d/%Y").c_str());
        } else {
            *longText = Format("%s, %s", full, itemName);
        }
        // The count comes from the grouping of unscheduled lessons during gathering. For example,
        // a count of 3 appends " (3 items unscheduled)".
        if (entry->count > 1) *longText += Format(" (%u items unscheduled)", entry->count);
        if (offClass) *longText += CDatabase::kNotInClass;
        break;
    }
    case '$': {
        const CPriceListItem& item = *static_cast<const CPriceListItem*>(entry->record);
        std::string typeName;
        // Without a basic type code, or when the category lookup fails, the kind reads "No basic
        // type".
        kindText = item.m_nBasicType != NO_CODE && database.LookupCategoryName(item.m_nBasicType, typeName)
                       ? Capitalize(typeName)
                       : std::string("No basic type");
        shortText = item.m_sName;
        setLong([&] { return item.m_sName; });
        break;
    }
    case 'p': {
        const CPurchaseRecord& purchase = *static_cast<const CPurchaseRecord*>(entry->record);
        const CSchedulePayment* payment = At(purchase.m_Payments, entry->index1);
        if (payment == nullptr) return;
        const std::string payer = nameOf(purchase.m_nPerson);
        // Named by its kind; a percentage discount by the money it takes off.
        switch (payment->m_cKind) {
        case 'F': kindText = Format("Refund $%.2f", payment->m_dAmount); break;
        case 'd':
            // The shown discount is the money taken off, computed from the purchase total rather
            // than from the stored amount.
            kindText = Format("Discount $%.2f", CPurchaseMoney::DiscountAmount(*payment, purchase.GetTotal(1)));
            break;
        case 'c': kindText = Format("Credit $%.2f", payment->m_dAmount); break;
        case 'C': kindText = Format("Cancelled payment $%.2f", payment->m_dAmount); break;
        default: kindText = Format("Payment $%.2f", payment->m_dAmount); break;
        }
        // Kinds 'R' and 'F' are marked with a leading '*' in the short text.
        const bool moved = payment->m_cKind == 'R' || payment->m_cKind == 'F';
        shortText = Format(moved ? "*%s, %s" : "%s, %s", FormatInitialName(payer).c_str(), kindText.c_str());
        setLong([&] { return Format("%s %s", payer.c_str(), purchase.m_sDescription.c_str()); });
        break;
    }
    case 'P': {
        const CPaymentRecord& payment = *static_cast<const CPaymentRecord*>(entry->record);
        // A refund the studio granted (listed among the money received) is named as one.
        const char* kind = payment.m_cType == 'P'   ? "Payment by studio $%.2f"
                           : payment.m_cType == 'q' ? "Refund by studio $%.2f"
                                                    : "Payment to studio $%.2f";
        kindText = Format(kind, payment.m_dAmount);
        // Type 'q' reads "*Refund"; otherwise a received mark of 'R' reads "*Payment", and
        // anything else reads a plain "Payment".
        const char* shortForm = payment.m_cType == 'q'       ? "*Refund, %s"
                                : payment.m_cReceived == 'R' ? "*Payment, %s"
                                                             : "Payment, %s";
        shortText = Format(shortForm, FormatInitialName(payment.m_sName).c_str());
        setLong([&] { return Format("%s %s", payment.m_sName.c_str(), payment.m_sText.c_str()); });
        break;
    }
    case 'B':
    case 'A': {
        const CPerson& person = *static_cast<const CPerson*>(entry->record);
        const std::string name = nameOf(person.m_nCode);
        kindText = entry->type == 'B' ? "Birthday" : "Anniversary";
        // One pattern serves both texts: the short text gets the initial form of the name and the
        // long text gets the full name.
        const char* pattern = entry->type == 'B' ? "%s, Birthday" : "%s, Anniversary";
        shortText = Format(pattern, FormatInitialName(name).c_str());
        setLong([&] { return Format(pattern, name.c_str()); });
        break;
    }
    case 'D':
    case 'M':
    case 'N': {
        const CPerson& person = *static_cast<const CPerson*>(entry->record);
        // A stale interview index returns early, leaving all the texts empty.
        const CInterview* interview = At(person.m_Interviews, entry->index1);
        if (interview == nullptr) return;
        const std::string name = nameOf(person.m_nCode);
        if (entry->type == 'D') {
            kindText = "Deadline";
            shortText = Format("%s, Deadline", FormatInitialName(name).c_str());
            setLong([&] { return Format("%s, Lesson based on interview", name.c_str()); });
        } else if (entry->type == 'M') {
            // A mail-out joins the m_nField17 person's name first, then the interviewed person's
            // name.
            const stNames names = JoinNames(nameOf(interview->m_nField17), name, withLong);
            kindText = "Mail out";
            shortText = Format("%s, Mailout", names.shortForm.c_str());
            setLong([&] { return Format("%s, Mailout based on interview", names.fullForm.c_str()); });
        } else {
            const stNames names = JoinNames(nameOf(interview->m_nField4), name, withLong);
            // 'P' reads Phone and 'V' reads Interview; any other nonzero value reads Next contact.
            kindText = interview->m_cField19 == 'P' ? "Phone" : interview->m_cField19 == 'V' ? "Interview" : "Next contact";
            shortText = Format("%s, %s", names.shortForm.c_str(), kindText.c_str());
            setLong([&] { return Format("%s, %s based on interview", names.fullForm.c_str(), kindText.c_str()); });
        }
        break;
    }
    // An unknown type leaves all the texts empty.
    default: break;
    }
}
