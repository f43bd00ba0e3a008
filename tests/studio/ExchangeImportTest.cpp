// The IIF import and the student and contract text imports, through their commands with the file
// dialog and the boxes scripted, checked after the database is closed and opened again.

#include "tests/studio/StudioFixture.h"

#include <fstream>
#include <sstream>

#include "common/DataPaths.h"
#include "common/TextFormat.h"
#include "database/StudioIdentity.h"
#include "platform/host/Drives.h"
#include "platform/host/Text.h"
#include "widgets/DialogWaitBox.h"
#include "widgets/WindowList.h"

namespace {

class ExchangeImportTest : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        ui::test::GetHooks().scriptFileDialogs = true;
    }
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        // The file goes into the fixture's folder_. Binary mode keeps each "\r\n" in the test
        // strings byte for byte. The ofstream temporary is flushed and closed at the end of the
        // statement, before the path is returned.
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs the command on the file; the boxes it shows, in order.
    std::vector<std::string> Run(void (CDatabase::*command)(), const std::string& path, int boxes)
    {
        // Each call queues one file-dialog answer and one IDOK per expected box. The texts list is
        // cleared first, so only this command's boxes come back. An empty path is how the IIF test
        // scripts a cancelled dialog, with 0 boxes.
        ui::test::Hooks& h = ui::test::GetHooks();
        // The text import first says what the file must hold.
        const bool described = command == &CDatabase::ImportStudentsAndContracts;
        h.fileDialogAnswers.push_back(path);
        // For the text import the count grows by one for its description box. For example, boxes =
        // 1 queues two IDOKs: one for the description and one for the result.
        for (int i = 0; i < boxes + (described ? 1 : 0); ++i) h.messageBoxAnswers.push_back(IDOK);
        h.messageBoxTexts.clear();
        (db_.get()->*command)();
        // The copy is trimmed, not the hook's own list, which keeps every text the command showed.
        std::vector<std::string> texts = h.messageBoxTexts;
        // The description box is checked and dropped here, so callers compare only the boxes that
        // report results. An empty list fails the EXPECT without indexing texts[0].
        if (described) {
            EXPECT_FALSE(texts.empty());
            if (!texts.empty()) {
                EXPECT_NE(texts[0].find("separated by tabs, \";\" or \"|\""), std::string::npos) << texts[0];
                texts.erase(texts.begin());
            }
        }
        return texts;
    }
    const CPerson* FindPerson(const std::string& first, const std::string& last) const
    {
        // This is a linear search of the person index that compares names exactly, case included.
        // Callers must therefore pass the tidied forms the import stores. When nothing matches it
        // returns nullptr, which callers guard with ASSERT_NE or ASSERT_TRUE.
        for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) {
            const auto* p = static_cast<const CPerson*>(e.pItem);
            if (p->m_sFirstName == first && p->m_sLastName == last) return p;
        }
        return nullptr;
    }
    std::vector<std::string> PersonNames() const
    {
        std::vector<std::string> names;
        for (const stIndex& e : *db_->GetItemList(TABLE_PERSON)) {
            const auto* p = static_cast<const CPerson*>(e.pItem);
            // Entries come out as "Last,First" in index order. The tests compare whole vectors
            // against alphabetical lists, so the comparison also checks the order the index keeps.
            names.push_back(p->m_sLastName + "," + p->m_sFirstName);
        }
        return names;
    }
    void ExpectSequencesInOrder() const
    {
        // Both the index entry's nSequence and the record's own m_nSequence must equal the
        // position: 0, 1, 2 and so on. An import that puts a name in the middle passes only if
        // every record after it was renumbered.
        const std::vector<stIndex>& index = *db_->GetItemList(TABLE_PERSON);
        for (size_t i = 0; i < index.size(); ++i) {
            EXPECT_EQ(index[i].nSequence, i);
            EXPECT_EQ(static_cast<const CPerson*>(index[i].pItem)->m_nSequence, static_cast<int32_t>(i));
        }
        // The report is cleared first, so an empty report afterwards comes from this
        // TestTableSequence run alone.
        db_->m_aTestReport.clear();
        db_->TestTableSequence(TABLE_PERSON, nullptr, 0);
        EXPECT_TRUE(db_->m_aTestReport.empty());
    }
};

// ---- IIF ----------------------------------------------------------------------------------------

TEST_F(ExchangeImportTest, IifCustomersEmployeesAndAccounts)
{
    // Ann Teach is on file before the import as an employee. The file's "CUST\tAnn Teach" line
    // therefore finds her and is not counted.
    AddPerson('E', "Ann", "Teach");
    Reopen();
    // The CUST rows cover a quoted "Last, First" name, a two-word name, a one-word name, a name
    // given only in the split name columns, that name again in other case, a name already on file,
    // and an address with a non-US postcode. The two ACCNT rows differ only in case, and the TRNS
    // section is expected to add nothing.
    const std::string file = WriteFile("in.iif",
        "!CUST\tNAME\tBADDR1\tBADDR2\tBADDR3\tPHONE1\tEMAIL\tNOTEPAD\tFIRSTNAME\tMIDINIT\tLASTNAME\r\n"
        "CUST\t\"Smith, John\"\tJohn Smith\t12 Elm St\tSpring Field, IL 62701\t(217) 555-1234\tj@x.org\tlikes tango\r\n"
        "CUST\tMary Ann Jones\r\n"
        "CUST\tPrince\r\n"
        "CUST\t\t\t\t\t\t\t\tLou\tK\tReed\r\n"
        "CUST\t\t\t\t\t\t\t\tlou\tk\tREED\r\n"
        "CUST\tAnn Teach\r\n"
        "CUST\tBo Lee\t5 Main Rd\tLondon SW1A 1AA\r\n"
        "!EMP\tFIRSTNAME\tLASTNAME\tCITY\tSTATE\tZIP\tSSNO\tADDR1\r\n"
        "EMP\tEve\tStep\tTown\tTX\t75001\t123-45-6789\r\n"
        "EMP\tNo\t\r\n"
        "!ACCNT\tNAME\tACCNTTYPE\r\n"
        "ACCNT\tChecking\tBANK\r\n"
        "ACCNT\tCHECKING\tBANK\r\n"
        "!TRNS\tTRNSTYPE\r\n"
        "TRNS\tDEPOSIT\r\n");
    // Four students are added: Smith, Jones, Reed and Lee. The "lou k REED" row matches Reed
    // without regard to case, Prince does not appear among the names, and Ann Teach is already on
    // file. The "No" employee has an empty last name and adds nobody. CHECKING matches Checking,
    // which leaves one account.
    EXPECT_EQ(Run(&CDatabase::ImportIIF, file, 1),
              std::vector<std::string>{"Imported data:\n4 students\n1 employees\n1 accounts"});
    Reopen();
    EXPECT_EQ(PersonNames(), (std::vector<std::string>{"Jones,Mary Ann", "Lee,Bo", "Reed,Lou K", "Smith,John",
                                                       "Step,Eve", "Teach,Ann"}));
    ExpectSequencesInOrder();
    // The quoted NAME "Smith, John" is read as last name, then first name, after the comma.
    const CPerson* john = FindPerson("John", "Smith");
    ASSERT_NE(john, nullptr);
    // CUST rows give type 'C'. Sex stays 0 because the header has no column for it.
    EXPECT_EQ(john->m_cType, 'C');
    EXPECT_EQ(john->m_cSex, 0);
    // BADDR1 repeats the name, so m_sAddress1 takes the BADDR2 text. BADDR3, "Spring Field, IL
    // 62701", supplies the city, state and zip checked next.
    EXPECT_EQ(john->m_sAddress1, "12 Elm St");
    EXPECT_EQ(john->m_sCity, "Spring Field");
    EXPECT_EQ(john->m_sState, "IL");
    EXPECT_EQ(john->m_sZip, "62701");
    // The phone "(217) 555-1234" is stored as its three digit groups joined by hyphens.
    EXPECT_EQ(john->m_sPhone1, "217-555-1234");
    EXPECT_EQ(john->m_sEmail, "j@x.org");
    EXPECT_EQ(john->m_Notes, std::vector<std::string>{"likes tango"});
    const CPerson* bo = FindPerson("Bo", "Lee");
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(bo->m_sAddress1, "5 Main Rd");
    EXPECT_EQ(bo->m_sAddress2, "London SW1A 1AA") << "a postcode with letters stays an address line";
    EXPECT_EQ(bo->m_sCity, "");
    const CPerson* eve = FindPerson("Eve", "Step");
    ASSERT_NE(eve, nullptr);
    // EMP rows give type 'E', and the SSNO column lands in m_sText9.
    EXPECT_EQ(eve->m_cType, 'E');
    EXPECT_EQ(eve->m_sText9, "123-45-6789");
    EXPECT_EQ(eve->m_sCity, "") << "no address lines: city, state and zip are not applied";
    // Only type 'A' categories are counted, so other categories in the table do not change the
    // result. The one account keeps the spelling of its first row.
    int accounts = 0;
    for (const stIndex& e : *db_->GetItemList(TABLE_CATEGORY)) {
        const auto* c = static_cast<const CCategory*>(e.pItem);
        if (c->m_cType == 'A') {
            ++accounts;
            EXPECT_EQ(c->m_sName, "Checking");
        }
    }
    EXPECT_EQ(accounts, 1);

    // The same file again adds nothing.
    EXPECT_EQ(Run(&CDatabase::ImportIIF, file, 1),
              std::vector<std::string>{"Imported data:\n0 students\n0 employees\n0 accounts"});
}

// The names an IIF line is checked against are the table as another desk left it: a person it
// added is not imported again, and one it deleted no longer keeps a line out.
TEST_F(ExchangeImportTest, IifChecksNamesAgainstTheTableAsRefreshed)
{
    // Pat is saved and reopened here. A second CDatabase on the same root then deletes him, so
    // this copy still lists him until it reads the refresh flags.
    const uint32_t gone = AddPerson('C', "Pat", "Gone");
    Reopen();
    uint32_t dan = NO_CODE;
    {
        // A second desk on the same files, with networking off, adds Dan and deletes Pat, then
        // closes before this copy runs the import.
        CDatabase other;
        other.m_bNetworkDisabled = true;
        ASSERT_TRUE(other.OpenDatabaseFile(root_));
        dan = static_cast<uint32_t>(other.FindOrAddPerson("Dan", "Dup", 'C'));
        ASSERT_NE(dan, NO_CODE);
        ASSERT_EQ(other.DeleteTableItem(TABLE_PERSON, gone, 0), 1);
        other.CloseDatabase();
    }
    // Their notices have come in; this copy has not read the changes yet.
    db_->m_aRefreshFlags = {{0, LOCK_KIND_HEADER, 0xFFFFFFFF}, {0, TABLE_PERSON, dan}, {0, TABLE_PERSON, gone}};
    const std::string file = WriteFile("in.iif",
        "!CUST\tNAME\r\n"
        "CUST\tDan Dup\r\n"
        "CUST\tPat Gone\r\n");
    // One student is added. Dan Dup is found in the refreshed table and skipped. Pat Gone is no
    // longer on file, so he is added again.
    EXPECT_EQ(Run(&CDatabase::ImportIIF, file, 1),
              std::vector<std::string>{"Imported data:\n1 students\n0 employees\n0 accounts"});
    Reopen();
    EXPECT_EQ(PersonNames(), (std::vector<std::string>{"Dup,Dan", "Gone,Pat"}));
    const CPerson* pat = FindPerson("Pat", "Gone");
    ASSERT_NE(pat, nullptr);
    // Pat comes back as a new record under a new code, not under the deleted one.
    EXPECT_NE(pat->m_nCode, gone);
}

TEST_F(ExchangeImportTest, IifSeparatorsQuotesAndUnreadableFiles)
{
    // Each case holds a file text, the single box it must produce, and the "Last,First" names that
    // must be among the persons afterwards.
    struct Row {
        std::string text;
        std::string message;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"!CUST;NAME;LASTNAME\r\nCUST;\"Smith, Jo\";\r\nCUST;x\ty;Tab\r\n", "Imported data:\n2 students\n0 employees\n0 accounts",
         {"Smith,Jo", "Tab,"}},
        {"!CUST|FIRSTNAME|LASTNAME\r\nCUST|Al|Pipe\r\n", "Imported data:\n1 students\n0 employees\n0 accounts",
         {"Pipe,Al"}},
        {"!CUST\tNAME\r\n!EMP\tNAME\r\n!ACCNT\tNAME\r\n", "Imported data:\n0 students\n0 employees\n0 accounts", {}},
        {"CUST\tJo Early\r\n!CUST\tNAME\r\n", "Imported data:\n0 students\n0 employees\n0 accounts", {}},
        {"!CUST\r\nCUST\tA\tB\r\n",
         "Improperly formatted records.\nLine 1 has fewer than 2 fields separated by a tab, \";\" or \"|\".", {}},
        {"\r\n!CUST;NAME\r\nCUST;Al Bo\r\nhello there\r\nTRNS;DEPOSIT\r\n;x\r\n",
         "Imported data:\n1 students\n0 employees\n0 accounts\nLines skipped (no IIF record): 4, 6", {"Bo,Al"}},
        {"\r\n\r\n!CUST;NAME\r\n\r\nCUST;Di Blank\r\n", "Imported data:\n1 students\n0 employees\n0 accounts",
         {"Blank,Di"}},
    };
    int at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Each case writes its own file, named from the counter: sep0.iif, sep1.iif and so on.
        const std::string file = WriteFile("sep" + std::to_string(at++) + ".iif", row.text);
        // Persons from earlier rows stay in the table, so each row counts only what it adds. For
        // example, the first row must add exactly 2.
        const size_t before = db_->GetItemList(TABLE_PERSON)->size();
        EXPECT_EQ(Run(&CDatabase::ImportIIF, file, 1), std::vector<std::string>{row.message});
        std::vector<std::string> names = PersonNames();
        names.erase(names.begin(), names.begin() + 0);
        EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size() - before, row.names.size());
        for (const std::string& name : row.names)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // A path that cannot be opened gives one box, which names the path exactly as it was passed.
    EXPECT_EQ(Run(&CDatabase::ImportIIF, folder_ + "/none.iif", 1),
              std::vector<std::string>{"Can't open file " + folder_ + "/none.iif"});
    // An empty dialog answer acts as a cancel: no box is shown, so none is queued.
    EXPECT_EQ(Run(&CDatabase::ImportIIF, "", 0), std::vector<std::string>{}) << "cancelled";
}

// ---- Student and contract text files ----------------------------------------------------------

TEST_F(ExchangeImportTest, StudentLinesAreImportedAlphabetizedAndLinkedToReferrals)
{
    // Pat Old is the referrer the Mary line names as "pat old", and the person the last line finds
    // again.
    AddPerson('C', "Pat", "Old");
    Reopen();
    const std::string file = WriteFile("students.txt",
        "// students from the old desk\r\n"
        "mary ann\tSMITH\t3/4/2026\t(555) 123-4567\t\t12 elm st\tspring field\tIL\t62701\tm@x.org\tpat old\tActive\tTRUE\r\n"
        "\r\n"
        "Bob\tAdams\t13/45/2026\t\t\t\t\t\t\t\tMary Ann Smith\t\tFALSE\r\n"
        "Cy\tZed\t1/2/2025\t\t\t\t\t\t\t\tnobody here\tG\r\n"
        "Too\tShort\t1/2/2025\r\n"
        "pat\tOLD\t1/2/2025\t\t\t\t\t\t\t\t\tA\r\n");
    EXPECT_EQ(Run(&CDatabase::ImportStudentsAndContracts, file, 1),
              std::vector<std::string>{"3 students added, 1 already on file.\n"
                                       "Lines not imported (fewer than 12 fields or no last name): 6"});
    Reopen();
    EXPECT_EQ(PersonNames(), (std::vector<std::string>{"Adams,Bob", "Old,Pat", "Smith,Mary Ann", "Zed,Cy"}));
    ExpectSequencesInOrder();
    const CPerson* mary = FindPerson("Mary Ann", "Smith");
    const CPerson* pat = FindPerson("Pat", "Old");
    const CPerson* bob = FindPerson("Bob", "Adams");
    const CPerson* cy = FindPerson("Cy", "Zed");
    ASSERT_TRUE(mary && pat && bob && cy);
    // The two-word referral "pat old" matched Pat Old without regard to case and is stored as the
    // link in m_nCode30, not as a note.
    EXPECT_EQ(mary->m_nCode30, pat->m_nCode);
    EXPECT_EQ(mary->m_nReferredBy, NO_CODE) << "the source category is not the referrer";
    EXPECT_TRUE(mary->m_Notes.empty());
    // "Active" gives status 'A'. Bob's empty status field leaves 0, and Cy's "G" gives 'G'.
    EXPECT_EQ(mary->m_cStatus, 'A');
    EXPECT_EQ(mary->m_sPhone1, "555-123-4567");
    EXPECT_EQ(mary->m_sAddress1, "12 Elm St");
    EXPECT_EQ(mary->m_sCity, "Spring Field");
    // Dates are read month first, so 3/4/2026 is 4 March.
    EXPECT_EQ(mary->m_dStamp1Date, D(2026, 3, 4));
    EXPECT_EQ(bob->m_dStamp1Date, D(2026, 3, 4, 10, 0)) << "a date of no real day takes now";
    EXPECT_EQ(bob->m_cStatus, 0);
    EXPECT_EQ(bob->m_nCode30, NO_CODE) << "a three-word referral is a note";
    EXPECT_EQ(bob->m_Notes, std::vector<std::string>{"Referred by: Mary Ann Smith"});
    // Cy's two-word referral names nobody on file, so it falls back to a note as well.
    EXPECT_EQ(cy->m_Notes, std::vector<std::string>{"Referred by: nobody here"});
    EXPECT_EQ(cy->m_cStatus, 'G');
}

// Names and addresses keyed all in capitals or all in small letters come out tidy; a field keyed
// in capitals and small letters both is kept as typed. A letter after a hyphen or an apostrophe
// starts a word.
TEST_F(ExchangeImportTest, ImportedNamesAreTidiedOnlyWhenKeyedInOneCase)
{
    // Each row holds the four fields as keyed and as expected after reopening. The second and
    // fourth rows, keyed in mixed case, must come back unchanged. The fourth row's quotes around
    // "van der Berg" are dropped, and the fifth row's double space is kept.
    const struct {
        const char* keyed[4];   // first name, last name, address line 1, city
        const char* stored[4];
    } rows[] = {
        {{"JEAN-PIERRE", "MACDONALD-\xD8RSTED", "12 RUE SAINT-DENIS", "MONTR\xC9" "AL"},
         {"Jean-Pierre", "Macdonald-\xD8rsted", "12 Rue Saint-Denis", "Montr\xE9" "al"}},
        {{"Anne-Marie", "MacDonald-\xD8rsted", "5 avenue du Parc", "Qu\xE9" "bec"},
         {"Anne-Marie", "MacDonald-\xD8rsted", "5 avenue du Parc", "Qu\xE9" "bec"}},
        {{"mary ann", "o'neil", "12 elm st", "spring field"}, {"Mary Ann", "O'Neil", "12 Elm St", "Spring Field"}},
        {{"Siobhan", "O'Brien", "\"van der Berg\" Lane", "Saint-Lambert"},
         {"Siobhan", "O'Brien", "van der Berg Lane", "Saint-Lambert"}},
        {{"\xE9lise", "\xC9TIENNE", "1  MAIN", "OTTAWA"}, {"\xC9lise", "\xC9tienne", "1  Main", "Ottawa"}},
    };
    std::string lines;
    for (const auto& row : rows)
        lines += std::string(row.keyed[0]) + "\t" + row.keyed[1] + "\t1/2/2025\t\t\t" + row.keyed[2] + "\t" +
                 row.keyed[3] + "\t\t\t\t\tA\r\n";
    // The result boxes are not compared here; only the stored names and addresses are checked. Run
    // still checks the description box.
    Run(&CDatabase::ImportStudentsAndContracts, WriteFile("tidy.txt", lines), 1);
    Reopen();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keyed[1]);
        // FindPerson compares exactly, so finding the person under the stored names shows both
        // name fields were tidied as expected.
        const CPerson* person = FindPerson(row.stored[0], row.stored[1]);
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(person->m_sAddress1, row.stored[2]);
        EXPECT_EQ(person->m_sCity, row.stored[3]);
    }
    // The kiosk's name tags capitalize each word, as before.
    EXPECT_EQ(db_->CapitalizeWords("Friday social"), "Friday Social");
}

// Accented names arrive as the program's own text whether the file was saved as UTF-8 or as
// Windows-1252; a file whose letters cannot be read is refused, naming its first bad line, and
// adds nothing.
TEST_F(ExchangeImportTest, TextFilesInUtf8OrWindows1252AndUnreadableOnes)
{
    // Windows-1252; "#" stands for the case's number, which keeps each case's student apart.
    const std::string students =
        "// \xE9l\xE8ves\r\n"
        "\xC9lodie#\tB\xE9langer\t3/4/2026\t\t\t\t\t\t\t\t\tA\r\n";
    // This is the same person line between person markers, with one contract priced 80 and no
    // payment list. When the file is readable, no box is expected for it.
    const std::string contracts =
        "PERSON_RECORD_START\r\n"
        "\xC9lodie#\tB\xE9langer\t3/4/2026\t\t\t\t\t\t\t\t\tA\r\n"
        "CONTRACT_RECORD_START\r\n"
        "Cours priv\xE9\t3/4/2026\t80\r\n"
        "CONTRACT_RECORD_END\r\n"
        "PERSON_RECORD_END\r\n";
    struct Kind {
        const char* name;
        std::string text;
        std::vector<std::string> outcome;
    };
    const Kind kinds[] = {
        {"students", students, {"1 students added, 0 already on file."}},
        {"contracts", contracts, {}},
    };
    struct Encoding {
        const char* name;
        std::string (*encode)(const std::string&);
        bool readable;
        unsigned letter = 0;  // the letter Windows-1252 cannot hold that the refusal names
    };
    // Six encodings for each of the two kinds make twelve cases, numbered 1 to 12 through
    // `number`. The first three encodings must import; the other three must be refused.
    const Encoding encodings[] = {
        {"Windows-1252", [](const std::string& t) { return t; }, true},
        {"UTF-8", [](const std::string& t) { return host::Cp1252ToUtf8(t); }, true},
        {"UTF-8 marked", [](const std::string& t) { return "\xEF\xBB\xBF" + host::Cp1252ToUtf8(t); }, true},
        {"neither", [](const std::string& t) {
             std::string bad = t;
             // The first accented byte after "B", which is in the person line, is swapped for one
             // that the expected outcome says cannot be read as either encoding.
             bad.replace(bad.find("B\xE9"), 2, "B\x81");
             return bad;
         }, false},
        {"mixed", [](const std::string& t) {
             std::string mixed = host::Cp1252ToUtf8(t);
             // That same letter goes back to its single Windows-1252 byte in place of its two
             // UTF-8 bytes. The file is then valid as neither encoding taken whole.
             mixed.replace(mixed.find("B\xC3\xA9"), 3, "B\xE9");
             return mixed;
         }, false},
        {"UTF-8 with a letter outside Windows-1252", [](const std::string& t) {
             std::string polish = host::Cp1252ToUtf8(t);
             // "B" and its accented letter become a two-byte UTF-8 letter. The file stays valid
             // UTF-8, but the letter is the one the case's `letter` field records, 0x141, which
             // the refusal names.
             polish.replace(polish.find("B\xC3\xA9"), 3, "\xC5\x81");
             return polish;
         }, false, 0x141},
    };
    int number = 0;
    for (const Kind& kind : kinds) {
        for (const Encoding& encoding : encodings) {
            SCOPED_TRACE(std::string(kind.name) + " in " + encoding.name);
            const std::string tag = std::to_string(++number);
            std::string text = kind.text;
            // Only the first '#' is replaced, and in both texts it sits in the person line's first
            // name. For example, case 3 looks for a first name ending in "3".
            text.replace(text.find('#'), 1, tag);
            const std::string file = WriteFile("enc" + tag + ".txt", encoding.encode(text));
            const size_t persons = db_->GetItemList(TABLE_PERSON)->size();
            const size_t purchases = db_->GetItemList(TABLE_PURCHASE)->size();
            // Readable students files report one box and readable contracts files none. A refused
            // file shows exactly one box either way.
            const int told = encoding.readable ? static_cast<int>(kind.outcome.size()) : 1;
            const std::vector<std::string> boxes = Run(&CDatabase::ImportStudentsAndContracts, file, told);
            if (!encoding.readable && encoding.letter != 0) {
                EXPECT_EQ(boxes, std::vector<std::string>{"Line 2 of " + file + " holds the letter U+0141, which the studio's "
                                                          "files cannot hold.\nChange it to a letter of Western European "
                                                          "languages and import the file again. Nothing was imported."});
            } else if (!encoding.readable) {
                EXPECT_EQ(boxes, std::vector<std::string>{"Line 2 of " + file + " holds characters that cannot be read.\n"
                                                          "The file must be text saved as UTF-8 or Windows-1252, with letters "
                                                          "of Western European languages only. Nothing was imported."});
            }
            // A refused file must change neither table, not even with the lines before the bad
            // one. The case then ends before the name lookup.
            if (!encoding.readable) {
                EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), persons);
                EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), purchases);
                continue;
            }
            EXPECT_EQ(boxes, kind.outcome);
            // The name is looked up in its Windows-1252 form whatever encoding the file used.
            // UTF-8 input must therefore have been converted to the program's own text.
            const CPerson* p = FindPerson("\xC9lodie" + tag, "B\xE9langer");
            ASSERT_NE(p, nullptr);
            // The new purchase is the last index entry, and it must belong to the person just
            // found.
            if (kind.text == contracts) {
                ASSERT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), purchases + 1);
                const auto* purchase = static_cast<const CPurchaseRecord*>(db_->GetItemList(TABLE_PURCHASE)->back().pItem);
                EXPECT_EQ(purchase->m_nPerson, p->m_nCode);
                EXPECT_EQ(purchase->m_sDescription, "Cours priv\xE9");
            }
        }
    }
}

// A linking stopped part way loses no referral: the students not linked yet keep it in their
// notes and in the list of referrals still to link.
TEST_F(ExchangeImportTest, ReferralsNotLinkedYetStayWithTheStudents)
{
    AddPerson('C', "Pat", "Old");
    Reopen();
    // The lines to link are set directly, and both name "pat old" as referrer.
    db_->m_aImportLines = {"Bob\tAdams\t1/2/2025\t\t\t\t\t\t\t\tpat old\tA",
                           "Mary\tSmith\t1/2/2025\t\t\t\t\t\t\t\tpat old\tA"};
    CDialogWaitBox* box = ShowWaitBox("Importing database", true, 3);
    ASSERT_NE(box, nullptr);
    // The clerk stops the import as the first link is written.
    bool stopped = false;
    // The hook runs at each save step but acts only once, when the box message first shows the
    // linking phase. It puts IDYES at the front of the answers, so it is the next box's answer,
    // and then clicks abort. Because it fires while Bob's link is being saved, Bob keeps the link
    // and Mary does not.
    CDbEngine::s_SaveStepHook = [&](const char*) {
        if (stopped || box->GetDlgItemText(CDialogWaitBox::kMessageId).find("Linking to referrals") == std::string::npos)
            return;
        stopped = true;
        ui::test::GetHooks().messageBoxAnswers.push_front(IDYES);
        ui::test::Click(*box, CDialogWaitBox::kAbortId);
    };
    db_->LinkImportedReferrals(box);
    // The hook is cleared before CloseWaitBox and Reopen, so later saves do not call a lambda that
    // captures this local box and flag.
    CDbEngine::s_SaveStepHook = nullptr;
    CloseWaitBox(box);
    // This check makes sure the linking phase was actually reached and stopped. Otherwise Mary's
    // checks below would prove nothing.
    ASSERT_TRUE(stopped);
    Reopen();
    const CPerson* pat = FindPerson("Pat", "Old");
    const CPerson* bob = FindPerson("Bob", "Adams");
    const CPerson* mary = FindPerson("Mary", "Smith");
    ASSERT_TRUE(pat && bob && mary);
    EXPECT_EQ(bob->m_nCode30, pat->m_nCode);
    EXPECT_TRUE(bob->m_Notes.empty()) << "the link takes the note's place";
    EXPECT_EQ(mary->m_nCode30, NO_CODE);
    // Mary's referral is kept word for word, in small letters, as it was typed.
    EXPECT_EQ(mary->m_Notes, std::vector<std::string>{"Referred by: pat old"});
}

// An import stores its records in batches under one lock each; the file it leaves is the one that
// storing each record under a lock of its own leaves, whatever the batch size (a failed line, a
// found name and a referral among them).
TEST_F(ExchangeImportTest, BatchedImportsWriteWhatOneByOneImportsWrite)
{
    std::string students, customers = "!CUST\tFIRSTNAME\tLASTNAME\tBADDR1\tPHONE1\r\n";
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        students += "first" + n + "\tLast" + n + "\t3/4/2026\t555-10" + n + "\t\t" + n + " Elm St\tTown\tTX\t7500" + n +
                    "\te" + n + "@x.org\t" + (i == 5 ? "First0 Last0" : "") + "\tA\r\n";
        customers += "CUST\tCy" + n + "\tBulk\t" + n + " Oak Rd\t(214) 555-100" + n + "\r\n";
    }
    students += "first3\tLAST3\t3/4/2026\t\t\t\t\t\t\t\t\tA\r\nToo\tShort\r\n";
    customers += "CUST\tcy3\tBULK\r\n";
    struct Case {
        const char* name;
        void (CDatabase::*command)();
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"text", &CDatabase::ImportStudentsAndContracts, WriteFile("bulk.txt", students),
         "9 students added, 1 already on file.\nLines not imported (fewer than 12 fields or no last name): 11"},
        {"iif", &CDatabase::ImportIIF, WriteFile("bulk.iif", customers),
         "Imported data:\n9 students\n0 employees\n0 accounts"},
    };
    // The records part of the file (its header names the file) after the import into a new studio.
    // A new studio is given a number of its own at random (and the port of its name): every one
    // here is given the same number, and the same name in a folder of its own.
    CStudioIdentity::s_NumberHook = [] { return uint64_t{0x5eed}; };
    // Each call builds a studio from nothing in folder_/<name><batch>/bulk, so no two runs share
    // files. It imports with the given batch size and returns bulk.dbs past its first 1024 bytes.
    // db_ is left open on the studio that was read back.
    auto import = [&](const Case& c, uint32_t batch) {
        const std::string folder = folder_ + "/" + c.name + std::to_string(batch);
        std::filesystem::create_directory(folder);
        const std::string root = folder + "/bulk";
        db_->CloseDatabase();
        db_ = std::make_unique<CDatabase>();
        db_->m_bNetworkDisabled = true;
        EXPECT_TRUE(db_->OpenDatabaseFile(root));
        // The batch size is set after opening and before the import. Batch 1 stores each record
        // under its own lock, which makes it the reference run.
        db_->m_nImportBatchRecords = batch;
        EXPECT_EQ(Run(c.command, c.file, 1), std::vector<std::string>{c.message});
        // Nine persons remain, because the found name and the short line add none.
        EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 9u);
        db_->CloseDatabase();
        // The file is read only after CloseDatabase, so every record has reached the disk.
        std::ifstream in(root + ".dbs", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        db_ = std::make_unique<CDatabase>();
        db_->m_bNetworkDisabled = true;
        EXPECT_TRUE(db_->OpenDatabaseFile(root));
        EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), 9u) << "read back";
        // A file no longer than 1024 bytes yields an empty string. The batch-1 ASSERT turns that
        // into a failure instead of an empty match.
        return bytes.size() > 1024 ? bytes.substr(1024) : std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string single = import(c, 1);
        ASSERT_FALSE(single.empty());
        // With nine new persons, batches of 2 leave a last batch of one, batches of 4 split 4, 4,
        // 1, and 256 takes every line in one batch.
        for (uint32_t batch : {2u, 4u, 256u}) EXPECT_TRUE(import(c, batch) == single) << "batches of " << batch;
    }
    // The hook is reset so the fixed identity number does not outlive this test.
    CStudioIdentity::s_NumberHook = nullptr;
}

// A full disk stops an import at the first student that cannot be written, with one message that
// says why and what was added; nothing more is written, and what was added is on the disk.
TEST_F(ExchangeImportTest, AFullDiskStopsTheImportAtTheFirstFailedWriteWithOneMessage)
{
    std::string students, customers = "!CUST\tFIRSTNAME\tLASTNAME\r\n";
    // Sixty students per file are more than the space allowed below can hold, so both imports stop
    // partway.
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        students += "first" + n + "\tLast" + n + "\t3/4/2026\t555-10" + n + "\t\t" + n +
                    " Elm St\tTown\tTX\t75001\te" + n + "@x.org\t\tA\r\n";
        customers += "CUST\tCy" + n + "\tBulk" + n + "\r\n";
    }
    struct Case {
        const char* name;
        void (CDatabase::*command)();
        std::string file;
        int firstLine;  // the line of the first student
        std::string done;
    };
    const Case cases[] = {
        {"text", &CDatabase::ImportStudentsAndContracts, WriteFile("many.txt", students), 1,
         "The import stopped at line %i: %u students were added; nothing else was changed."},
        {"iif", &CDatabase::ImportIIF, WriteFile("many.iif", customers), 2,
         "The import stopped at line %i: %u students, 0 employees and 0 accounts were added; nothing else was "
         "changed."},
    };
    std::filesystem::create_directories(folder_ + "/disk");
    std::vector<host::DriveEntry> drives;
    for (const Case& c : cases) {
        for (uint32_t batch : {1u, 256u}) {
            SCOPED_TRACE(std::string(c.name) + " in batches of " + std::to_string(batch));
            // The root is on drive D, which the map below points at folder_/disk.
            const std::string root = std::string("D:\\") + c.name + std::to_string(batch);
            // The database on a disk with room for a few students more.
            drives.clear();
            host::Drives::SetMapForTesting(drives);
            db_->CloseDatabase();
            db_ = std::make_unique<CDatabase>();
            db_->m_bNetworkDisabled = true;
            // The database is first created with the drive mapped and then closed, so its files
            // exist before their size is measured.
            dqtest::PutDrive(drives, 'D', folder_ + "/disk", host::DriveType::Fixed, 0);
            host::Drives::SetMapForTesting(drives);
            ASSERT_TRUE(db_->OpenDatabaseFile(root));
            db_->CloseDatabase();
            uint64_t used = 0;
            for (const auto& e : std::filesystem::directory_iterator(folder_ + "/disk")) used += e.file_size();
            drives.clear();
            // The drive's size is set to what the database already uses plus 6000 bytes. This
            // fixes the free space after reopening, so the import fills the disk partway through
            // the file.
            dqtest::PutDrive(drives, 'D', folder_ + "/disk", host::DriveType::Fixed, used + 6000);
            host::Drives::SetMapForTesting(drives);
            db_ = std::make_unique<CDatabase>();
            db_->m_bNetworkDisabled = true;
            ASSERT_TRUE(db_->OpenDatabaseFile(root));
            db_->m_nImportBatchRecords = batch;

            // One box is queued for the one disk-full message.
            const std::vector<std::string> shown = Run(c.command, c.file, 1);
            const uint32_t added = static_cast<uint32_t>(db_->GetItemList(TABLE_PERSON)->size());
            EXPECT_GT(added, 0u);
            EXPECT_LT(added, 60u);
            EXPECT_EQ(shown, std::vector<std::string>{
                                 "The disk is full: a record could not be written to the database.\n" +
                                 Format(c.done.c_str(), c.firstLine + static_cast<int>(added), added)});
            // The students reported are the ones on the disk.
            db_->CloseDatabase();
            // The map is cleared and the database reopened by its real folder path. The count read
            // back is then what reached the files, not what the copy held.
            host::Drives::ClearMapForTesting();
            db_ = std::make_unique<CDatabase>();
            db_->m_bNetworkDisabled = true;
            ASSERT_TRUE(db_->OpenDatabaseFile(folder_ + "/disk/" + c.name + std::to_string(batch)));
            EXPECT_EQ(db_->GetItemList(TABLE_PERSON)->size(), added);
        }
    }
}

TEST_F(ExchangeImportTest, ContractRecordsMakePersonsPurchasesTokensAndPayments)
{
    AddPerson('E', "Ann", "Teach");
    // Checking is saved as an account and, after reopening, set as param::kAccountPayments. The
    // imported payments are expected to carry its code.
    CCategory account('A');
    account.m_sName = "Checking";
    const uint32_t checking = Save(TABLE_CATEGORY, account);
    Reopen();
    db_->m_Parameters.SetUInt(param::kAccountPayments, checking);
    // The file also holds a comment line, a blank line, an unknown MYSTERY_ITEM and, for the
    // second person, pipe separators.
    const std::string file = WriteFile("contracts.txt",
        "PERSON_RECORD_START\r\n"
        "jo\tdancer\t3/1/2026\t\t\t\t\t\t\t\tAnn Teach\tA\r\n"
        "// the first contract\r\n"
        "CONTRACT_RECORD_START\r\n"
        "Bronze\t3/1/2026\t500\tTeach\tSue Boss\r\n"
        "CONTRACT_PURCHASELIST_START\r\n"
        "PRIVATE_LESSON\tPL1\tPrivate lessons\t10\tAnn\r\n"
        "\r\n"
        "OTHER_ITEM\tDVD1\tDVD\t1\r\n"
        "MYSTERY_ITEM\tX\tX\t1\r\n"
        "GROUP_LESSON\tGL\tClasses\t6/30/2026\r\n"
        "CONTRACT_PURCHASELIST_END\r\n"
        "CONTRACT_PAYMENTLIST_START\r\n"
        "3/1/2026\t100\r\n"
        "3/2/2026\t150.5\r\n"
        "CONTRACT_PAYMENTLIST_END\r\n"
        "CONTRACT_USEDITEMLIST_START\r\n"
        "PL1\t3/2/2026\tAnn Teach\r\n"
        "PL1\t3/3/2026\r\n"
        "CONTRACT_USEDITEMLIST_END\r\n"
        "CONTRACT_RECORD_END\r\n"
        "CONTRACT_RECORD_START\r\n"
        "Silver\t3/4/2026\t80\r\n"
        "CONTRACT_PURCHASELIST_START\r\n"
        "OTHER_ITEM\tD\tdvd\t2\r\n"
        "CONTRACT_PURCHASELIST_END\r\n"
        "CONTRACT_PAYMENTLIST_START\r\n"
        "3/4/2026\t80\r\n"
        "CONTRACT_PAYMENTLIST_END\r\n"
        "CONTRACT_RECORD_END\r\n"
        "PERSON_RECORD_END\r\n"
        "PERSON_RECORD_START\r\n"
        "Al|Bee|3/1/2026|||||||||A\r\n"
        "CONTRACT_RECORD_START\r\n"
        "Party|3/5/2026|20\r\n"
        "CONTRACT_RECORD_END\r\n"
        "PERSON_RECORD_END\r\n");
    // A clean contracts file shows no boxes after the description.
    EXPECT_EQ(Run(&CDatabase::ImportStudentsAndContracts, file, 0), std::vector<std::string>{});
    Reopen();
    // Sue Boss, named only in the Bronze header, was added as a person.
    EXPECT_EQ(PersonNames(), (std::vector<std::string>{"Bee,Al", "Boss,Sue", "Dancer,Jo", "Teach,Ann"}));
    ExpectSequencesInOrder();
    const CPerson* jo = FindPerson("Jo", "Dancer");
    const CPerson* ann = FindPerson("Ann", "Teach");
    const CPerson* sue = FindPerson("Sue", "Boss");
    ASSERT_TRUE(jo && ann && sue);
    EXPECT_EQ(sue->m_cType, 'E');
    EXPECT_EQ(jo->m_nCode30, ann->m_nCode);
    const std::vector<stIndex>& purchases = *db_->GetItemList(TABLE_PURCHASE);
    ASSERT_EQ(purchases.size(), 3u);
    const auto& bronze = *static_cast<const CPurchaseRecord*>(purchases[0].pItem);
    EXPECT_EQ(bronze.m_nPerson, jo->m_nCode);
    EXPECT_EQ(bronze.m_sDescription, "Bronze");
    EXPECT_EQ(bronze.m_cPricing, 'P');
    EXPECT_EQ(bronze.m_dPrice, 500.0);
    EXPECT_EQ(bronze.m_dDate, D(2026, 3, 1));
    EXPECT_EQ(bronze.m_dStartDate, D(2026, 3, 1));
    // The header's fourth field, "Teach", gives m_nField14 Ann's code. The fifth, "Sue Boss",
    // gives m_nField16 Sue's code.
    EXPECT_EQ(bronze.m_nField14, ann->m_nCode);
    EXPECT_EQ(bronze.m_nField16, sue->m_nCode);
    // The two paid lines are followed by a 'U' payment for the balance: 500 - 100 - 150.5 = 249.5.
    ASSERT_EQ(bronze.m_Payments.size(), 3u);
    EXPECT_EQ(bronze.m_Payments[0]->m_cKind, 'R');
    // Paid lines get kind 'R', method 'A', and the category from kAccountPayments.
    EXPECT_EQ(bronze.m_Payments[0]->m_cMethod, 'A');
    EXPECT_EQ(bronze.m_Payments[0]->m_nCategory, checking);
    EXPECT_EQ(bronze.m_Payments[1]->m_dAmount, 150.5);
    EXPECT_EQ(bronze.m_Payments[2]->m_cKind, 'U');
    EXPECT_NEAR(bronze.m_Payments[2]->m_dAmount, 249.5, 1e-9);
    ASSERT_EQ(bronze.m_Items.size(), 3u) << "the unknown keyword is skipped";
    const CPurchaseItem& privates = *bronze.m_Items[0];
    // PRIVATE_LESSON gives kind 'p' and count 10. Its fifth field, "Ann", finds Ann Teach as the
    // teacher.
    EXPECT_EQ(privates.m_cKind, 'p');
    EXPECT_EQ(privates.m_nCount, 10);
    EXPECT_EQ(privates.m_nTeacher, ann->m_nCode);
    EXPECT_EQ(db_->GetCategoryName(privates.m_nType), "Private lesson");
    ASSERT_EQ(privates.m_Tokens.size(), 10u);
    // The two PL1 used-item lines mark the first two tokens 'U' with their dates. The first names
    // Ann as teacher; the second names nobody, giving NO_CODE. The other eight tokens stay 'N'.
    EXPECT_EQ(privates.m_Tokens[0]->m_cState, 'U');
    EXPECT_EQ(privates.m_Tokens[0]->m_dDate, D(2026, 3, 2));
    EXPECT_EQ(privates.m_Tokens[0]->m_nField8, ann->m_nCode);
    EXPECT_EQ(privates.m_Tokens[1]->m_cState, 'U');
    EXPECT_EQ(privates.m_Tokens[1]->m_nField8, NO_CODE);
    for (size_t i = 2; i < 10; ++i) EXPECT_EQ(privates.m_Tokens[i]->m_cState, 'N');
    const CPurchaseItem& dvd = *bronze.m_Items[1];
    // OTHER_ITEM gives kind 0 and a category of type 'm'.
    EXPECT_EQ(dvd.m_cKind, 0);
    EXPECT_EQ(db_->GetCategoryType(dvd.m_nType), 'm');
    const CPurchaseItem& classes = *bronze.m_Items[2];
    EXPECT_EQ(classes.m_cKind, 'T');
    // The count runs from the contract date to the GROUP_LESSON end date: 31 + 30 + 31 + 29 = 121.
    EXPECT_EQ(classes.m_nCount, 121) << "days from 1 March to 30 June";
    EXPECT_TRUE(classes.m_Tokens.empty());
    const auto& silver = *static_cast<const CPurchaseRecord*>(purchases[1].pItem);
    // Silver has 80 paid of 80, so it leaves no balance.
    ASSERT_EQ(silver.m_Payments.size(), 1u) << "paid in full: no 'U' payment";
    EXPECT_EQ(silver.m_Items[0]->m_nType, bronze.m_Items[1]->m_nType) << "one DVD category, case ignored";
    const auto& party = *static_cast<const CPurchaseRecord*>(purchases[2].pItem);
    // Party comes from the pipe-separated person. Its price of 20 with no payment list gives one
    // 'U' payment.
    EXPECT_EQ(party.m_nPerson, FindPerson("Al", "Bee")->m_nCode);
    EXPECT_EQ(party.m_Payments.size(), 1u);
    EXPECT_EQ(party.m_Payments[0]->m_cKind, 'U');
}

TEST_F(ExchangeImportTest, ABadContractStopsTheImportWithItsLine)
{
    const std::string person = "PERSON_RECORD_START\r\nJo\tDoe\t3/1/2026\t\t\t\t\t\t\t\t\tA\r\n";
    struct Row {
        std::string body;
        std::string message;
        size_t purchases;
    };
    const Row rows[] = {
        {"CONTRACT_RECORD_START\r\nX\t3/1/2026\t10\r\nBOGUS\r\nCONTRACT_RECORD_END\r\nPERSON_RECORD_END\r\n",
         "The import stopped at line 5: unexpected line \"BOGUS\"", 0},
        {"CONTRACT_RECORD_START\r\nX\t3/1/2026\t10\r\nCONTRACT_PAYMENTLIST_START\r\n3/1/2026\t5\r\nCONTRACT_RECORD_END\r\n",
         "The import stopped at line 7: a payment line needs 2 fields", 0},
        {"CONTRACT_RECORD_START\r\nX\t3/1/2026\t10\r\nCONTRACT_PAYMENTLIST_START\r\n3/1/2026\t5\r\n",
         "The import stopped at line 5: CONTRACT_PAYMENTLIST_END is missing", 0},
        {"CONTRACT_RECORD_START\r\nX\t2/30/2026\t10\r\nCONTRACT_RECORD_END\r\nPERSON_RECORD_END\r\n",
         "The import stopped at line 4: \"2/30/2026\" is no date", 0},
        {"CONTRACT_RECORD_START\r\nX\t3/1/05\t10\r\nCONTRACT_RECORD_END\r\nPERSON_RECORD_END\r\n",
         "The import stopped at line 4: \"3/1/05\" is no date", 0},
        {"CONTRACT_RECORD_START\r\nX\t3/1/2026\r\nCONTRACT_RECORD_END\r\nPERSON_RECORD_END\r\n",
         "The import stopped at line 4: a contract header needs 3 fields", 0},
        {"CONTRACT_RECORD_START\r\nX\t3/1/2026\t10\r\nCONTRACT_RECORD_END\r\nCONTRACT_RECORD_START\r\nY\t3/1/2026\t10\r\n",
         "The import stopped at line 6: CONTRACT_RECORD_END is missing", 1},
    };
    int at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        const size_t before = db_->GetItemList(TABLE_PURCHASE)->size();
        const std::string file = WriteFile("bad" + std::to_string(at++) + ".txt", person + row.body);
        EXPECT_EQ(Run(&CDatabase::ImportStudentsAndContracts, file, 1), std::vector<std::string>{row.message});
        EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size() - before, row.purchases);
    }
    // A person line without a last name adds nobody, and its contracts are not stored.
    const std::string file = WriteFile("noname.txt",
        "PERSON_RECORD_START\r\nJo\t\t3/1/2026\t\t\t\t\t\t\t\t\tA\r\nCONTRACT_RECORD_START\r\nX\t3/1/2026\t10\r\n"
        "CONTRACT_RECORD_END\r\nPERSON_RECORD_END\r\n");
    const size_t before = db_->GetItemList(TABLE_PURCHASE)->size();
    EXPECT_EQ(Run(&CDatabase::ImportStudentsAndContracts, file, 1),
              std::vector<std::string>{
                  "No person could be added for the record at line 1; its contracts were not imported."});
    EXPECT_EQ(db_->GetItemList(TABLE_PURCHASE)->size(), before);
    // A person line of fewer than 12 fields stops the import.
    const std::string short_ = WriteFile("short.txt", "PERSON_RECORD_START\r\nJo\tDoe\r\nPERSON_RECORD_END\r\n");
    EXPECT_EQ(Run(&CDatabase::ImportStudentsAndContracts, short_, 1),
              std::vector<std::string>{
                  "Improperly formatted records.\nLine 2 has fewer than 12 fields separated by a tab, \";\" or \"|\"."});
}

// The dump lies beside the database, whatever the program's folder, and the clerk is told where.
TEST_F(ExchangeImportTest, DumpListsTheCategoriesBesideTheDatabase)
{
    // Two categories are saved. The tax category's first parameter is 'P'; Checking's is left at
    // 0.
    const uint32_t checking = AddCategory('A', "Checking");
    CCategory tax('T');
    tax.m_sName = "TAXES";
    tax.m_Params[0] = 'P';
    const uint32_t taxes = Save(TABLE_CATEGORY, tax);
    Reopen();
    const std::string saved = ProgramFolder;
    // ProgramFolder points at a folder that does not exist. The dump must still be written, beside
    // the database in folder_.
    ProgramFolder = folder_ + "/not-writable";  // no such folder
    // One OK answer is queued for each DumpDatabase call.
    ui::test::GetHooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    db_->DumpDatabase();
    db_->DumpDatabase();  // replaces the first
    ProgramFolder = saved;
    // Shown with the desk's own separators, though the name is built as the files' paths are.
    const std::string path = ShownPath(GetFolderPart(db_->GetFileName())) + "/Dorvalquintex.dmp";
    EXPECT_EQ(ui::test::GetHooks().messageBoxTexts,
              std::vector<std::string>(2, "The dump file was written to " + path));
    // The dump is read in binary, so its "\r\n" line ends are compared exactly as written.
    std::ifstream in(folder_ + "/Dorvalquintex.dmp", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // Text only: a parameter byte 0 is written as its number, not as a NUL byte.
    EXPECT_EQ(all.str(), "2 CATEGORIES\r\n" + Format("Category:Checking, code:%u, type:A, param0:#0 \r\n", checking) +
                             Format("Category:TAXES, code:%u, type:T, param0:P \r\n", taxes));
}

}  // namespace
