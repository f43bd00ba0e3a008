#pragma once
// CDatabase: the open database in memory. One object is both the studio's tables (an index per
// item table, the settings records of tables 1-4, the user list of the users file) and, through
// CDbEngine, the file, lock and LAN engine of that database.
//
// Index invariants (TestTableSequence checks and repairs them): the array order is the display
// order and the entry at position i has sequence i; no two entries share a code. Each entry's
// record object is owned here, of the record class of its table (CCategory for 5, CPerson for 6,
// CPriceListItem 8, CPackageRecord 9, CPurchaseRecord 10, CPaymentRecord 11, CScheduleRecord 12).
//
// Record lifetime: an object handed out (GetItem, an index walk, a look-up) stays valid and at its
// address until the program is idle again. A refresh copies what the file holds into the existing
// object; an object whose entry is removed (deleted here or at another desk, a table cleared) is
// retired, no longer in the index, and freed only at the next idle point (FreeRetiredItems).
//
// The implementation is split by subject: DatabaseTables.cpp (indexes, reading, saving,
// sequences, moves), DatabaseSettings.cpp (tables 1-4), DatabaseUsers.cpp (users file, log-on),
// DatabaseLookups.cpp (item lookups, categories, persons, tallies), DatabaseReferences.cpp (the
// table reference test and teacher activity records), DatabaseTallies.cpp (report tallies, the
// payment date list, account settings of a category). The studio computations on the tables
// (schedule entries and texts, grid tables, payment lines, statistics) are in studio/.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/DateTime.h"
#include "common/QuestionBox.h"
#include "database/DatabaseUi.h"
#include "database/DbEngine.h"
#include "database/Index.h"
#include "database/RecordsByPerson.h"
#include "database/SettingsRecords.h"
#include "database/StudioStrings.h"
#include "database/TeacherActivityData.h"
#include "database/UserRegData.h"

#include "records/Category.h"
#include "records/MailList.h"
#include "records/PackageRecord.h"
#include "records/PaymentRecord.h"
#include "records/Person.h"
#include "records/PriceListItem.h"
#include "records/PurchaseRecord.h"
#include "records/ScheduleRecord.h"
#include "records/TextArray2D.h"

#include "studio/ContractImportData.h"
#include "studio/DataToken.h"
#include "studio/PaymentData.h"
#include "studio/ProgramStatisticsData.h"

namespace ui {
class ComboBox;
class ListBox;
class Window;
}  // namespace ui

class CCreditLedger;
class CDialogWaitBox;


// One person's latest activity: the person, what happened, and when.
struct stActivityLine {
    uint32_t nPerson = 0xFFFFFFFF;
    std::string sText;
    DATE dDate = 0.0;
};
// Keeps the latest line per person: a person's line is replaced only by a strictly later one.
void KeepLatestActivity(const stActivityLine& line, std::vector<stActivityLine>& summary);
// The same with each person's place in the summary kept in `places`, for long summaries.
void KeepLatestActivity(const stActivityLine& line, std::vector<stActivityLine>& summary,
                        std::unordered_map<uint32_t, size_t>& places);

// Per-category tallies of the reports and statistics grids.
struct stCodeTotal {
    uint32_t nCode = 0xFFFFFFFF;
    uint32_t nCount = 0;
    double dAmount = 0.0;
};
struct stLetterCount {
    uint32_t nLetter = 0;  // the letter in the low byte
    uint32_t nCount = 0;
};
// Tally codes beside the category codes: no category (or one that no longer exists), and a
// purchase of several items.
constexpr uint32_t TALLY_OTHER = 0xFFFFFFFE;
constexpr uint32_t TALLY_SEVERAL = 0xFFFFFFFD;
struct stContractTotal {
    uint32_t nCode = 0xFFFFFFFF;
    uint32_t nVisits = 0;
    uint32_t nContracts = 0;
    double dTotal = 0.0;
    double dRefunds = 0.0;  // scheduled payments of kind 'F'
};
struct stSourceTotal {
    uint32_t nCode = 0xFFFFFFFF;
    uint32_t nPhoneInterviews = 0;
    uint32_t nVisits = 0;
    uint32_t nNewPersons = 0;
    double dAmount = 0.0;
};
// One period of a tally summed with others in one pass over the tables: from <= date < to, its
// rows and its second rows.
template <class Total>
struct stTallyPeriod {
    DATE from = 0.0;
    DATE to = 0.0;
    std::vector<Total>* list = nullptr;
    std::vector<Total>* second = nullptr;
};
// Activity totals are stActivityCount rows: counts and units enrolled ('E'), taken ('U') and
// cancelled ('C') per category code.

// A lesson or activity token named as it was shown, for the token service: a copy of the token
// and its item named by the item's own fields (`item` holds no tokens). The places only say where
// it stood when taken: the token is looked for only in the item named (the one at `itemHint`
// while its fields are the same, else the one item with the same fields), at `tokenHint` first.
struct stShownToken {
    stShownToken() = default;
    stShownToken(const stShownToken& other) { *this = other; }
    stShownToken(stShownToken&&) = default;
    stShownToken& operator=(stShownToken&&) = default;
    stShownToken& operator=(const stShownToken& other)
    {
        token.CopyFrom(other.token);
        item.CopyFieldsFrom(other.item);
        itemHint = other.itemHint;
        tokenHint = other.tokenHint;
        named = other.named;
        return *this;
    }

    CScheduleToken token;
    CPurchaseItem item;
    size_t itemHint = 0;
    size_t tokenHint = 0;
    bool named = false;  // false: the places held no token
};

// An entry of a schedule or payment list named as it was shown, to be found again when it is
// acted on: its record by table and code, and what it names by a copy. The indexes of `entry` only
// say where it stood when taken (a hint among equal copies); its `stored` date is what a class
// date, a schedule item or an occurrence is found again by.
struct stShownEntry {
    stShownEntry() = default;
    stShownEntry(const stShownEntry& other) { *this = other; }
    stShownEntry(stShownEntry&&) = default;
    stShownEntry& operator=(stShownEntry&&) = default;
    stShownEntry& operator=(const stShownEntry& other)
    {
        entry = other.entry;
        table = other.table;
        code = other.code;
        inside = other.inside;
        payment.CopyFrom(other.payment);
        lesson = other.lesson;
        interview.CopyFrom(other.interview);
        paymentRecord.CopyFrom(other.paymentRecord);
        return *this;
    }

    stDataToken entry;  // `record` cleared: the record is found again by table and code
    uint8_t table = 0;
    uint32_t code = 0xFFFFFFFF;
    bool inside = false;  // the copy below was taken (the entry named something inside its record)
    CSchedulePayment payment;      // 'p'
    stShownToken lesson;           // 'T'
    CInterview interview;          // 'D', 'M', 'N'
    CPaymentRecord paymentRecord;  // 'P': the whole record
};

class CDatabase : public CDbEngine, public IRefreshHold, public ICategoryNames {
    friend class CCreditLedger;
    friend class CSheetStore;

public:
    CDatabase();
    virtual ~CDatabase();

    // Where this database asks the user and tells the windows (the default one when none was set).
    void SetUi(IDatabaseUi* ui) { m_pUi = ui; }
    IDatabaseUi& Ui() const { return m_pUi ? *m_pUi : GetDefaultDatabaseUi(); }
    void OnChangedSinceBackup() override { Ui().ChangedSinceBackup(*this); }

    // Table names by code (0 "Database" to 12 "Schedule table").
    std::string GetTableNameText(uint32_t table) const;
    const std::vector<std::string>& GetTransactionTypes() const { return m_aTransactionTypes; }
    // Lines that the sequence test and the table reference test append their findings to.
    std::vector<std::string> m_aTestReport;

    // ---- Tables, indexes and sequences ----
    void ClearTable(uint8_t table);
    int ReadTable(uint8_t table, CDialogWaitBox* waitBox);
    int LoadTableRecordFromBuffer(const stDataHeader& header, uint32_t insertAtCode, int repack);
    int ReadBufferFromFileIntoMemory(const stDataHeader& header, void* item, int repack);
    void AddIndex(uint8_t table, void* item, uint32_t code, uint32_t sequence, uint32_t fileLoc,
                  uint32_t insertAtCode, int insertPosition);
    void AddItemToIndex(uint8_t table, void* item, uint32_t fileLoc, uint32_t insertAtCode);
    // Re-reads one record after another user changed or deleted it: the fresh content is copied
    // into the object already in the index (a new object when absent); a record gone from the
    // file retires its object.
    void RefreshItem(uint8_t table, uint32_t code);
    // True while `item` is a retired object: its record was removed from the tables.
    bool IsItemRetired(const void* item) const;
    // Frees the retired objects: called when the program is idle again (no command, dialog or
    // timer tick in progress), and at the end.
    void FreeRetiredItems();
    // The block's file location, or 0xFFFFFFFF.
    uint32_t SaveItem(uint8_t table, void* item, uint32_t* newCode);
    // Before a payment or a purchase is written: every payment in it that is paid now and was
    // not paid in what is stored gets the moment and user in its first stamp. A paid payment
    // keeps its stamp, also as the copy a new purchase makes of another of the same person.
    void StampTakenPayments(uint8_t table, void* item, bool isNew);
    // Under the database lock, before a person is written: a new student or employee, or one whose
    // "date updated" the change stamped, is stamped no earlier than the last export of its kind
    // that the file keeps, whatever this desk's clock says: the next export, which starts there,
    // takes it.
    void StampAfterLastExport(uint8_t table, void* item, bool isNew);
    // Under the database lock, before a payment or purchase is written: the counter rises to
    // the highest new receipt number `item` carries, and a number offered here that another desk
    // took meanwhile becomes the next free one (told by SettleReceiptOffers). `before` gets the
    // counter as it was when it moved. False: the counter could not be written.
    bool TakeReceiptNumbers(uint8_t table, void* item, bool isNew, uint32_t& before);
    // The record was not written after TakeReceiptNumbers: the counter goes back to `before`.
    void PutBackReceiptCounter(uint32_t before);
    // The record was written after TakeReceiptNumbers: the numbers it carries are offers no more.
    void EndTakenReceiptOffers();
    // At the end of a store road (no lock held): the offers no open dialog holds end, and a
    // number changed by the store is told.
    void SettleReceiptOffers();
    // Settles the offers when a road ends, whichever way it returns.
    struct stReceiptOffersEnd {
        CDatabase& db;
        ~stReceiptOffersEnd() { db.SettleReceiptOffers(); }
    };
    // The store gate's rule: a receipt number offered goes only to money received.
    std::string ReceiptNumberRefusal(uint8_t table, const void* item);
    std::set<uint32_t> m_ReceiptOffers;
    // The offers an open dialog shows: they outlast the stores made meanwhile.
    std::set<uint32_t> m_ReceiptOffersHeld;
    std::vector<uint32_t> m_aPrintedReceipts;
    std::vector<std::pair<uint32_t, uint32_t>> m_aReceiptRenumbered;
    // The numbers the record being written carries: no longer offers once it is written.
    std::vector<uint32_t> m_aReceiptTaking;
    // Saves a changed record over its stored one (under the database lock); LOC_NONE when the
    // store gate refused it (the reason in m_sStoreRefusal, told by TellStoreRefusal).
    uint32_t SaveModifiedItemAfterLock(uint8_t table, uint32_t code, void* item, int position,
                                       int notify);
    // Tells (once no lock is held) and forgets the last refusal of the store gate; true when
    // there was one.
    bool TellStoreRefusal();
    std::string m_sStoreRefusal;
    void SetItemSequence(uint8_t table, uint32_t position, uint32_t sequence);
    void SaveTableSequence(uint8_t table, int notify, CDialogWaitBox* waitBox);
    void LockAndSaveSequence(uint8_t table);
    int TestTableSequence(uint8_t table, std::vector<stIndex>* index, int repair);
    void MoveItemsInTable(uint8_t table, uint32_t first, uint32_t last, uint32_t destination);
    void SortRecordsPerson();
    void GetPersonName(std::string& out, uint32_t code, int order, std::string* lastName = nullptr,
                       std::string* firstName = nullptr);
    CPerson* FindPersonByCheckInCode(const std::string& text);
    // A person by what a desk types for one: the membership number (check-in code), else the
    // person code written in decimal; null when neither matches.
    CPerson* FindPersonByTypedCode(const std::string& text);
    uint32_t MakeDefaultCategory(char type, const std::string& name, char parameter);
    void MakeBasicCategories();
    void InitializeDatabaseFile();
    void ClearDatabase();
    void CloseDatabaseFile();
    void ResetPageLayouts();
    std::string DescribeRecord(std::string& out, uint8_t table, const void* record,
                               const std::string& prefix);
    void FillPersonTypeCombo(ui::ComboBox* combo, char personType, uint32_t selectedCode);
    void FillTransactionTypeCombo(ui::ComboBox* combo, int selectedIndex);
    void FillEmployeeAndDepartmentCombos(uint32_t personCode, ui::ComboBox* employeeCombo,
                                         ui::ComboBox* categoryCombo);
    int FindAccountCategoryByName(const std::string& name);

    // ---- Studio settings records (tables 1-4) ----
    stParameters m_Parameters;
    // The Configuration table's lines as last read.
    std::vector<std::string> m_aConfigLines;
    // The application's studio strings (its own set until SetStudioStrings).
    void SetStudioStrings(stStudioStrings* strings) { m_pStudio = strings ? strings : &m_OwnStudio; }
    stStudioStrings& GetStudioStrings() { return *m_pStudio; }
    const stStudioStrings& GetStudioStrings() const { return *m_pStudio; }
    void SetDefaultSettings();
    int ValidateSettings(const stDataHeader& header);
    int ReadVarRecord();
    int SaveVarRecord();
    // Edits (with `showDialog` 1, through the configuration dialog) and saves the Parameters and
    // Configuration records (ChangeParameterRecord). 1 when written or nothing changed.
    int SaveParameterRecord(int showDialog);
    // The studio data dialog on the studio strings, saved as SaveParameterRecord saves.
    int SaveStudioData();
    // The settings road of the Parameters and Configuration records: under the Parameters
    // record's lock the records are read as the file holds them, `edit` changes the values in
    // memory (a dialog; false: nothing is saved), and under the database lock only the fields
    // it changed are set on the records read again and written. 1 when written or nothing
    // changed; memory holds the file's values otherwise.
    int ChangeParameterRecord(const std::function<bool()>& edit);
    // The format dialog on font record `index`, saved through ChangeFormatRecord; for access
    // level 9 and above. The dialog's result (2 when refused, cancelled or not written).
    int SaveFormatRecord(uint32_t index, const std::string& name, int value1, int value2);
    // The level that stores a format record, by its dialog or a dragged column layout.
    static constexpr uint8_t kFormatSaveLevel = 9;
    // A column layout dragged in a view: the tab stops of font record `index`, saved through
    // ChangeFormatRecord, refused below kFormatSaveLevel. True once written.
    bool SaveFormatTabStops(uint32_t index, const std::vector<double>& tabStops);
    // The settings road of one font record: under its record lock the record is read as the
    // file holds it, `edit` changes a copy (false: nothing is saved), and under the database lock
    // only the fields it changed are set on the record read again and written; the format in
    // memory changes only then. `notSaved`, when not empty, is told when the write is refused.
    bool ChangeFormatRecord(uint32_t index, const std::string& notSaved,
                            const std::function<bool(stFormatRecord&)>& edit);
    // The level that stores a page layout, by any road (a list's page layout, a report's, the
    // configuration); the commands that edit one carry it.
    static constexpr uint8_t kPageLayoutSaveLevel = 5;
    // The page-layout dialog on layout `index`, saved as ChangeFormatRecord saves a format,
    // refused below kPageLayoutSaveLevel; true once written, and only then does the layout in
    // memory change.
    bool SavePageLayoutRecord(uint32_t index, const std::string& name);
    // Takes and lets go the database lock, whose refresh brings every change another desk saved
    // (its notice arrived or not): a settings edit starts from what the file holds. False when
    // the lock could not be had. `reread`, when given, runs under the lock after the refresh
    // (a settings record read again).
    bool RefreshBeforeSettingsEdit(const std::function<void()>& reread = nullptr);
    // Reads the changes this copy knows of now, also while a window holds the refresh back (a
    // command about to copy or print records); false when the database lock could not be had.
    bool RefreshBeforeCommand();
    // Under the database lock, the tables read: a money change another desk left cut short
    // (killed between its records) is put back as it was before (CDbEngine::UndoCutChange), the
    // other desks told to read the whole file and this copy's tables read again. False when it
    // could not be put back (nothing may be written before it is).
    bool PutBackCutChange();
    // The commit of a money change written in `scope`; when the commit cannot be written the
    // change is put back here and now, and false tells the road it was not stored.
    bool FinishMoneyChange(CDbEngine::ChangeScope& scope);
    // The refresh timer's call: refreshes under the database lock when notices or a refresh
    // left over wait, or when the file's change journal has moved on past the count this copy
    // followed last (a notice lost on its way: a desk that only reads catches up by itself).
    bool RefreshOnTimer();
    void SetDefaults();
    int SaveConfigurationTable();
    int ReadConfigurationRecord(const stDataHeader& header);
    // The configuration lines applied to the studio strings (split at the first "|"; a key
    // missing from the lines clears its value).
    void ApplyConfigurationLines(const std::vector<std::string>& lines);
    void SetDefaultFormats();
    void AddFormat(const std::string& name, int index, const std::string& face, int bold,
                   int centred, int size, const std::string& tabStops);
    int ReadFormatRecordTable();
    int ReadFormatRecord(uint32_t index);
    int RefreshFormatRecord(const stDataHeader& header);
    int WriteFormatRecord(const stFormatRecord& format);
    int SaveFormatRecordTable();
    int ResetFormats();
    // Writes the default formats under the database lock and fills the existing format objects
    // with them (views keep pointing at them); 1 when written, else nothing changes.
    int ResetFonts();
    void ClearFormat();
    void SetDefaultPageLayouts();
    int ReadPageLayoutTable();
    int ReadPageLayoutRecord(uint32_t index);
    int RefreshPageLayoutRecord(const stDataHeader& header);
    int SavePageLayoutTable(const stPageLayout& layout);
    void ClearPageLayouts();
    // Formats by index (null for an empty slot) and their names.
    stFormatRecord* GetFormat(uint32_t index) const;
    uint32_t GetFormatCount() const { return static_cast<uint32_t>(m_aFormats.size()); }
    const std::vector<std::string>& GetFormatNames() const { return m_aFormatNames; }
    // The shared rich-text report format (format 1), null while the formats are freed.
    stFormatRecord* m_pRtfFormat = nullptr;
    std::vector<stPageLayout> m_aPageLayouts;

    // ---- Users file and log-on ----
    int TestRegistration(const std::string& databaseName, int newSetup);
    int LoadRegistration(const std::string& databaseName, int newSetup);
    // Writes the users file whole from `users` (a file of a unique name, renamed into place);
    // false after telling the user it could not be saved.
    bool SaveRegistration(const std::string& databaseName, const std::vector<stUserRegData>& users);
    int SwitchUsers();
    void EditUserList();
    int AddUser(int firstUser);
    void EditUser(int position);
    void DeleteUser(uint8_t userCode);
    int CheckDuplicateUser(uint8_t userCode, const std::string& userID, const std::string& password);
    // The same check against another list (a fresh reading of the file).
    static int CheckDuplicateUserIn(const std::vector<stUserRegData>& users, uint8_t userCode,
                                    const std::string& userID, const std::string& password);
    // Reads the users file afresh into memory; memory stays as it was when it cannot be read.
    void ReloadUsers();
    // Whether the user is on line, and on which computer.
    bool GetUserOnlineState(uint8_t userCode, std::string* computer = nullptr);
    void FillUserOnlineList(ui::ListBox* list);
    void StopLan();
    // The registered user's name, "User code %u" when unknown.
    std::string GetUserName(uint32_t userCode) const override;
    std::string LockedRecordNote(uint32_t table, uint32_t key) override;
    uint32_t UserCodeOfKey(uint32_t key) const;
    void RebuildUserLists();
    uint8_t GetNextUserCode() const;
    static uint8_t NextUserCodeOf(const std::vector<stUserRegData>& users);
    int FindUserIndex(uint8_t userCode) const;
    // The user logged on to this object (TestRegistration, SwitchUsers): its own, whatever other
    // database objects of the program log on to.
    uint8_t GetCurrentUser() const { return GetCurrentUserCode(); }
    void SetCurrentUser(uint8_t code, uint8_t level);
    // Makes this object's user the desk's: the records made at this desk are stamped with its
    // code and the desk's commands follow its level. Only the database the desk opened calls it
    // (the open, a switch of users); a log-on that checks another file's user never does.
    void MakeDeskUser() const;
    // The database's name: its path without extension ("" when none).
    const std::string& GetDatabaseName() const { return m_sDatabaseName; }
    void SetDatabaseName(const std::string& name) { m_sDatabaseName = name; }
    std::vector<stUserRegData> m_aUsers;
    std::vector<uint8_t> m_aUserCodes;
    std::vector<std::string> m_aUserIDs;
    std::vector<std::string> m_aUserPasswords;
    // Stand-ins for the LAN link's answers where no link runs: who is on line elsewhere
    // (computer name out) and where a log message goes. Unset, the LAN link answers.
    std::function<bool(uint8_t userCode, std::string& computer)> m_fnLanUserOnline;
    std::function<void(const std::string& keyword)> m_fnLanSendLog;
    bool HasLanLink() const { return m_pLanServer != nullptr; }
    // Restarts the LAN link for the open database; false when it could not start.
    bool RestartLan();
    // The computer list read again into the running LAN link (CLanServer::ReloadComputers), or
    // the link started when none runs; false when it could not start.
    bool ReloadLanComputers();
    // The computer list file beside the program.
    std::string m_sComputerListFile = "Dorvalquintex.usr";
    // This computer's name as the user list shows it.
    std::string GetThisComputerLabel() const;

    // ---- Item lookups and lists ----
    std::vector<stIndex>* GetItemList(uint8_t table);
    const std::vector<stIndex>* GetItemList(uint8_t table) const;
    int FindItemIndex(uint8_t table, uint32_t code) const;
    void* GetItem(uint8_t table, uint32_t code) const;
    uint32_t GetItemCode(uint8_t table, int position) const;
    // A new empty item; a request token gives a new category its type and block letter, a new
    // person its type.
    void* GetNewItemPointer(uint8_t table, const stDataToken* context);
    // The object of an item table's record as a load makes it (no context), not yet registered
    // with the memory trace; any thread may make it. TraceNewItem registers it as
    // GetNewItemPointer does.
    static void* NewLoadedItem(uint8_t table);
    static void TraceNewItem(uint8_t table, const void* item);
    // Deletes an object NewLoadedItem made that TraceNewItem never registered.
    static void DeleteLoadedItem(uint8_t table, void* item);
    void DeleteItemPointer(uint8_t table, void* item);
    void CopyItem(uint8_t table, const void* source, void* target, int isNew);
    char GetCategoryType(uint32_t code) const;
    uint32_t CheckCategoryCode(uint32_t code) const;
    std::string GetCategoryName(uint32_t code) const;
    // Names categories in the record classes' texts.
    bool LookupCategoryName(uint32_t code, std::string& name) const override;
    std::string GetCategoryTypeName(const CCategory* category) const;
    void CollectCategoriesByType(char letter, std::vector<CCategory*>& list) const;
    void FillCategoryComboBox(ui::ComboBox* combo, char letter, uint32_t selected, int withNone,
                              int param0, uint32_t excluded);
    void CollectPersonsByType(char letter, std::vector<CPerson*>& list, int withInactive) const;
    bool IsEmployeeLinked(uint32_t value) const;
    uint32_t GetPersonTeacher(uint32_t code) const;
    uint32_t GetPersonField28(uint32_t code) const;
    uint32_t GetPersonField29(uint32_t code) const;
    char GetPersonField5(uint32_t code) const;
    int32_t SelectPerson(char letter, char second, int withNone, int withNew);
    int ReadMailList(CMailList& mailList, uint32_t code);
    bool IsSamePurchase(const CPurchaseRecord& a, const CPurchaseRecord& b) const;
    void PrepareCategoryTotals(int mode, std::vector<stCodeTotal>& list) const;
    void PrepareBasicItemTotals(std::vector<stCodeTotal>& list) const;
    // Tallies (DatabaseTallies.cpp); periods run from <= date < to.
    // The code itself when such a category exists, else TALLY_OTHER.
    uint32_t GetTallyCode(uint32_t categoryCode) const;
    // The merchandise of a purchase: each item of a merchandise category ('m') with its share of
    // the purchase total after discounts and credits (by item amount, in cents; one item alone is
    // the whole total). `shares` gets one per item (0 for the others); the sum is returned. Every
    // report that shows merchandise sold takes it from here.
    double GetMerchandiseShares(const CPurchaseRecord& purchase, std::vector<double>* shares = nullptr) const;
    // Whether every item of a purchase is merchandise (a refund of it is a merchandise refund).
    bool IsMerchandiseOnly(const CPurchaseRecord& purchase) const;
    // Mode 1 sales (the merchandise of a purchase of several items under its own categories,
    // the rest under "several"), mode 2 payments received ('F' refunds and 'q' payments into
    // `second`), mode 4 payments by the studio per tax category, mode 5 merchandise items sold
    // (refunds of a purchase of merchandise only into `second`); `second` may be null.
    void SumSalesByCategory(int mode, DATE from, DATE to, std::vector<stCodeTotal>& list,
                            std::vector<stCodeTotal>* second) const;
    // The same for several periods, each purchase and payment read once.
    void SumSalesByCategory(int mode, const std::vector<stTallyPeriod<stCodeTotal>>& periods) const;
    void PrepareContractTypeTotals(std::vector<stContractTotal>& list) const;
    // Contracts written (every purchase dated in the period but one converted into another, which
    // counts in its place) and visits into `list`; cancellations and refunds into `second`.
    void SumContractsByType(DATE from, DATE to, std::vector<stContractTotal>& list,
                            std::vector<stContractTotal>& second) const;
    // The same for several periods (`second` set in each), each record read once.
    void SumContractsByType(const std::vector<stTallyPeriod<stContractTotal>>& periods) const;
    void PrepareInterviewSourceTotals(std::vector<stSourceTotal>& list) const;
    void SumInterviewSources(DATE from, DATE to, std::vector<stSourceTotal>& list) const;
    // The list emptied, then one zero activity row per basic dance item category.
    void PrepareBasicItemTotals(std::vector<stActivityCount>& list) const;
    void SumItemActivity(DATE from, DATE to, std::vector<stActivityCount>& list) const;
    // The same for several periods (`second` unused), each purchase read once.
    void SumItemActivity(const std::vector<stTallyPeriod<stActivityCount>>& periods) const;
    // "%8.2f" of the amounts of the rows whose category is of `type`, with the several-items row
    // when `contracts` is 1.
    void SumCategoryTotalsByType(std::string& text, const std::vector<stCodeTotal>& list, char type,
                                 int contracts) const;
    // The filter that takes only what is still due.
    static constexpr uint32_t PAYMENTS_DUE = 0x7FFFFFFB;
    // Appends a 'P' entry per payment and a 'p' entry per scheduled payment of every active
    // purchase and per payment received or refunded on a cancelled one (filter 0), or only those
    // still due (PAYMENTS_DUE), then sorts by date. Payments
    // not yet scheduled ('U') get the date 0.0 in their record first. With `keep`, only the
    // entries it accepts are appended and sorted (in the order the whole list would give them).
    void CollectPaymentDates(std::vector<stDataToken>& list, uint32_t filter,
                             const std::function<bool(const stDataToken&)>& keep = {});
    // The same (filter 0) over only the payments of `person` and the purchases naming him
    // (FindPaymentsOf, FindPurchasesOf): `keep` still decides, the order is the same.
    void CollectPersonPaymentDates(std::vector<stDataToken>& list, uint32_t person,
                                   const std::function<bool(const stDataToken&)>& keep);
    // The entries CollectPaymentDates gathers, each handed to `visit` in the order gathered (the
    // order that breaks ties of date and kind), unsorted and unkept.
    void ForEachPaymentDate(uint32_t filter, const std::function<void(const stDataToken&)>& visit);

    // ---- Accounting and text exchange (studio/IifImport.cpp, IifExport.cpp, StudentImport.cpp,
    // ContractImport.cpp, DatabaseDump.cpp) ----
    void ImportIIF();
    // Handlers of one IIF line of their kind: 1 when a record was created.
    int ImportCustomer(const std::string& separator, const std::string& line, std::vector<std::string>* header);
    int Employee(const std::string& separator, const std::string& line, std::vector<std::string>* header);
    int ImportAccount(const std::string& separator, const std::string& line, std::vector<std::string>* header);
    // The first person of these names (case ignored); else, for a type other than 0, a new one.
    // -1 when none is found or made.
    int32_t FindOrAddPerson(const std::string& firstName, const std::string& lastName, char type);
    std::string NormalizePhoneNumber(const std::string& phone);
    void ParseAddressLines(std::vector<std::string>* lines, const std::string& firstName, CPerson* person,
                           const std::string& city, const std::string& state, const std::string& zip);
    void ExportPersonsIIF(char type);
    void ExportTransactionsIIF();
    static constexpr const char* kExportEndNotStored =
        "Where this export ended could not be stored in the database: the next export proposes the same start.";
    static constexpr const char* kExportStartNotPutBack =
        "The file was not written, and the start of the next export could not be put back to %s: give that "
        "starting date/time when you export again.";
    // The exports' moments and the stamps kept after them (database/DatabaseExportMoments.cpp).
    // The Parameters field that keeps the moment of the last export of persons of `type` (C or E).
    static uint32_t PersonExportTimeField(char type);
    // The time of the last export kept at `field` of the Parameters record moved forward to
    // `moment` (never back), under the database lock on the record as the file holds it, also while
    // a settings dialog at another desk holds the record. False when it could not be written.
    bool MoveExportTimeForward(uint32_t field, DATE moment);
    // An export whose file was not written: its moment goes back to `before` while the file still
    // holds `moment`. False when it could not be written.
    bool PutBackExportTime(uint32_t field, DATE moment, DATE before);
    // Writes `value` at `field` when `applies` to what the file holds there; false when the write
    // failed.
    bool WriteExportTime(uint32_t field, DATE value, const std::function<bool(DATE stored)>& applies);
    // The transaction export's marks written together while `applies` to the moment the file
    // holds: its moment, the day of the last payment exported and the day this version left
    // (kTransactionExportMoment, kLastExportTime3, kTransactionExportLastDay). False when the
    // write failed.
    bool WriteTransactionExportMarks(DATE moment, DATE lastDay, DATE lastDayLeft,
                                     const std::function<bool(DATE stored)>& applies);
    std::string GetTransactionTypeName(std::string& out, int index) const;
    void ImportStudentsAndContracts();
    void ImportPersonRecords(CDialogWaitBox* waitBox);
    // The one message of an import stopped by a failed write: why, where, and what was added.
    void ReportImportStop(const CWriteFailureStop& stop, bool records);
    int ImportPersonRecord(int start);
    int ImportContractRecord(int start, int32_t person);
    stContractHeader ImportContractHeader(const std::string& line);
    int ImportContractPurchaseList(int start, std::vector<stImportPurchase>& list);
    int ImportContractPaymentList(int start, std::vector<stImportPayment>& list);
    int ImportContractUsedItemList(int start, std::vector<stImportUse>& list);
    // The separator of the line (tab, ";" or "|") with at least `minimum` fields; "" after the
    // message, which names the file line `lineNumber` when it is above 0.
    std::string DetectFieldDelimiter(const std::string& line, int minimum, int lineNumber = 0);
    DATE ParseImportDate(const std::string& text);
    int32_t FindOrAddPersonByName(const std::string& name, char type);
    int32_t ImportStudentTextFile(const std::string& line);
    void LinkImportedReferrals(CDialogWaitBox* waitBox);
    std::string CapitalizeWords(const std::string& text);
    // The key of the category of that type and name (case ignored), -1 when none.
    int32_t FindCategory(char type, const std::string& name) const;
    // The key while that category exists, else -1.
    int32_t GetCategoryLink(uint32_t key) const;
    void DumpDatabase();
    // The cleaned lines of the text import and the separator of its current record.
    std::vector<std::string> m_aImportLines;
    std::string m_sFieldSeparator;
    // Referral texts of imported persons, by person code, until the linking pass.
    std::map<uint32_t, std::string> m_mapReferrals;
    // Opens the spreadsheet grid on a file (set by the launcher).
    std::function<void(const std::string& path)> m_fnShowSpreadsheet;

    // ---- Table reference test, teacher activity records ----
    int TestTableReferences(std::vector<std::string>& report, int repair, int countOnly);
    // Purchases, payments and schedule items naming a person the file does not have: listed, or
    // with `repair` removed (a purchase's partner or bill-to cleared instead), each one mended
    // counted in `repaired`; a repair stops at the first record that cannot be written. The count
    // found.
    uint32_t TestPersonReferences(std::vector<std::string>& report, int repair, uint32_t& repaired);
    void BuildTeacherActivityRecords(std::vector<stTeacherActivityData>& list, char kind);
    void AddPurchaseToTeacher(uint32_t teacherCode, const CPurchaseRecord& purchase, double divisor,
                              std::vector<stTeacherActivityData>& list);
    void FreeTeacherActivityItems(std::vector<stTeacherActivityData>& list);

    // ---- Schedule entries, grid tables, payment lines and statistics (studio/) ----
    // The dated entries of `person` (-1 everyone, -2 only the price list's class dates) into
    // `list` (emptied first), kept when `start` is 0.0 or start <= date < end, in display order.
    // expand 1: a repeating schedule item gives one 's' entry per occurrence.
    void GetAllScheduleItems(int32_t person, std::vector<stDataToken>& list, int32_t expand, DATE start,
                             DATE end, int32_t leaveOutPurchasePayments);
    // Display order: by date, kind, then gathering order; an entry before 08:00 moves to 08:00 of
    // its day; the undated ones (first) by their long text, teacher included, then gathering order.
    void ArrangeScheduleEntries(std::vector<stDataToken>& list);
    // The kind, short and long texts of an entry (three empty texts for an unknown kind).
    void MakeScheduleText(const stDataToken* entry, std::string& kindText, std::string& shortText,
                          std::string& longText, int32_t withTeacher);
    // The week grid from the day of `start`: row 0 and column 0 headers, a row per time, and
    // (person other than -2) the payments due and received per day.
    void MakeScheduleGrid(int32_t person, DATE start, DATE end, CTextArray2D& cells, std::vector<DATE>& days,
                          std::vector<DATE>& times, std::vector<stDataToken>& list, uint32_t headerColour,
                          uint32_t cellColour, int32_t hideTaken);
    // The room grid: mode 'D' one day with a column per room, any other mode a week of days.
    void MakeScheduleGridText(char mode, DATE start, DATE end, CTextArray2D& cells, std::vector<DATE>& days,
                              std::vector<DATE>& times, std::vector<stDataToken>& list, uint32_t headerColour,
                              uint32_t cellColour);
    // The payment line of a 'P' or 'p' entry.
    stPaymentData MakeAccountHistory(stDataToken entry);
    // The money a 'P' or 'p' entry moved (+ in, - out; 0 for what is due, a discount, a credit):
    // what the cash reports and the account activity add.
    static double GetCashMovement(const stDataToken& entry);
    // When a paid 'P' or 'p' entry was recorded as paid, as the transaction export tells what
    // went out: its first stamp (see StampTakenPayments), whatever date the payment carries.
    static DATE GetTakenTime(const stDataToken& entry);
    // Adds one period's lessons, interviews and resulting sales into the rows of mode 'P'
    // (programs), 'D' (departments) or 'C' (contract types).
    void ProgramStatisticsData(char mode, DATE start, DATE end, std::vector<stProgramStatisticsData>& rows);
    // The same for several periods (each from <= date < to into its `list`) in one pass over the
    // tables; `second` is not used.
    void ProgramStatisticsData(char mode, const std::vector<stTallyPeriod<stProgramStatisticsData>>& periods);
    // Adds one period's figures into the rows of teachers (mode 'T') or supervisors ('S').
    void TeacherActivityData(char mode, DATE start, DATE end, std::vector<stTeacherActivityData>& rows);
    // One lesson a teacher taught (or saw cancelled) in a period, as every figure of teachers'
    // lessons counts it (the teacher grid, the weekly file, the lessons taught).
    struct stTaughtLesson {
        uint32_t nTeacher = NO_CODE;
        char cActivity = 0;        // 'U' taught, 'C' cancelled
        uint32_t nType = NO_CODE;  // the lesson's type: the purchase item's, a class's basic type
        uint32_t nUnits = 0;
        stDataToken entry;         // 'T' the purchase's lesson token, '$' the class date
    };
    // The lessons taught in [from, to), by the one rule: a lesson counts for the teacher who
    // taught it (its token's teacher); a studio class once per class date, for the teacher of its
    // students' lessons that day when one is set (a substitute), else the class's; a group lesson
    // of a package without class dates once per teacher, class and moment.
    std::vector<stTaughtLesson> CollectTaughtLessons(DATE from, DATE to);

    // ---- Opening, loading and closing (DatabaseRoad.cpp) ----
    bool OpenDatabase(const std::string& name, int newSetup);
    bool OpenDatabaseFile(const std::string& name);
    bool LoadDatabaseFile(CDialogWaitBox* waitBox, std::string* report);
    // Test hook: while it is set and gives true, a load of the whole file fails as the load of a
    // file that cannot be read does (the file is closed).
    static std::function<bool()> s_LoadFailsHook;
    bool ReadDatabaseIntoMemory(CDialogWaitBox* waitBox, std::string& errorText, std::string* report);
    // The question about a format version other than the current one; false when the user
    // aborts or gives no number, else `version` is the number to load with (for this load only).
    bool AskFormatVersion(uint32_t found, uint32_t& version);
    // Asks about the open file's format version and, unless the user aborts, lets the engine
    // write to the file.
    bool AskAndAcceptFormat();
    bool ReadDataItemIntoMemory(const stDataHeader& header, int repack);
    void CloseDatabase();
    // Rewrites the whole file from the tables in memory after an optional backup; gives the
    // backup's name ("" when none was made or nothing was done).
    std::string RepairDatabase(int askBackup, int second);
    // The engine's test and repair of the linked list; a repair of the loaded file runs under the
    // database lock and loads the database again before anything else is written (the tables
    // and header array were read from the list as it was).
    int TestAndRepairHeaders(char method, int repair, std::vector<std::string>& report, int* rewritten = nullptr);
    // Whether OpenDatabase succeeded and CloseDatabase has not run since.
    bool IsDatabaseOpen() const { return m_bDatabaseOpen; }
    bool IsFileLoaded() const { return m_bFileLoaded; }
    // Messages collected while loading or refreshing a table.
    std::vector<std::string> m_aLoadMessages;
    // Counts of the settings records read by the last load.
    uint32_t m_nFontsRead = 0;
    uint32_t m_nPageLayoutsRead = 0;
    // Reopens the file when the one at the database's path is no longer the one this copy has
    // open (compaction, a rebuild or a restore replaced it). True when it reopened.
    bool ReopenIfReplaced();
    void ShowReportLines(const std::string& title, const std::vector<std::string>& lines);
    uint32_t UpdateUserCount() override;

    // ---- Refresh after other users' changes (DatabaseRefresh.cpp) ----
    bool LockAndRefreshDatabase(const std::string& purpose, uint32_t table, int testRecords,
                                int quiet, int refreshOnly) override;
    // The same with the dependent tables of a delete.
    bool LockAndRefreshDatabaseList(const std::string& purpose, uint32_t table, int testRecords,
                                    const std::vector<uint32_t>* tableList, int refreshOnly);
    bool DoRefresh(CDialogWaitBox* waitBox);
    void RefreshTable(uint8_t table, uint32_t key);
    bool RefreshDatabase();
    void ReadTableSequence(uint8_t table, CDialogWaitBox* waitBox);
    bool ReadConfigurationTable();
    void DisableRefreshOn(const std::string& caller) override;
    void DisableRefreshOff(const std::string& caller) override;
    bool m_bRefreshPending = false;
    bool m_bLockAndRefresh = false;
    // Why the last LockAndRefreshDatabase refused, when not by the user's abort or a skip.
    std::string m_sSaveRefusal;
    static constexpr const char* kRefreshFailed =
        "The changes made by other users could not be read from the database file.";
    // The database lock and refresh of a save. Refused for a reason the user did not choose (the
    // lock not written, the refresh failed), the user is told why; with `keepsInput` (what a
    // dialog took in is still at hand) asked whether to try again. False: nothing may be written.
    bool LockForSave(const std::string& purpose, uint32_t table, bool keepsInput);
    bool m_bReloadFailureTold = false;
    // Depth of the database lock this copy holds through CDatabase (0 when not held).
    uint32_t GetDatabaseLockDepth() const { return m_nDbLockDepth; }

    // ---- Adding, editing, saving and deleting (DatabaseSave.cpp) ----
    // `storeWith`, when given, writes another record in the same change as the new item, under
    // the same lock, once the item is written under the code it is given; its false (a refusal
    // left in m_sStoreRefusal, or a write that failed) puts back everything the store wrote.
    int AddTableItem(uint8_t table, uint32_t insertLoc, void* templ, int editFlag, uint32_t tokenInsert,
                     const stDataToken* context, const std::function<bool(uint32_t newCode)>& storeWith = nullptr);
    int EditTableItem(uint8_t table, uint32_t code, const stDataToken* context);
    int SaveModifiedItem(uint8_t table, uint32_t code, void* item);
    // The store of the record an open dialog edits, run by the dialog at its OK before it closes,
    // when AddTableItem or EditTableItem opened it: 1 the dialog may close (the record is stored,
    // or was deleted at another desk meanwhile and the road returns 2); 0 refused or failed (the
    // user was told; the dialog keeps what was typed, its credits and receipt offers, and its next
    // OK tries again); -1 when no road waits on `item` (the caller stores after the dialog), and
    // also when a sheet is open on `item` (CSheetStore): a dialog opened from the sheet changes the
    // sheet's working copy only, which the sheet's OK alone stores.
    int StoreFromDialog(const void* item);
    // Runs record dialog `run` (1: it ended with OK) with `store` at hand for its OK, as a road
    // does (StoreFromDialog on `item`, the record or entry the dialog edits): `store` gives 1
    // stored, 0 refused or failed (the clerk was told; the dialog stays open with what was typed
    // and its next OK stores again), 2 nothing left to store (gone or changed at another desk: the
    // dialog closes). A dialog that ends with OK without asking has `store` run then. 1 when
    // stored, else 2.
    int RunStoringDialog(const void* item, const std::function<int()>& store, const std::function<int()>& run);
    // The gate of every store, asked under the database lock after its refresh: "" when `item`
    // may be stored, else what the clerk is told, and nothing is stored. `copiedFrom` names the
    // stored record a new one was copied from (a converted purchase), whose references it keeps.
    std::string StoreRefusal(uint8_t table, const void* item, uint32_t copiedFrom = 0xFFFFFFFF);
    // Money received (by `stored`, the version the file holds) that `item` holds as due again,
    // stored at a level below the one that removes money: the refusal; else empty.
    std::string ReceivedMadeDueRefusal(uint8_t table, const void* item, const void* stored);
    // Part of the gate: a person, price-list item or payment the record names that is not in the
    // file. What the stored record (or the one it was copied from) named already is kept.
    std::string ReferenceRefusal(uint8_t table, const void* item, uint32_t copiedFrom);
    // The version of `item` the file holds under its code (or under `copiedFrom`), read afresh
    // into a new object the caller deletes (DeleteItemPointer); null for a record not in the file.
    void* ReadStoredVersion(uint8_t table, const void* item, uint32_t copiedFrom);
    // Part of the gate: a money rule the record breaks (refunds, negative amounts, discounts).
    // The new person whose dialog is open at this desk: what is stored for it meanwhile may name
    // it before it has a record.
    uint32_t m_nPersonInEntry = 0xFFFFFFFF;
    // The persons whose sheets are open at this desk, innermost last, as each sheet shows it (a
    // new person has no record yet): a purchase opened from a sheet is given its person from here.
    std::vector<CPerson*> m_aSheetPersons;
    // The person of `code` as the innermost open sheet shows it, else the stored one; null when
    // neither exists.
    CPerson* GetPersonAsShown(uint32_t code);
    // Asked under the database lock, after its refresh: whether another desk has the item open
    // for edit (a test before the lock does not hold: the record can be locked during the wait).
    // An item gone meanwhile is the caller's to report.
    bool HeldByAnotherUser(uint8_t table, uint32_t code);
    // `stillShown`, when given, is asked under the lock whether the item is still the one the
    // caller was about; false: nothing is deleted and the caller is told it was changed.
    int DeleteTableItem(uint8_t table, uint32_t code, int checkReferences,
                        const std::function<bool(const void* item)>& stillShown = nullptr);
    // isNew: 1 a new record, 2 a new record copied from another (a converted purchase), 0 a stored one.
    int EditItemDialog(uint8_t table, void* item, int isNew, const stDataToken* context);
    // A schedule item in its dialog (kind 'S' the scheduled purchase, else the schedule event);
    // a new one takes its kind, dates and teacher from the context's stDataToken when given.
    int EditScheduleItem(CScheduleRecord* item, int isNew, const stDataToken* context);
    // A price-list item in its dialog (kind 's' the studio item, else the item dialog); a new one
    // takes its kind letter from the request's type.
    int EditPriceListItem(CPriceListItem* item, int isNew, const stDataToken* context);
    uint32_t m_nLastSavedCode = 0xFFFFFFFF;
    // The credits a purchase sheet drew on, left here by the sheet on OK: written after the
    // purchase is stored (EditTableItem, AddTableItem), else given back untouched.
    std::shared_ptr<CCreditLedger> m_pSheetLedger;
    // The sheet's credits written before the record that takes them, and put back when it was
    // not stored (CCreditLedger::Write, WriteBack); true without a sheet's credits.
    bool WriteSheetCredits();
    void WriteBackSheetCredits();
    void SettleSheetLedger(bool stored);
    // Changes one stored item under the database lock: the item as this copy now has it after the
    // refresh is copied, `change` edits the copy (false: nothing to store) and the copy is saved,
    // becoming the live item only when stored. 1 when stored, else 0. A price-list item's change is
    // first tried on a copy before the lock, so that the students booked on class dates it changes
    // are asked about (AskClassLessons) and their lessons moved once it is stored.
    // With `credits`: the credits the change spends or gives back (also inside `change`) are
    // written with it under the one lock (CCreditLedger::Write before the save, WriteBack when it
    // failed, Commit once stored); not stored, the ledger holds what it held before.
    int ChangeItem(uint8_t table, uint32_t code, const std::function<bool(void* copy)>& change,
                   CCreditLedger* credits = nullptr);
    // What a change is told when its record was changed or deleted at another desk meanwhile.
    static constexpr const char* kChangedElsewhere =
        "This item was changed by another user. Nothing was done; please look at it again.";
    static constexpr const char* kDeletedElsewhere = "This item was deleted by another user. Nothing was done.";
    // What a delete is told when another desk deleted the item between its question and its lock.
    static constexpr const char* kDeleteFinishedElsewhere =
        "Error in deleting item.\nIt was deleted by another user meanwhile.";
    // What a new purchase or payment is told when its person was deleted at another desk.
    static constexpr const char* kConvertedNoUncancel = "Purchase was converted to another purchase. Can not uncancel.";
    static constexpr const char* kPersonDeletedElsewhere =
        "This person was deleted by another user. Nothing was stored.";
    // A code for a new person: the next free key of the table, past any code that stored
    // purchases, payments or schedule items still name (those of a new person never saved).
    uint32_t GetNewPersonCode();
    // The code the person editor last gave a new person.
    uint32_t m_nHandedPersonCode = 0xFFFFFFFF;

    // ---- Schedule entry changes (DatabaseReschedule.cpp) ----
    // Moves the record behind an entry to `when` (0.0: unscheduled). 1 when a change was stored.
    // A lesson of a studio class goes to a moment the class has no date at only when the clerk
    // agrees, as every store of a purchase asks (AskBeforeStore).
    int RescheduleEntry(const stDataToken& entry, DATE when);
    // The question (class name, then the day and hour) before a class lesson leaves its class.
    static constexpr const char* kClassLessonOffClass =
        "This lesson belongs to the class %s, which does not meet on %s.\nMove it there anyway?";
    // The same for an entry named as it was shown (a grid's entry kept from the press to the drop).
    int RescheduleEntry(const stShownEntry& shown, DATE when);
    // The entry as a list now shows it, named by its record's table and code and a copy of what it
    // names inside the record.
    static stShownEntry TakeShownEntry(const stDataToken& entry);
    // The key a list keeps a line's entry by when it is filled again: the record's table, code and
    // the entry's kind, and for an entry inside a record what it names as stored (a payment or
    // lesson with its stamps, an interview), never its place among the others. Entries alike in
    // every stored field have the same key. Computed from a live entry (EntryKey) or a shown copy.
    static std::string ShownEntryKey(const stShownEntry& shown);
    static std::string EntryKey(const stDataToken& entry) { return ShownEntryKey(TakeShownEntry(entry)); }
    // Whether the entry's record, as this copy has it now, still holds at the entry's place what
    // `shown` names (a list filled before another desk's change was read names stale places);
    // false after telling the clerk.
    bool ConfirmShownInPlace(const stShownEntry& shown, const stDataToken& entry);
    // Where the payment or interview shown is in a record now: the same one unchanged first, else
    // (a payment) one that IsSameEntry; -1 when none.
    static int FindShownPayment(const CPurchaseRecord& purchase, const CSchedulePayment& shown);
    static int FindShownInterview(const CPerson& person, const CInterview& shown);
    // Where the lesson shown is in a purchase now (ShowToken), within the item it names only;
    // false when that item does not hold it unchanged.
    static bool FindShownToken(const CPurchaseRecord& purchase, const stShownToken& shown, size_t& item,
                               size_t& token);
    // Changes the scheduled payment of stored purchase `code` that was shown as `shown`: under the
    // database lock it is found again in the purchase as the file now holds it; gone or no longer
    // as shown, nothing is stored and the clerk is told. `change` gets the purchase's copy and the
    // payment's place in it now (false: nothing to store). 1 when stored.
    int ChangeShownPayment(uint32_t code, const CSchedulePayment& shown,
                           const std::function<bool(CPurchaseRecord& purchase, size_t at)>& change,
                           CCreditLedger* credits = nullptr);
    // Runs dialog `run` (1: OK) on `edited`, a copy of the scheduled payment shown, which
    // ChangeShownPayment stores at its OK (RunStoringDialog): refused or failed while the purchase
    // still holds the payment as shown, the dialog stays open. 1 when stored.
    int EditShownPayment(uint32_t code, const CSchedulePayment& shown, const void* edited,
                         const std::function<int()>& run,
                         const std::function<bool(CPurchaseRecord& purchase, size_t at)>& change);
    // The same for an interview of stored person `code`.
    int ChangeShownInterview(uint32_t code, const CInterview& shown,
                             const std::function<bool(CPerson& person, size_t at)>& change);
    // `shown`, when given, is the payment as the caller showed it: changed meanwhile, nothing is
    // stored and the clerk is told.
    int ReschedulePayment(CPaymentRecord* payment, DATE when, const CPaymentRecord* shown = nullptr);
    // Gives the entry shown without a date (a lesson, a scheduled payment of a purchase or a
    // payment record) the date `when` and the status scheduled ('S'), under the lock and only
    // while it is as shown (else the clerk is told), a class lesson only as AskBeforeStore lets
    // it; 1 when stored, 0 otherwise or for another kind.
    int ScheduleShownEntry(const stShownEntry& shown, DATE when);
    // `occurrence` is the occurrence's own index (0 or -1: the item itself); `shown` is its date
    // as the caller showed it (0.0: not checked): moved or removed meanwhile, nothing is done.
    int RescheduleScheduleItem(CScheduleRecord* item, int32_t occurrence, DATE when, DATE shown = 0.0);
    // Marks the lesson token shown cancelled and stores the purchase; 1 when stored.
    int CancelLessonToken(const stShownEntry& shown);

    // ---- Schedule token service (DatabaseTokens.cpp) ----
    // Every change to a purchase's lesson and activity tokens goes through these. A token is
    // named as it was shown (ShowToken, taken before any question or dialog) and found again in
    // `purchase` by its item's fields and its own contents. With `save` 0 only `purchase` changes
    // (a sheet's own copy, stored when the sheet ends). With `save` 1 the change is made under the
    // database lock on a copy of the stored purchase as re-read (ChangeItem), the token found
    // there again, and `purchase` takes the stored result; a refused lock or a token another desk
    // changed meanwhile leaves everything as it was. 1 when changed (and stored), 0 when not.
    //
    // Tokens of limited-time ('T') and limited-quantity ('N') items: the unused token stands for
    // the item's remaining uses; a use, schedule or cancel of it adds a token of its own, and the
    // unused one is kept in step by CPurchaseItem::SetTokenState (a time pass keeps it, a
    // quantity item keeps one while uses remain). Giving back a use removes that use's token.
    // Tokens of other items change in place.
    //
    // Token `token` of item `item` of the purchase as it stands now (places past the end: an
    // empty token no stored one equals).
    static stShownToken ShowToken(const CPurchaseRecord& purchase, size_t item, size_t token);
    // Marks a token used: linked to `activity` and taught by `teacher` when these are not NO_CODE,
    // dated `date` when it is not 0.0, except a lesson booked on a date its class has, which keeps
    // the class's date and hour. A quantity item whose uses are all taken is refused.
    int UseToken(CPurchaseRecord* purchase, const stShownToken& shown, uint32_t activity, uint32_t teacher,
                 DATE date, int save);
    // A cancelled token becomes unscheduled, any other cancelled.
    int CancelToken(CPurchaseRecord* purchase, const stShownToken& shown, int save);
    // Back to unscheduled ('N', undated).
    int MarkTokenUnused(CPurchaseRecord* purchase, const stShownToken& shown, int save);
    // Schedules tokens of one purchase at once: the token shown and its date each (0.0: left
    // unscheduled).
    struct stTokenDate {
        stShownToken shown;
        DATE date = 0.0;
    };
    int ScheduleTokens(CPurchaseRecord* purchase, const std::vector<stTokenDate>& dates, int save);
    // A studio class's dates as an edit leaves them: each date that went, paired in order with a
    // date that came (0.0: none came, the date is deleted). Dates kept are not listed.
    struct stClassDateMove {
        DATE was = 0.0;
        DATE now = 0.0;
    };
    static std::vector<stClassDateMove> CompareClassDates(std::vector<DATE> stored, std::vector<DATE> edited);
    // The lessons of one purchase booked on class dates that moved or went, each with its date now
    // (0.0: left unscheduled, to be booked again).
    struct stClassLessons {
        uint32_t purchase = NO_CODE;
        uint32_t person = NO_CODE;
        std::vector<stTokenDate> moves;
    };
    std::vector<stClassLessons> FindClassLessons(uint32_t code, const std::vector<stClassDateMove>& moves);
    // Before `edited` replaces the stored class: the number of activities follows the dates when a
    // date went from a class whose number was its count of dates; the students booked on the dates
    // that changed are named and asked about. `lessons` gets what to move (empty: keep them where
    // they are); false when the clerk cancels the change.
    bool AskClassLessons(const CPriceListItem& stored, CPriceListItem& edited, std::vector<stClassLessons>& lessons);
    static void MatchClassNumber(const CPriceListItem& stored, CPriceListItem& edited);
    // Moves the lessons through the token service, each purchase under its own lock; the purchases
    // another desk holds are named and left as they are.
    void MoveClassLessons(const std::vector<stClassLessons>& lessons);
    // A lesson booked in a studio class on a date the class no longer has (its students kept
    // where they were when the class moved): shown marked with kNotInClass.
    bool IsLessonOffClass(const CScheduleToken& token);
    // The studio class (a price-list item with dates) a lesson was booked in or used for, or null.
    const CPriceListItem* ClassOfLesson(const CScheduleToken& token);
    // A lesson booked (state 'S') in a studio class on one of the class's dates.
    bool IsLessonOnClassDate(const CScheduleToken& token);
    static constexpr const char* kNotInClass = " (not in the class)";
    // Puts an edited copy of the token in its place (the status dialog's result).
    int SetTokenStatus(CPurchaseRecord* purchase, const stShownToken& shown, const CScheduleToken& edited, int save);
    // Splits a lesson ('p') in two: its split number rises, its price-list link is cleared and half
    // its lesson value goes to a new unscheduled token of the same split number and the item's
    // teacher, appended to the item.
    int SplitToken(CPurchaseRecord* purchase, const stShownToken& shown, int save);
    // The unused lessons of the same item and split number that a split lesson can be joined with
    // (token indexes).
    std::vector<uint32_t> GetUnsplitPartners(const CPurchaseRecord& purchase, uint32_t item, uint32_t token) const;
    // Joins a split lesson with one unused partner (asked for when there are several): the
    // partner is removed, the lesson takes its value and its split number drops by one.
    int UnsplitToken(CPurchaseRecord* purchase, const stShownToken& shown, int save);

    // ---- Open grids ----
    // The open schedule, teacher and room grid windows (null when none); after a refresh the
    // first open one is told (message 1029).
    ui::Window* m_pScheduleGrid = nullptr;
    ui::Window* m_pTeacherGrid = nullptr;
    ui::Window* m_pRoomGrid = nullptr;
    // Counts the refreshes that reloaded tables: a grid built before the last one rebuilds.
    uint32_t GetRefreshCount() const { return m_nRefreshCount; }
    // Seams for the schedule dialogs of later work: the cell dialog of a grid's right click
    // (entries, row, column, mode, week start and end, cells, days, times) and the sale of a
    // price-list item at a moment ("Take and pay for": item, person, moment; 1 when sold).
    std::function<void(std::vector<stDataToken>& entries, int row, int column, int32_t mode, DATE start,
                       DATE end, CTextArray2D& cells, std::vector<DATE>& days, std::vector<DATE>& times)>
        m_fnScheduleCellDialog;
    std::function<int(uint32_t priceListCode, uint32_t person, DATE when)> m_fnSellItemNow;
    // The editor of one schedule entry ("Edit: %s"; unset, the choice is not offered); 1 when
    // something was stored.
    std::function<int(const stDataToken& entry)> m_fnEditScheduleEntry;
    int SellItemNow(uint32_t priceListCode, uint32_t person, DATE when);
    // Deletes the purchases whose student is the person (asking each, or those `confirmed` without a
    // question) and clears the person from the others. False when a confirmed delete failed.
    bool RemovePersonFromPurchases(uint32_t personCode, const std::vector<uint32_t>* confirmed = nullptr);
    // Cancel (status -2) and reinstate (-1) a purchase, made on a copy of the stored one under
    // the database lock (ChangeItem); a caller's own copy takes the stored result. 1 when stored.
    int CancelPurchase(CPurchaseRecord* purchase);
    // Asks first, saying what is still received on the purchase; 2 when the clerk says No.
    int AskAndCancelPurchase(CPurchaseRecord* purchase);
    int ReinstatePurchase(CPurchaseRecord* purchase);

    // ---- Purchase and mail-list changes of the list views (DatabaseViewChanges.cpp) ----
    // Converts the purchase in force of the code: a copy goes through the purchase editor and is
    // added, and the old one's status becomes the new one's code, both written as one change at
    // the editor's OK (with the credits the editor applied). The old purchase's record lock is
    // held throughout. The add's result (1 converted, 2 nothing done).
    int ConvertPurchase(uint32_t code);
    // Appends a scheduled payment to the stored purchase of the code; 1 when stored.
    int AddScheduledPayment(uint32_t code, const CSchedulePayment& payment);
    // Deletes the scheduled payment shown from stored purchase `code` (the last payment not yet
    // scheduled stays: "Can not delete all payments for a purchase."); 1 when deleted and stored,
    // 2 when refused or not stored.
    int DeleteScheduledPayment(uint32_t code, const CSchedulePayment& shown);
    // Money received ('R') or refunded ('F') is removed only when the clerk says so: the question
    // names the amount and the student, No its default. True for any other entry.
    bool ConfirmRemovingMoney(const CSchedulePayment& payment, uint32_t student);
    // `kind`: 'R' money received from `name`, 'F' a refund made to `name`, 'P' a payment the
    // studio made to `name`. An empty name is left out of the question.
    bool ConfirmRemovingMoney(char kind, double amount, const std::string& name);
    // Whether the schedule may move a purchase's payment entry, or make it due again (`makeDue`):
    // only the kinds the purchase sheet lets the clerk change, money received only when the
    // clerk says so (`payer` named in the question); otherwise the clerk is told.
    bool MayRescheduleEntry(const CSchedulePayment& payment, bool makeDue, uint32_t payer);
    static constexpr const char* kEntryNotRescheduled =
        "Only a payment due or received can be moved or cancelled from the schedule. Open the purchase to change "
        "this entry.";
    // Clears a person's birthday ('B') or anniversary ('A'); 1 when stored.
    int ClearPersonDate(uint32_t code, char kind);
    // Stores a mail-list format under the database lock and tells the other copies; 1 when stored.
    int SaveRecordMailList(const CMailList& mailList);
    // Stores one 32-bit field of the Parameters record under its record lock and the database
    // lock; 1 when stored (memory keeps the file's value otherwise).
    int SaveParameterInt(uint32_t offset, int32_t value);

    // ---- Money and setup editors (DatabaseEditors.cpp, DatabaseMoney.cpp) ----
    // The per-table editors of EditItemDialog; each gives a new item its key and its fills from
    // the request token, then runs the table's dialog. The dialog's result, 2 when none ran.
    int EditCategory(CCategory* category, int isNew, const stDataToken* context);
    int EditPackage(CPackageRecord* package, int isNew, const stDataToken* context);
    int EditPaymentRecord(CPaymentRecord* payment, int isNew, const stDataToken* context);
    int EditPurchaseRecord(CPurchaseRecord* purchase, int isNew, const stDataToken* context);
    // The status dialog "Set schedule item status" on a copy of the lesson shown; an item that can
    // no longer be used asks "Edit anyway?" first. On OK the edited token is put in place through
    // the token service (SetTokenStatus with `save`). The dialog's result, 2 when it did not run.
    int EditTokenStatusOf(CPurchaseRecord* purchase, const stShownToken& shown, int save);
    // A person in its editor: an employee ('E') in the employee dialog; with a context 'I', 'D',
    // 'M' or 'N' that contact record (index1) in the contact dialog, on a copy written back on OK;
    // a new-customer request in the short form; else the person sheet. A new person whose sheet
    // is cancelled takes the purchases entered for it meanwhile with it.
    int EditPerson(CPerson* person, int isNew, const stDataToken* context);
    void ShowCategoryListDialog(char type, char block);
    void ShowPackageListDialog();
    void ShowDefaultAccountsDialog();
    // "Created by %s %s, updated by %s, %s" of two stamps.
    std::string FormatStampLine(uint8_t createdBy, DATE createdAt, uint8_t updatedBy, DATE updatedAt) const;
    // A default account setting (param::kAccountPayments ...) when its category still exists,
    // else -1.
    uint32_t GetDefaultAccount(uint32_t setting) const;
    // Saves the Parameters record without a dialog: under its record lock and after the refresh,
    // `change` sets the caller's fields on the fresh record (false: nothing to store); written and
    // announced. True when stored.
    bool SaveParameterFields(const std::function<bool(stParameters&)>& change);
    // After a load: the engine takes the studio identity the Parameters record holds; a record
    // without one (a file of an earlier version) is given one, saved at once.
    void KeepStudioIdentity();
    // How long SaveParameterFields waits for another desk's hold on the record (3 s; tests set it).
    static uint32_t s_ParameterHoldWaitMs;
    // Under the database lock: the counter written as `value`; false (unchanged) when the write
    // failed.
    bool WriteReceiptCounter(uint32_t value);
    // The receipt number a payment keeps: `wanted` confirmed against the counter under the
    // Parameters lock. The counter only rises; the number offered to a new payment that another
    // desk took meanwhile becomes the next free one (`offered` 0: not a new payment's offer).
    // `confirmed` false: a lock was refused (the user was told) and nothing is settled.
    uint32_t ConfirmReceiptNumber(uint32_t wanted, uint32_t offered, bool* confirmed = nullptr);
    uint32_t GetLastReceiptNumber() const { return m_Parameters.GetUInt(param::kNextInvoiceNumber); }
    // The counter as the file holds it now, read without a lock (a dialog's check before OK).
    uint32_t ReadLastReceiptNumber();
    // The number a payment dialog offers: the smallest above the counter not offered here
    // already. An offer is a number no store has taken yet: the counter moves only when a record
    // carrying it is written (TakeReceiptNumbers), and an offer ends with that store, with the
    // dialog that holds it, or (held by none) with any store.
    uint32_t OfferReceiptNumber();
    void WithdrawReceiptOffer(uint32_t number);
    // The dialog showing `number` holds it as an offer until it ends or the number is stored
    // (HoldReceiptOffer); ended, the offer lasts until the store road settles (ReleaseReceiptOffer).
    void HoldReceiptOffer(uint32_t number);
    void ReleaseReceiptOffer(uint32_t number);
    bool IsReceiptOffer(uint32_t number) const;
    // The receipt numbers printed at this desk, in order, whether or not their payment was stored
    // since: a sheet that drops a payment whose receipt was printed says so.
    void NotePrintedReceipt(uint32_t number) { m_aPrintedReceipts.push_back(number); }
    const std::vector<uint32_t>& PrintedReceipts() const { return m_aPrintedReceipts; }
    static constexpr const char* kReceiptOnlyForMoneyReceived =
        "A receipt number is given only to money received or to a number typed.";
    // Sells one price-list item now (1 added, 0 stopped by the user).
    int SellItemNow(uint32_t person, uint32_t teacher, uint32_t further, const CPriceListItem* item,
                    int askPayment, DATE date);
    int CheckoutShoppingCart();
    void RecordPayment();
    // The payment index of a 'p' edit request that asks for a new payment of a purchase's open
    // rest (see GetOpenRest).
    static constexpr int32_t OPEN_REST_PAYMENT = -2;
    // What of an active purchase's balance no payment due covers; 0 when all of it is due.
    double GetOpenRest(const CPurchaseRecord& purchase) const;
    // What of payment `payment` is not yet refunded (refund `exceptRefund` not counted): 0 unless
    // it is money received.
    double GetRefundableAmount(uint32_t payment, uint32_t exceptRefund) const;
    // One entry 'o' (record the purchase, date 0.0) per active purchase with an open rest.
    void CollectOpenRests(std::vector<stDataToken>& list) const;
    // Records a payment of the purchase's open rest (the scheduled payment dialog on a new
    // payment, stored with the purchase on OK). The edit's result; 2 when nothing was done.
    int PayOpenRest(uint32_t purchase);
    // A student typed or taken from the similar names: the new one is added (its dialog), an
    // existing one edited. The add's or edit's result; 2 when cancelled.
    int AddOrSelectStudent();
    // A new purchase for a student chosen from the list ("<New>": AddOrSelectStudent). The add's
    // result; 2 when nothing was chosen or the student is gone.
    int AddPurchaseForStudent();
    int EditScheduleEntry(const stDataToken* entry);
    // Whether an earlier purchase equals a new single-item sale: same state, purchaser, amount,
    // pricing and text, one item of the same price-list code with one token of the same kind,
    // day, teacher and further code.
    bool IsRepeatSale(const CPurchaseRecord& earlier, const CPurchaseRecord& sale) const;
    // The earlier purchases that `sale` repeats (IsRepeatSale), in index order; only the
    // purchaser's own purchases are read.
    std::vector<const CPurchaseRecord*> FindRepeatSales(const CPurchaseRecord& sale);
    // The purchases that name `person` as student, second person or payer, and the payments of
    // `person`: their positions in the index, in index order, found without reading the table.
    std::vector<size_t> FindPurchasesOf(uint32_t person) const;
    std::vector<size_t> FindPaymentsOf(uint32_t person) const;
    // The purchases in force (neither converted nor cancelled) that name `person`, in index order.
    std::vector<CPurchaseRecord*> GetActivePurchasesOf(uint32_t person) const;

    // ---- Deleting with reference checks ----
    bool CanDeleteItem(uint8_t table, uint32_t code);
    bool CanDeleteCategory(uint32_t code);
    bool CanDeletePerson(uint32_t code);
    bool CanDeletePriceListItem(uint32_t code);
    bool CanDeletePayment(uint32_t code);
    // False when a write failed: the record (or a record of a person's cascade) is still there.
    bool DeleteItemRecord(uint8_t table, void* item, uint32_t loc);
    int FreeItem(uint8_t table, uint32_t code);
    // Why an item may not be deleted as the tables now stand ("" when nothing refers to it): the
    // refusals of the checks above, without their questions, for a check repeated under the lock.
    std::string FindDeleteRefusal(uint8_t table, uint32_t code) const;
    // What a delete question adds after its own words: the item it deletes (a person by name and
    // code, with the purchases, payments and schedule items that go with the person; a purchase by
    // its description, student and money; a payment by date, payer and amount; a schedule item by
    // its text and date), each on a line of its own after a line break. Empty for an unknown item.
    std::string DeleteNote(uint8_t table, uint32_t code);
    // What goes with a person who is deleted: purchases naming the person, the person's payments
    // (each with the refunds of it, which go or stay together) and schedule items.
    struct stPersonDependants {
        std::vector<uint32_t> purchases;
        std::vector<std::vector<uint32_t>> payments;  // refunds first, then the payment they refund
        std::vector<uint32_t> schedules;
    };
    stPersonDependants FindPersonDependants(uint32_t person) const;
    // The person cascade's answers, asked before the database lock is taken.
    struct stPersonCascade {
        uint32_t nPerson = NO_CODE;
        stPersonDependants seen;                        // everything found when asking
        std::vector<uint32_t> purchases, payments, schedules;  // confirmed, in delete order
    };
    void AskPersonCascade(uint32_t person, stPersonCascade& plan);
    // The cascade of the person delete in progress, asked before its lock.
    const stPersonCascade* m_pPersonCascade = nullptr;
    // Where the credit entries of a purchase that goes are given back: the credits held by the
    // delete in progress (written under its lock), and the person that delete removes, to whom
    // no new credit is given.
    struct stCreditsBack {
        CCreditLedger* ledger = nullptr;
        uint32_t nPersonGoing = NO_CODE;
    };
    stCreditsBack* m_pCreditsBack = nullptr;
    // The delete after its checks, under the database lock (the Delete's and the purge's): the
    // record with the dependants `cascade` confirmed, the credit entries of a purchase that goes
    // given back through `back` (else the outer delete's), the memory entry and the notice. The
    // caller writes the table's sequence and commits its ledger. False when nothing was deleted.
    bool DeleteCheckedItem(uint8_t table, uint32_t code, const stPersonCascade* cascade, stCreditsBack* back);
    // Holds the credits that the credit entries of `purchases` (as this copy has them) came
    // from; false when one is held at another desk (the clerk was told).
    bool HoldCreditsOf(const std::vector<uint32_t>& purchases, CCreditLedger& ledger);
    // The credit entries of `purchase`, which is going, given back to their credits, or as new
    // credits of its payer when a credit is gone; those of a converted purchase went with its copy.
    void GiveBackCreditsOf(const CPurchaseRecord& purchase, const stCreditsBack& back);
    // True when the person has no dependant now that was not there when the questions were asked.
    bool PersonCascadeHolds(const stPersonCascade& plan) const;
    // Removes, without a question, what was entered for a new person who was never saved, so
    // that the next new person, who gets the same code, does not inherit it. False when the
    // database lock was refused and something stayed.
    bool RemoveRecordsOfUnsavedPerson(uint32_t person);
    // The same; when something stayed, it is kept for the next free lock and the clerk is told.
    void RemoveUnsavedPersonRecords(uint32_t person);
    // The question a new person's Cancel asks when records were stored under its code meanwhile,
    // naming what goes (purchases, money received and the receipt numbers given, refunds, credit
    // applied, payment and schedule records); empty when nothing was stored.
    std::string UnsavedPersonQuestion(uint32_t person) const;
    // New persons never saved whose records wait for the database lock: removed at the release of
    // this desk's next lock taken with its refresh, or at the next opening of the database (kept in a list in the
    // program's folder meanwhile).
    std::vector<uint32_t> m_aUnsavedPersons;
    bool m_bRemovingUnsaved = false;
    // The database lock held now was taken with the refresh it brings: the tables are the file's.
    bool m_bLockRefreshed = false;
    void KeepUnsavedPerson(uint32_t person);
    void WriteUnsavedPersons();
    void ReadUnsavedPersons();
    void RemoveKeptUnsavedRecords();
    // The end of a refresh that took the database lock only for itself.
    void ReleaseAfterRefresh();

    // ---- Compaction, purge, deleted-data report (DatabaseMaintenance.cpp) ----
    int CompactDatabase(const std::string& databaseName);
    void PurgePersons(char mode);
    void DeletedDataReport();
    void DeletedDataReportPerson(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts);
    void DeletedDataReportPurchase(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts);
    void DeletedDataReportPayment(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts);
    void DeletedDataReportSchedule(uint32_t loc, std::vector<std::string>& lines, std::vector<stCodeTotal>& counts);
    void DeletedCountSummary(const std::string& label, const std::vector<stCodeTotal>& counts,
                             std::vector<std::string>& summary);
    // The lines of the last report shown.
    std::vector<std::string> m_aLastReport;

    // ---- Activity summaries and schedule conflict checks (DatabaseActivity.cpp) ----
    void MakeStudentActivitySummary(std::vector<stActivityLine>& summary);
    void MakeTeacherActivitySummary(std::vector<stActivityLine>& summary);
    // The bookings the record makes that its stored version does not (all of a new record's) are
    // tested against every other booking: the same person (student, second person, teacher) or
    // room at overlapping times is asked about once per clash, naming the lesson it clashes with.
    // A question already in `approved` counts as answered Yes; a Yes is added to it. 1 at the first
    // clash the clerk refuses, else 0.
    // With `asks` false nothing is asked: a question not in `approved` counts as refused.
    int CheckPurchaseScheduleConflicts(const CPurchaseRecord& purchase, std::set<std::string>* approved = nullptr,
                                       bool asks = true);
    int CheckScheduleItemConflicts(const CScheduleRecord& item, std::set<std::string>* approved = nullptr,
                                   bool asks = true);
    // The questions a purchase or a schedule item asks before it is stored, by every road that
    // stores it: a lesson of a class moved to a moment its class does not meet (kClassLessonOffClass,
    // No first), then the conflicts above. False when the clerk said No: nothing is stored. With
    // `asks` false (under the database lock) false when a question not in `approved` is due.
    bool AskBeforeStore(uint8_t table, const void* changed, std::set<std::string>& approved, bool asks = true);
    // Lets a student pick a dated price-list activity of today, still open and not yet used by
    // the purchase item, to sign in to (with `onlyOwn` 1 only the item's own price-list item).
    // The chosen line's position with its price-list code and date, or -1 when none is chosen.
    int SelectSignInActivity(const CPurchaseItem& item, uint32_t& priceListCode, DATE& date, int onlyOwn);

    // ---- Sign-in and self check-in (DatabaseSignIn.cpp; the balance in studio/PersonBalance.cpp) ----
    // The front desk's sign-in dialog for the person.
    void RunSignIn(CPerson* person);
    // The self check-in selection for the person: 0 (nothing shown) when it offers no activity,
    // else 1, after the payment notice of what it sold has been shown.
    int RunSelfCheckIn(CPerson* person);
    void ShowAutoCheckInDialog();
    // The balance sheet's entries of a person, in statement order: each active purchase whose
    // first purchaser the person is ('U', at its date) with its received and refunded payments
    // ('p', at the purchase's date), each cancelled one that has such payments (owing nothing),
    // and each payment to the studio of the person and refund to him ('P'); sorted by date, ties
    // by kind as a signed byte, then in gathering order.
    void CollectBalanceEntries(uint32_t person, std::vector<stDataToken>& entries) const;
    // What one such entry adds to the running balance (negative for money received).
    static double GetBalanceChange(const stDataToken& entry);
    // The final running balance of the person's balance sheet (positive: the person owes).
    double GetPersonBalance(uint32_t person) const;

    // ---- Repair backup, rebuild from found headers, raw opening (DatabaseRebuild.cpp) ----
    // Copies the database file to its repair backup (root + ".BKA", older generations shifted);
    // gives the backup's name, "" when none was made. With `failure` given, a copy that failed for
    // lack of space is left to the caller to report (*failure becomes DiskFull); else it is told
    // here, once.
    std::string MakeRepairBackup(std::string& backupName, int reopen, host::FileError* failure = nullptr);
    int ReadAndRewriteDbUsingHeaderLocs(char method, int rewrite, std::vector<std::string>& report);
    // Opens an existing file for the repair commands without touching its contents (no close
    // status written, no lock bytes cleared); announces this copy on the presence range.
    // `readOnly` opens it for reading only: nothing can be written to it.
    bool OpenRawFile(const std::string& fileName, bool readOnly = false);
    // The same with a file already open (`file` is taken over), known by `fileName`.
    bool OpenRawFile(host::File&& file, const std::string& fileName);
    // Closes a file opened raw, leaving its contents as they are.
    void CloseRawFile();
    // Copies the open database file byte for byte to `target` under the database lock, with its
    // close status set to closed in the copy. False (after a message) when it failed; with
    // `failure` given, a copy that failed for lack of space is not shown but left to the caller
    // (*failure becomes DiskFull). Nothing of a failed copy is left behind.
    bool SnapshotDatabaseFile(const std::string& target, host::FileError* failure = nullptr);

    // ---- Seams into the lock manager and the change notices ----
    // Takes the database lock for `purpose` (the lone copy's path: granted unless another user
    // holds it). False when not granted.
    bool LockDatabaseFor(const std::string& purpose, uint8_t table);
    void UnlockDatabaseAfter();
    // True when a record of the table is locked by another user.
    bool IsAnyRecordLockedInTableByOther(uint8_t table);
    // The data-modified notice of a save, delete or move (table, key, header location).
    void NotifyDataModified(uint8_t table, uint32_t key, uint32_t loc);

    // Records a bulk import stores under one database lock, flushed once and told to the other
    // copies when the batch ends (also after a quarter of a second); 1 stores each record under
    // a lock of its own.
    uint32_t m_nImportBatchRecords = 256;

private:
    // What a road's store did: run at a record dialog's OK or after the dialog.
    enum eStoreOutcome { STORE_NOT_RUN, STORE_DONE, STORE_LOCK_REFUSED, STORE_REFUSED, STORE_WRITE_FAILED, STORE_GONE };
    // The store a record dialog opened by a road may run at its OK (StoreFromDialog); true when
    // the dialog may close.
    struct stDialogStore {
        const void* item = nullptr;
        std::function<bool()> store;
    };
    // Runs a record dialog with its road's store at hand (innermost last, by the record edited).
    int RunRecordDialog(stDialogStore& step, const std::function<int()>& run);
    // Runs the dialog of an entry inside `record` of `table` (it edits `entry`, apart from the
    // record): at its OK `apply` puts the entry into the record, which the road that opened the
    // record's editor stores then (StoreFromDialog); refused or failed, the record is as it was
    // and the dialog stays open. Without such a road `apply` alone runs. 1 when applied, else the
    // dialog's result.
    int RunEntryDialog(uint8_t table, void* record, const void* entry, const std::function<void()>& apply,
                       const std::function<int()>& run);
    std::vector<stDialogStore*> m_aDialogStores;
    // The sheets open on a road's record (CSheetStore), innermost last: the record and the number
    // of dialog stores below the sheet (the road that opened it is among them).
    struct stSheetFrame {
        const void* record = nullptr;
        size_t depth = 0;
    };
    std::vector<stSheetFrame> m_aSheetFrames;
    // Runs the innermost store on `item` among the first `below` dialog stores; -1 when none.
    int RunDialogStore(const void* item, size_t below);
    // The merchandise items of one active purchase (their GetMerchandiseShares) under their
    // categories, and the refunds of a purchase of one merchandise item into `second`.
    void AddMerchandiseSales(const CPurchaseRecord& purchase, const std::vector<double>& shares,
                             const std::vector<stTallyPeriod<stCodeTotal>>& periods) const;
    void AddMerchandiseRefunds(const CPurchaseRecord& purchase,
                               const std::vector<stTallyPeriod<stCodeTotal>>& periods) const;
    static bool IsIndexedTable(uint8_t table);
    // ---- Users file ----
    enum class UsersFileLock { Held, Unreadable, Busy };
    // Opens the users file and takes its lock, on the file now at that name.
    static UsersFileLock LockUsersFile(const std::string& fileName, host::File& file);
    // The accepted entries of an open users file, in file order.
    void ReadUserEntries(host::File& file, std::vector<stUserRegData>& users);
    // Applies `change` to a fresh reading of the users file under its lock and saves the result;
    // memory takes it once the file is in place. False when `change` refused (after its own
    // message) or the file could not be locked or saved (after a message).
    bool ChangeUsersFile(const std::function<bool(std::vector<stUserRegData>&)>& change);
    // False after "Number of users exceeds maximum." when the list has no room for one more.
    static bool HasRoomForUser(const std::vector<stUserRegData>& users);
    // Writes a sequence number into the first field of a record's block and renews the block's
    // data check, so that the record still reads as whole.
    bool WriteSequenceToBlock(uint32_t loc, uint32_t sequence);
    int WriteSettingsRecord(uint32_t length, uint32_t table, uint32_t key);

    std::vector<std::string> m_aTableNames;
    std::vector<std::string> m_aTransactionTypes;
    // No function that changes a record takes the position of an entry inside it (a payment, an
    // interview, a token), and no caller keeps one across a question, a dialog or a pump: the
    // entry is named as it was shown and found again under the lock (stShownEntry, ChangeShown*).
    std::vector<stIndex> m_aIndex[DB_NUM_TABLES + 1];
    // Purchases and payments by the persons they name, following their index's adds, saves,
    // deletes and refreshes (a lookup may build them anew, also for a const caller).
    static size_t PurchasePersons(const void* item, CRecordsByPerson::stPersons& persons);
    static size_t PaymentPersons(const void* item, CRecordsByPerson::stPersons& persons);
    mutable CRecordsByPerson m_PurchasesByPerson{&CDatabase::PurchasePersons};
    mutable CRecordsByPerson m_PaymentsByPerson{&CDatabase::PaymentPersons};
    // The grouping by person of `table`, or null for a table without one.
    CRecordsByPerson* GetPersonGrouping(uint8_t table) const;
    // The record of `code` in `table` was saved, deleted or re-read: its filing by person follows.
    void NoteGroupedChange(uint8_t table, uint32_t code);
    std::vector<std::unique_ptr<stFormatRecord>> m_aFormats;
    std::vector<std::string> m_aFormatNames;
    stStudioStrings m_OwnStudio;
    stStudioStrings* m_pStudio = &m_OwnStudio;
    std::string m_sDatabaseName;

    // Road state.
    bool m_bDatabaseOpen = false;
    bool m_bFileLoaded = false;
    // The open was refused with its reason told (a duplicate user, a computer not listed).
    bool m_bOpenRefusedTold = false;
    bool m_bRepairRewrote = false;
    // The last load found nothing to mend: its header array is the file's list as read.
    bool m_bHeadersAsLoaded = false;
    // Objects removed from the tables, freed at the next idle point.
    std::vector<std::pair<uint8_t, void*>> m_aRetired;
    int m_nIdleHandler = 0;
    void RetireItem(uint8_t table, void* item);
    // Takes every object out of the table's index, by code, so that a re-read can fill them
    // again (AdoptObjects); the index entries are left without objects.
    std::unordered_map<uint32_t, void*> DetachObjects(uint8_t table);
    // Puts the detached objects back in place of the fresh ones of the same code, with the fresh
    // content; objects whose record is gone are retired.
    void AdoptObjects(uint8_t table, std::unordered_map<uint32_t, void*>& objects);
    uint32_t m_nDbLockDepth = 0;
    bool TakeDatabaseLock(const std::string& purpose, uint32_t table, bool testRecords,
                          const std::vector<uint32_t>* tableList);
    void ReleaseDatabaseLock();
    // Reloads every table into the objects already handed out.
    bool ReloadAll(CDialogWaitBox* waitBox);
    void TellTableRefreshed(uint8_t table);
    bool DeleteOneItem(uint8_t table, uint32_t code, bool reportMissing);
    IDatabaseUi* m_pUi = nullptr;
    uint32_t m_nRefreshCount = 0;
    // Exchange: a new item stored under the database lock (owned; freed on failure), its code or
    // NO_CODE; the upper-case name maps of one import; why the contract import stopped.
    uint32_t AddImportedItem(uint8_t table, void* item);
    // Between these the new records of an import go to the file in batches; the end closes the
    // open batch. A batch holds the database lock from its first record to its end.
    void BeginImportBatches();
    void EndImportBatches();
    void EndImportBatch();
    bool m_bImportBatches = false;
    uint32_t m_nImportBatchCount = 0;
    uint64_t m_nImportBatchStart = 0;
    void BeginImportNames();
    void EndImportNames();
    void AddImportName(const CPerson& person);
    bool m_bImportNames = false;
    std::unordered_map<std::string, uint32_t> m_mapImportNames;
    uint32_t m_nImportNamesAt = 0;  // the refresh count the name list was built at
    std::unordered_map<std::string, uint32_t> m_mapImportWords;
    std::string m_sImportError;
    // Why the store gate refused the last imported record ("" when it did not).
    std::string m_sImportRefusal;
    int m_nImportErrorLine = -1;
    // Notes the failure of the import at line index `at` (the first one stays); 0.
    int FailImport(int at, const std::string& reason);
    std::vector<int> m_aImportNoPerson;
    // The line of the file each import line came from (from 1), the student lines left out, and
    // how many students the lines added and how many they found on file already.
    std::vector<int> m_aImportLineNumbers;
    std::vector<int> m_aImportSkipped;
    uint32_t m_nImportAdded = 0;
    uint32_t m_nImportFound = 0;
    uint32_t m_nImportContracts = 0;  // of the record-format import
    // The file line of import line `at`.
    int ImportLineNumber(size_t at) const;

};

// Tallies shared by the report grids.
void AddToCodeTotal(uint32_t code, uint32_t count, double amount, std::vector<stCodeTotal>& list);
void CountByLetter(uint32_t letter, std::vector<stLetterCount>& list);
// Kind -1 or -2: one contract and its amount; 'F': a refund amount; 'V': one visit.
void AddToContractTotal(int32_t kind, uint32_t code, double amount, std::vector<stContractTotal>& list);
// Letter 'E', 'U' or 'C': count and units x count into that letter's columns of the code's row.
void AddToActivityTotal(char letter, uint32_t code, uint32_t units, std::vector<stActivityCount>& list,
                        uint32_t count);
// 'U' for a lesson token (private, class or group) used in [from, to), 'C' for one cancelled in
// it (by its stamp), else 0: the one rule of the lessons taught and cancelled in every report.
char GetLessonActivity(const CScheduleToken& token, DATE from, DATE to);
// A class date a teacher taught in [from, to): one of a price-list class ('p' or 's') with its
// teacher set, held by noon today at the latest; each class date counts once, whatever number
// of students signed in to it. The one rule of the lessons taught in every report.
bool IsClassDateTaught(const CPriceListItem& item, DATE date, DATE from, DATE to);
// A lesson token's units: its minutes split by its split count.
uint32_t GetLessonUnits(const CScheduleToken& token);
// A lesson token that GetLessonActivity counts adds 1 with its units under the code.
void AddScheduledActivity(DATE from, DATE to, uint32_t code, const CScheduleToken& token,
                          std::vector<stActivityCount>& list);
// The position of the first entry whose code is `code`; -1 when none.
template <class Entry>
int FindEntryByCode(uint32_t code, const std::vector<Entry>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].nCode == code) return static_cast<int>(i);
    return -1;
}
// Payments ('p', 'P') are done; with tokenMode 1 a lesson ('T') is done when its token is used.
bool IsEntryDone(const stDataToken& entry, int tokenMode);
// An account category's settings in its parameter bytes: transaction type (byte 0), transaction
// and distribution accounts (bytes 1-4 and 5-8, little-endian, -1 none), five flags (bytes 9-13:
// transaction deduction, distribution deduction, transaction cleared, distribution cleared,
// last name first).
void GetCategoryAccountParams(const CCategory& category, uint8_t& type, uint32_t& transactionAccount,
                              uint32_t& distributionAccount, std::array<int, 5>& flags);
void SetCategoryAccountParams(CCategory& category, uint8_t type, uint32_t transactionAccount,
                              uint32_t distributionAccount, const std::array<int, 5>& flags);

// Calls f with the record object of an item table (5, 6, 8-12) as its own class; false for any
// other table or a null item.
template <class F>
bool VisitTableItem(uint8_t table, void* item, F&& f)
{
    if (item == nullptr) return false;
    switch (table) {
    case TABLE_CATEGORY: f(*static_cast<CCategory*>(item)); return true;
    case TABLE_PERSON: f(*static_cast<CPerson*>(item)); return true;
    case TABLE_PRICELIST: f(*static_cast<CPriceListItem*>(item)); return true;
    case TABLE_PACKAGE: f(*static_cast<CPackageRecord*>(item)); return true;
    case TABLE_PURCHASE: f(*static_cast<CPurchaseRecord*>(item)); return true;
    case TABLE_PAYMENT: f(*static_cast<CPaymentRecord*>(item)); return true;
    case TABLE_SCHEDULE: f(*static_cast<CScheduleRecord*>(item)); return true;
    default: return false;
    }
}
